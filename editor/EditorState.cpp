// The editor's element of the plug-in state: system scale, skin, its own preset and the
// browsers' states.

#include "editor/BasePluginEditor.h"

#include <cmath>

#include "browser/ContentBrowser.h"
#include "plugin/BasePlugin.h"

namespace
{
constexpr int editorContentType = 14;
} // namespace

bool BasePluginEditor::isStateElement (const juce::XmlElement& element) const
{
    // Matched in any case, without hasTagName, which asserts when only the case differs.
    return element.getTagName().equalsIgnoreCase (getStateTag());
}

std::unique_ptr<juce::XmlElement> BasePluginEditor::createStateXml (bool)
{
    auto element = std::make_unique<juce::XmlElement> (getStateTag());
    element->setAttribute ("systemScale", (double)systemScale);

    // With nothing installed that a state could name, the key read last is written back, so
    // a project saved where the skins are missing keeps its choice.
    const auto& written = pendingSkin.name.isNotEmpty() ? pendingSkin : unmatchedStateSkin;
    auto* skin = element->createNewChildElement ("Skin");
    skin->setAttribute ("theme", SkinKey (written.theme, written.name).theme);
    skin->setAttribute ("name", written.name);

    if (auto preset = plugin.createPresetXml (editorContentType))
        element->addChildElement (preset.release());

    auto* browsers = element->createNewChildElement ("Browsers");

    for (int index = 0; index < plugin.getNumContentTypes(); ++index)
    {
        const auto* browser = findContentBrowser (index);
        const auto state = browser != nullptr ? browser->writeState() : unbuiltBrowserState;

        if (state.isValid() && (browser != nullptr || index == 0))
            if (auto xml = state.createXml())
                browsers->addChildElement (xml.release());
    }

    return element;
}

void BasePluginEditor::loadStateXml (const juce::XmlElement& element)
{
    if (!isStateElement (element))
        return;

    // A scale that is not a number counts as 100 %.
    const auto scale = element.getDoubleAttribute ("systemScale", 1.0);
    setSystemScale (std::isfinite (scale) ? (float)scale : 1.0f, false, true);

    if (auto* skin = element.getChildByName ("Skin"))
    {
        const SkinKey key (skin->hasAttribute ("theme") ? skin->getStringAttribute ("theme")
                                                        : getDefaultTheme(),
                           skin->getStringAttribute ("name"));
        unmatchedStateSkin = key;
        restoreSkin (key);
    }

    if (auto* preset = element.getChildByName ("Preset"))
        plugin.loadPresetXml (preset, editorContentType);

    if (auto* browsers = element.getChildByName ("Browsers"))
    {
        for (auto* child : browsers->getChildWithTagNameIterator ("ContentBrowser"))
        {
            const int index = plugin.getContentTypeIndex (child->getStringAttribute ("name"));

            if (index < 0 || !plugin.hasPresets())
                continue;

            // A browser not made yet takes the state when it is made.
            if (auto* browser = findContentBrowser (index))
                browser->readState (juce::ValueTree::fromXml (*child));
            else if (index == 0)
                unbuiltBrowserState = juce::ValueTree::fromXml (*child);
        }
    }

    stateLoaded();
    plugin.editorStateChanged();
}
