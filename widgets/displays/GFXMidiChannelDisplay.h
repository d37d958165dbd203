#pragma once

#include "lookandfeel/EmbeddedFonts.h"
#include "widgets/base/BaseGFXController.h"
#include "widgets/base/MousePressGate.h"

/** The skin element "MidiChannelDisplay": a rotary selector of a MIDI channel, "ALL" or 1 to 16,
    turned by dragging vertically. Channel c is stored as the normalised value c / 16, so an
    integer parameter from 0 to 16 holds the channel itself. Drags write the parameter inside one
    change gesture; Shift and right-button presses belong to the editor.

    Drawn from a strip whose frame 0 is the disabled look and frames 1 .. framesNum - 1 the
    positions "ALL", 1 .. 16 (18 frames), the frame always inside the strip; without a strip, as
    the channel's text in a box. Element: child "gfx" ("resource", "framesNum"), "w", "h" without
    an image, "x", "y"; "links" binds the parameter. Message thread only.
*/
class GFXMidiChannelDisplay : public BaseGFXController, public juce::Slider
{
public:
    using GUIController::addListener;
    using juce::Slider::addListener;
    using juce::Slider::removeListener;

    explicit GFXMidiChannelDisplay (const juce::String& name);

    /** 0 for all channels, else 1 to 16. */
    static int channelForValue (double value) noexcept;
    /** "ALL" or the channel number. */
    static juce::String channelText (int channel);
    /** The strip frame shown for a value, clamped into a strip of numFrames. */
    static int frameForValue (double value, int numFrames, bool enabled) noexcept;

    void parameterChanged (Parameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    void sizeChanged() override;
    void positionChanged() override;

    void valueChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GFXMidiChannelDisplay)
};
