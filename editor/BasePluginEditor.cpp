#include "editor/BasePluginEditor.h"

#include "plugin/BasePlugin.h"

BasePluginEditor::BasePluginEditor (BasePlugin& owner)
    : plugin (owner)
{
    setOpaque (true);
    setSize (640, 360);
}

BasePluginEditor::~BasePluginEditor()
{
    stopTimer();
}

void BasePluginEditor::initSkin()
{
}

void BasePluginEditor::loadPendingSkinNow()
{
}

void BasePluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (plugin.getProductName(), getLocalBounds(), juce::Justification::centred);
}
