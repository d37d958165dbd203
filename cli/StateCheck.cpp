/*
 * Compares the values written in a state or preset document with what the plug-in's parameters
 * make of them, and returns a warning for each mismatch. It collects the preset elements, looks up
 * every entry's parameter by name, and tries the entry's text on a copy of that parameter. The
 * live parameters are only read, for the value a warning quotes, so the document has to be applied
 * before the check runs.
 */
#include "cli/StateCheck.h"

#include "cli/HostError.h"
#include "parameters/BoolParameter.h"
#include "parameters/NumberText.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "plugin/BasePlugin.h"

namespace host
{

namespace
{
// The entries of a "Preset" element as the reader takes them: the "Parameters" list (its
// name in any letter case), or else the "param" children.
juce::Array<const juce::XmlElement*> presetEntries (const juce::XmlElement& preset)
{
    juce::Array<const juce::XmlElement*> entries;

    for (auto* child : preset.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Parameters"))
        {
            // Children of the list count whatever their tag is.
            for (auto* entry : child->getChildIterator())
                entries.add (entry);
            // The first list wins, even an empty one: later lists and direct "param" children are
            // then ignored.
            return entries;
        }

    for (auto* entry : preset.getChildWithTagNameIterator ("param"))
        entries.add (entry);
    return entries;
}

// Tells whether text starts with a number, after spaces and signs: "-12 dB" and ".5" do, "-inf"
// and "." do not.
bool hasNumber (const juce::String& text)
{
    const auto t = text.trimStart().trimCharactersAtStart ("+-");
    return juce::CharacterFunctions::isDigit (t[0]) ||
           (t[0] == '.' && juce::CharacterFunctions::isDigit (t[1]));
}

// Whether a parameter reading text ends up where the text says: its own text back, the same
// number, a normalised number for a choice or switch, or one of a switch's words.
bool takesAsItIs (const Parameter& model, const juce::String& text)
{
    // The text is tried on a clone, so checking never changes the plug-in's own parameter.
    std::unique_ptr<Parameter> probe (model.clone (model.getId(), model.getName()));
    probe->setValueFromText (text, false);
    const auto shown = probe->getText();

    if (shown == text)
        return true;

    if (hasNumber (text))
    {
        const auto wanted = NumberText::readDecimal (text);

        // The parameter shows words, so the number can only have meant a normalised position:
        // "0.5" passes, "3" does not.
        if (!hasNumber (shown))
            return wanted >= 0.0 && wanted <= 1.0;

        const auto got = NumberText::readDecimal (shown);
        // The tolerance absorbs rounding in the shown text: 0.00001 up to a magnitude of 1,
        // relative above it, so 2000 may differ by 0.02. A "150" limited to "100" is 50 off and
        // fails.
        return std::abs (wanted - got) <= 1.0e-5 * juce::jmax (1.0, std::abs (wanted));
    }

    // A switch may show other words than the file used, so these are accepted by themselves, in
    // lower case only.
    if (dynamic_cast<const BoolParameter*> (&model) != nullptr)
        for (const char* word : {"true", "false", "on", "off", "yes", "no"})
            if (text == word)
                return true;

    return false;
}

juce::String displayTextOf (juce::AudioProcessor& processor, BasePlugin& plugin, const Parameter& model)
{
    // Prefers the host parameter's text, so the warning names the value as the host shows it; a
    // model that no host slot maps to gives its own text.
    for (auto* p : processor.getParameters())
        if (plugin.getHostSlotParameter (p->getParameterIndex()) == &model)
            return p->getCurrentValueAsText();
    return model.getText();
}
} // namespace

juce::StringArray StateCheck::check (juce::AudioProcessor& processor, BasePlugin& plugin,
                                     const juce::XmlElement& document, const juce::File& file)
{
    juce::StringArray warnings;
    auto& manager = *plugin.parameterManager;
    juce::Array<const juce::XmlElement*> presets;

    // The root is either a preset itself or a state, whose sections may each be absent; the first
    // "Preset" child of a section is taken.
    if (document.getTagName().equalsIgnoreCase ("Preset"))
        presets.add (&document);
    else
        for (const char* section : {"ProcessingQuality", "ParametersState", "NotPresetableParams"})
            if (auto* element = document.getChildByName (section))
                if (auto* preset = element->getChildByName ("Preset"))
                    presets.add (preset);

    for (auto* preset : presets)
    {
        for (auto* entry : presetEntries (*preset))
        {
            const auto name = entry->getStringAttribute ("name");
            const auto value = entry->getStringAttribute ("value");
            auto* model = manager.getParameterByName (name);

            // The order matters: the parameter must exist before it is tried, and a number too
            // large for a double is reported here before takesAsItIs would parse it. A
            // StringParameter skips that trial.
            if (model == nullptr)
                warnings.add (quotedPath (file) + " sets \"" + name +
                              "\", which Skorvath 2 does not have: it is left out.");
            else if (NumberText::isBeyondDouble (value))
                warnings.add (quotedPath (file) + " sets \"" + name + "\" to \"" + value.substring (0, 40) +
                              (value.length() > 40 ? "..." : "") +
                              "\", a number beyond any value: it is left out, and \"" + name +
                              "\" keeps its value.");
            else if (dynamic_cast<StringParameter*> (model) == nullptr && !takesAsItIs (*model, value))
                warnings.add (quotedPath (file) + " sets \"" + name + "\" to \"" + value +
                              "\", which it cannot take as it is: it is set to " +
                              displayTextOf (processor, plugin, *model) + ".");
        }
    }
    return warnings;
}

} // namespace host
