#pragma once

#include "widgets/base/GUIController.h"
#include "widgets/containers/FrameComponent.h"

#include <memory>
#include <vector>

class Skin;

/** The skin's container element and the root of every skin's widget tree:
    a frame with an optional background image that builds the elements of its
    "controls" child through the widget factory and owns the widgets.
*/
class Panel : public FrameComponent
{
public:
    Panel (const juce::ValueTree& node, Skin& skin);
    ~Panel() override;

    /** Keeps the image; a valid one gives the panel its size and replaces the
        background colour. Returns whether an image is held. */
    bool setBackgroundImage (const juce::Image& image);
    const juce::Image& getBackgroundImage() const noexcept { return background; }

    /** Takes ownership once and adds the widget as a visible child on top;
        null is ignored. */
    void addControl (std::unique_ptr<juce::Component> component);
    /** Adds a widget the panel already owns again, on top. */
    void addControl (juce::Component* ownedComponent);

    int getNumControls() const noexcept { return (int)controls.size(); }
    juce::Component* getControl (int index) const noexcept;

    /** Makes the listener the listener of every GUIController in this panel
        and its nested panels and, when it is also a ParameterController::Listener,
        of every ParameterController; widgets inside a container count. */
    void addListeners (GUIController::Listener* listener);

    void paint (juce::Graphics& g) override;

private:
    std::vector<std::unique_ptr<juce::Component>> controls;
    juce::Image background;
};
