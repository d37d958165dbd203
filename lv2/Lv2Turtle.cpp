/*
 * Rewrites the Turtle description JUCE generates for the plug-in, so that each host parameter
 * becomes an LV2 control port. The feature handed out by recallFeature leads to recall(), which
 * lets JUCE write its files, makes a processor, passes dsp.ttl through describeControlPorts and
 * writes the result back. The rewrite works on plain text, by markers of JUCE's layout; when these
 * are not found it returns an empty string and recall() fails with the file left as it was. Port
 * indices start at Lv2Instance::firstControlPort and follow the parameter index, so they must
 * agree with the ports the running instance connects.
 */
#include "lv2/Lv2Turtle.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "lv2/Lv2Instance.h"
#include "parameters/HostRange.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

namespace
{
// Has to keep the layout of JUCE's own extension data: recall() reads JUCE's through this type,
// and JUCE's program calls ours through it.
struct RecallFeature
{
    int (*doRecall) (const char*);
};

// A Turtle number that reads back as the same float.
juce::String number (double value)
{
    char text[40] = {};

    // Takes the shortest text that survives the round trip: 0.1 is done at six digits, and nine
    // are enough for any finite float.
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, value);

        if ((float)std::strtod (text, nullptr) == (float)value)
            break;
    }

    juce::String result (text);

    // A bare whole number gets a decimal point, so 20000 becomes 20000.0, while 1e+06 already has
    // its exponent. The n keeps the suffix off "nan" and "inf".
    if (!result.containsAnyOf (".eEn"))
        result << ".0";

    return result;
}

juce::String quoted (const juce::String& text)
{
    // Backslashes go first; otherwise those put before the quotes would be doubled as well.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

const char* unitOf (HostRange::Unit unit)
{
    switch (unit)
    {
    case HostRange::Unit::decibels:
        return "units:db";
    case HostRange::Unit::hertz:
        return "units:hz";
    case HostRange::Unit::percent:
        return "units:pc";
    case HostRange::Unit::none:
        break;
    }

    return nullptr;
}

// Removes every block (a subject and its properties up to " .", with the blank line after)
// whose first line starts with the prefix.
void removeBlocksStartingWith (juce::String& text, const juce::String& prefix)
{
    // The newline in the search ties the prefix to the start of a line. It is kept when the block
    // is cut, so that a block following directly is found by the next search.
    for (int start = text.indexOf ("\n" + prefix); start >= 0; start = text.indexOf ("\n" + prefix))
    {
        const int end = text.indexOf (start, " .\n");

        // A block without an end stops the removal, as there is no telling how much to cut.
        if (end < 0)
            return;

        int after = end + 3;

        while (after < text.length() && text[after] == '\n')
            ++after;

        text = text.substring (0, start + 1) + text.substring (after);
    }
}

// Removes a property of the plug-in with its list of objects, "\tNAME ... ;\n".
void removeProperty (juce::String& text, const juce::String& name)
{
    // Matches only when the name ends its line, with the objects on the lines below. If the name
    // or the closing " ;" is missing, the text stays as it is.
    const int start = text.indexOf ("\t" + name + "\n");

    if (start < 0)
        return;

    const int end = text.indexOf (start, " ;\n");

    if (end >= 0)
        text = text.substring (0, start) + text.substring (end + 3);
}

struct GroupInfo
{
    juce::String symbol;
    juce::String name;
};

// Gives the properties of one port without the brackets around them, which describeControlPorts
// adds when it joins the ports. A null group leaves out the group line.
juce::String describePort (const HostRange& range, uint32_t index, const juce::String& name,
                           const juce::String& symbol, const GroupInfo* group, float defaultValue)
{
    juce::String port;
    port << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << (int)index << " ;\n"
         << "\t\tlv2:symbol " << quoted (symbol) << " ;\n"
         << "\t\tlv2:name " << quoted (name) << " ;\n";

    if (group != nullptr)
        port << "\t\tpg:group plug:" << group->symbol << " ;\n";

    // The default comes in normalised and is converted, to stand on the same plain scale as the
    // minimum and maximum.
    port << "\t\tlv2:default " << number (range.toPlain (defaultValue)) << " ;\n"
         << "\t\tlv2:minimum " << number (range.minimum) << " ;\n"
         << "\t\tlv2:maximum " << number (range.maximum) << " ;\n";

    if (const auto* unit = unitOf (range.unit))
        port << "\t\tunits:unit " << unit << " ;\n";

    juce::StringArray properties;

    if (range.toggle)
        properties.add ("lv2:toggled");
    else if (range.integer)
        properties.add ("lv2:integer");

    if (range.choices.size() > 0)
        properties.add ("lv2:enumeration");

    if (range.logarithmic)
        properties.add ("pprop:logarithmic");

    if (!properties.isEmpty())
        port << "\t\tlv2:portProperty " << properties.joinIntoString (" , ") << " ;\n";

    juce::StringArray points;

    // Choices lie one apart from the minimum up: three of them from a minimum of 0 get the values
    // 0.0, 1.0 and 2.0.
    for (int i = 0; i < range.choices.size(); ++i)
        points.add ("[\n\t\t\trdfs:label " + quoted (range.choices[i].trim()) + " ;\n\t\t\trdf:value " +
                    number (range.minimum + i) + " ;\n\t\t]");

    if (range.toggle)
        points.add ("[\n\t\t\trdfs:label \"Off\" ;\n\t\t\trdf:value 0.0 ;\n\t\t] , [\n\t\t\trdfs:label "
                    "\"On\" ;\n\t\t\trdf:value "
                    "1.0 ;\n\t\t]");

    if (!points.isEmpty())
        port << "\t\tlv2:scalePoint " << points.joinIntoString (" , ") << " ;\n";

    return port;
}

int recall (const char* libraryPath)
{
    const auto* juceRecall =
        static_cast<const RecallFeature*> (juce_lv2_descriptor (0)->extension_data (Lv2Turtle::recallUri));

    if (juceRecall == nullptr || juceRecall->doRecall == nullptr)
        return 1;

    // JUCE's pass has to come first, since it writes the dsp.ttl that is read back below. Its
    // error code is passed on unchanged.
    if (const int result = juceRecall->doRecall (libraryPath); result != 0)
        return result;

    // Declared before the processor, so that JUCE is still up when the processor is destroyed.
    const juce::ScopedJuceInitialiser_GUI juceInitialised;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Control ports are numbered after the audio ports, so the buses are on before anything is
    // numbered.
    processor->enableAllBuses();

    const juce::String path = juce::CharPointer_UTF8 (libraryPath);
    // juce::File wants an absolute path, so a relative one is taken from the working directory.
    const auto library = juce::File::isAbsolutePath (path)
                             ? juce::File (path)
                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto description = library.getSiblingFile ("dsp.ttl");
    const auto text = Lv2Turtle::describeControlPorts (description.loadFileAsString(), *processor);

    // Also the way out when dsp.ttl is missing or can't be read, as its text is then empty.
    if (text.isEmpty())
    {
        std::fprintf (stderr, "%s is not as JUCE writes it\n", description.getFullPathName().toRawUTF8());
        return 1;
    }

    return description.replaceWithText (text, false, false, "\n") ? 0 : 1;
}
} // namespace

const void* Lv2Turtle::recallFeature()
{
    // Static, because the caller keeps only a pointer to it.
    static const RecallFeature feature{recall};
    return &feature;
}

// Each run of other characters becomes one underscore, written only when a kept character follows,
// so none stands at either end: "Filter 1 (Hz)" gives filter_1_hz. A symbol must not start with a
// digit, so "2nd Gain" gives p_2nd_gain.
juce::String Lv2Turtle::symbolFor (const juce::String& name)
{
    juce::String symbol;
    bool gap = false;

    for (auto character : name.toLowerCase())
    {
        const bool kept = (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9');

        if (!kept)
        {
            gap = true;
            continue;
        }

        if (gap && symbol.isNotEmpty())
            symbol << "_";

        gap = false;
        symbol << juce::String::charToString (character);
    }

    if (symbol.isEmpty() || (symbol[0] >= '0' && symbol[0] <= '9'))
        symbol = "p_" + symbol;

    return symbol;
}

juce::String Lv2Turtle::describeControlPorts (const juce::String& juceDescription,
                                              juce::AudioProcessor& processor)
{
    auto* ours = dynamic_cast<PluginAudioProcessor*> (&processor);
    // The end of JUCE's last port together with the property after it: the place where our ports
    // are put in.
    const juce::String lastPort = "\t] ;\n\topts:supportedOption";
    const juce::String subject = "\n<" + juce::String (juce_lv2_descriptor (0)->URI) + ">\n";

    if (ours == nullptr || !juceDescription.contains (lastPort) || !juceDescription.contains (subject))
        return {};

    auto text = juceDescription;
    // Removed before our own groups go in, because the removal goes by prefix and would also take
    // a group of ours whose symbol starts the same way.
    removeBlocksStartingWith (text, "plug:p0");
    removeBlocksStartingWith (text, "plug:paramgroup_");
    removeProperty (text, "patch:writable");
    removeProperty (text, "patch:readable");

    std::map<const juce::AudioProcessorParameter*, GroupInfo> groupOf;
    juce::String groups;

    for (const auto* group : processor.getParameterTree().getSubgroups (true))
    {
        const GroupInfo info{symbolFor (group->getName()), group->getName()};
        groups << "plug:" << info.symbol << "\n\ta pg:Group ;\n\tlv2:symbol " << quoted (info.symbol)
               << " ;\n\tlv2:name " << quoted (info.name) << " .\n\n";

        // Only the group's direct parameters, so that one in a nested group is filed under that
        // group and not under its parent.
        for (const auto* parameter : group->getParameters (false))
            groupOf[parameter] = info;
    }

    juce::StringArray ports;
    juce::StringArray symbols;
    const auto base = Lv2Instance::firstControlPort (processor);
    auto& plugin = ours->getPlugin();

    for (auto* parameter : processor.getParameters())
    {
        const int slot = parameter->getParameterIndex();
        const auto name = parameter->getName (1024);
        auto symbol = symbolFor (name);

        // Symbols must be unique within the plug-in: three parameters named "Gain" become gain,
        // gain_2 and gain_3.
        for (int n = 2; symbols.contains (symbol); ++n)
            symbol = symbolFor (name) + "_" + juce::String (n);

        symbols.add (symbol);
        const auto found = groupOf.find (parameter);
        ports.add (describePort (plugin.getHostParameterRange (slot), base + (uint32_t)slot, name, symbol,
                                 found != groupOf.end() ? &found->second : nullptr,
                                 parameter->getDefaultValue()));
    }

    // The first separator closes JUCE's last port and opens our first; the marker put back at the
    // end closes our last one.
    if (!ports.isEmpty())
        text = text.replace (lastPort, "\t] , [\n" + ports.joinIntoString ("\t] , [\n") + lastPort);

    // Looked up only now, since the edits above move the offsets. The subject begins with a
    // newline, so the groups go in just after it, ahead of the plug-in's own block.
    const int at = text.indexOf (subject);
    return text.substring (0, at + 1) + groups + text.substring (at + 1);
}
