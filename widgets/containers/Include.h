#pragma once

#include "widgets/base/WidgetIcon.h"

#include <memory>

class Skin;

/** Shows the root panel of another GUI document of the same skin package at
    a position. A document already being built (a cycle) or one too deep in
    the include chain is refused, and a refused or failed include shows its
    placeholder with an outline.
*/
class Include : public juce::Component, public WidgetIcon
{
public:
    Include (const juce::ValueTree& element, Skin& skin);
    ~Include() override;

    juce::Component* getIncludedComponent() const noexcept { return included.get(); }

    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::Component> included;
};
