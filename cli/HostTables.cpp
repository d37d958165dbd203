/*
 * Builds the plain-text tables of a processor's parameters and of a plug-in's presets; the
 * functions return the text and print nothing. For parameters, all rows are gathered first through
 * ParameterText::describe and only then is the layout chosen, since a single row that does not fit
 * changes the layout of the whole table. The qualities follow in a block of their own when a
 * plug-in is given. For presets, the factory and the user source are walked in turn, and
 * whyNotLoadable parses each listed item to find out whether it can be loaded. No state is kept
 * between calls.
 */
#include "cli/HostTables.h"

#include "cli/HostOptions.h"
#include "cli/ParameterText.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "content/DirectoryContent.h"
#include "content/OutsideFile.h"
#include "content/PackageContent.h"
#include "content/SafeXml.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"

namespace host
{

namespace
{
// A text that fills its column or overflows it gets two blanks instead of padding, so neighbours
// never touch. Such a cell comes out longer than its column: 26 characters in a width of 26 give
// 28. listParameters relies on this to notice a row that has lost its alignment.
juce::String padded (const juce::String& text, int width)
{
    return text.length() >= width ? text + "  " : text.paddedRight (' ', width);
}

// Items joined by commas into lines of the width, the lines after the first indented.
juce::String wrapItems (const juce::StringArray& items, int width, int indent)
{
    juce::String text, line;
    for (int i = 0; i < items.size(); ++i)
    {
        const auto item = items[i] + (i + 1 < items.size() ? "," : "");
        // The first line is taken to start at the indent already, so the indent counts for every
        // line. With width 20 and indent 10, "Alpha," followed by "Beta," needs 10 + 6 + 1 + 5 =
        // 22 and breaks. An item too long for a line stands alone, uncut, since an empty line is
        // never broken.
        if (line.isNotEmpty() && indent + line.length() + 1 + item.length() > width)
        {
            text << line << "\n" << juce::String::repeatedString (" ", indent);
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << item;
    }
    // The loop stores a line only when the next item overflows it, so the last one is still
    // pending here.
    return text + line;
}

// The qualities below the parameters, when the plug-in has them.
juce::String listQualities (BasePlugin* plugin, int width, int nameWidth)
{
    juce::String text;
    if (plugin != nullptr && plugin->getRealtimeQuality() != nullptr &&
        plugin->getOfflineQuality() != nullptr)
    {
        const int qualityWidth = 10;
        text << "\n"
             << padded ("Quality", nameWidth) << padded ("Value", qualityWidth)
             << padded ("Default", qualityWidth) << "Choices\n";
        const std::pair<const char*, EnumParameter*> qualities[] = {
            {"Real-time (--quality)", plugin->getRealtimeQuality()},
            {"Offline (with --offline)", plugin->getOfflineQuality()}};

        for (const auto& [title, quality] : qualities)
        {
            juce::StringArray items;
            for (const auto& item : quality->getItems())
                items.add (item.trim());
            // The default is a normalised value, scaled by the steps between the items: 0.5 with
            // five items is 0.5 * 4, index 2. The lower bound of 1 keeps an empty list from giving
            // -1 steps.
            const auto defaultIndex =
                juce::roundToInt (plugin->parameterManager->getDefaultValue (quality->getId()) *
                                  (float)juce::jmax (1, items.size() - 1));
            const auto head = padded (title, nameWidth) + padded (quality->getText(), qualityWidth) +
                              padded (items[defaultIndex], qualityWidth);
            // Indented by the real length of the head, which exceeds the sum of the columns when a
            // cell overflowed.
            text << head << HostOptions::wrap (items.joinIntoString (", "), width, head.length()) << "\n";
        }
    }

    return text;
}
} // namespace

// Tries the first steps of loading without applying anything: the text must be readable, parse as
// XML and have a Preset root. The first failure is the reason returned.
juce::String HostTables::whyNotLoadable (ContentSource& source, const ContentItem& item)
{
    SafeXml::Result parsed;

    // A preset in a folder is parsed straight from its file; one from any other source is read as
    // text first, where an empty text counts as unreadable.
    if (auto* folder = dynamic_cast<DirectoryContent*> (&source))
        parsed = SafeXml::parseFile (folder->getItemFile (item.name), OutsideFile::preset);
    else if (const auto text = source.readItemText (item.name); text.isEmpty())
        return "its entry cannot be read";
    else
        parsed = SafeXml::parse (text);

    // Must come before the tag check, which uses the parsed element.
    if (!parsed)
        return parsed.error;
    if (!parsed.element->getTagName().equalsIgnoreCase ("Preset"))
        return "it holds no preset";
    return {};
}

juce::String HostTables::listPresets (BasePlugin& plugin)
{
    juce::String text;
    const std::pair<const char*, ContentSource*> sources[] = {{"Factory", plugin.getFactoryContentSource (0)},
                                                              {"User", plugin.getUserContentSource (0)}};

    for (const auto& [title, source] : sources)
    {
        text << title << " presets";
        if (source == nullptr)
        {
            // Compared as a juce::String because the title is a plain char pointer, where == would
            // compare addresses. Only the factory source has an explanation to offer.
            const auto why =
                juce::String (title) == "Factory" ? plugin.explainMissingFactoryPackage() : juce::String();
            text << (why.isEmpty() ? ": none installed\n" : ": none found. " + why + "\n");
            continue;
        }

        // A package there that cannot be read lists nothing: why is said instead.
        if (auto* package = dynamic_cast<PackageContent*> (source);
            package != nullptr && !package->getPackage().isValid())
        {
            text << ": the package cannot be read (" << package->getPackage().getOpenError() << ")\n";
            continue;
        }

        const auto items = source->getItems();
        // Counts every listed item, including those marked below as not loadable.
        text << " (" << items.size() << ")";
        if (source == plugin.getUserContentSource (0))
            text << " in " << plugin.getUserContentFolder (0).getFullPathName();
        text << "\n";

        for (auto* item : items)
        {
            text << "  " << item->name;
            if (!item->tags.isEmpty())
                text << "  [" << item->tags.joinIntoString (", ") << "]";
            // Reads and parses the whole preset, so the time for a listing grows with the number
            // and size of the presets.
            if (const auto reason = whyNotLoadable (*source, *item); reason.isNotEmpty())
                text << "  (cannot be loaded: " << reason << ")";
            text << "\n";
        }

        // What the source could not list is said, not left out without a word.
        for (const auto& unlisted : source->explainUnlisted())
            text << "  " << unlisted << "\n";
    }

    return text;
}

juce::String HostTables::listParameters (juce::AudioProcessor& processor, BasePlugin* plugin, int width)
{
    // These add up to 26 + 2 * 18 + 6 + 8 = 76, the column where ranges and choices start when
    // they stand beside the rest.
    const int nameWidth = 26, valueWidth = 18, unitWidth = 6, midiWidth = 8;

    struct Row
    {
        juce::String name, value, defaultValue, unit, midi, range;
        juce::StringArray choices; // quoted; the range is empty then
    };
    std::vector<Row> rows;

    for (auto* p : processor.getParameters())
    {
        const auto d = ParameterText::describe (processor, *p);
        juce::String midi = "-";
        // Without a plug-in, or for a slot with no parameter of its own, the MIDI column stays
        // "-". Controller 0 is a valid assignment, so only a negative number means none.
        if (plugin != nullptr)
            if (auto* model = plugin->getHostSlotParameter (p->getParameterIndex()))
                if (const int cc = plugin->midiCcMap.ccOfParameter (model); cc >= 0)
                    midi = "CC " + juce::String (cc);

        juce::StringArray quotedChoices;
        for (const auto& choice : d.choices)
            quotedChoices.add ("\"" + choice + "\"");

        // The order follows the fields of Row. A parameter with choices shows "-" as its unit,
        // since describe sets a unit only when there are none.
        rows.push_back ({d.name, d.value, d.defaultValue, d.unit.isEmpty() ? juce::String ("-") : d.unit,
                         midi, d.choices.isEmpty() ? d.range : juce::String(), quotedChoices});
    }

    // Used both to measure and to print, so the fit test below sees exactly the text that is
    // written.
    auto columns = [&] (const Row& row)
    {
        return padded (row.name, nameWidth) + padded (row.value, valueWidth) +
               padded (row.defaultValue, valueWidth) + padded (row.unit, unitWidth) +
               padded (row.midi, midiWidth);
    };

    // Beside the rest when each range and each choice fits in the room there, a list of
    // choices going on over the lines below in that column; otherwise each on lines of its
    // own below its parameter.
    const int rangeColumn = nameWidth + 2 * valueWidth + unitWidth + midiWidth;
    // Negative when the width is below 76; even an empty range then fails the test, which selects
    // the layout with separate lines.
    const int room = width - rangeColumn;
    // One overflowing cell is enough to decide for all rows: a value of 18 characters is padded to
    // 20, the row measures 78 instead of 76, and the whole table changes. The + 1 for a choice
    // leaves room for the comma that wrapItems puts after it.
    const bool beside = std::all_of (rows.begin(), rows.end(),
                                     [&] (const Row& row)
                                     {
                                         return columns (row).length() == rangeColumn &&
                                                row.range.length() <= room &&
                                                std::all_of (row.choices.begin(), row.choices.end(),
                                                             [room] (const juce::String& choice)
                                                             { return choice.length() + 1 <= room; });
                                     });
    const auto indent = juce::String ("    ");

    juce::String text;
    // The headings form a Row, so they pass through the same columns as the data and stay aligned
    // with it.
    const Row header{"Parameter", "Value", "Default", "Unit", "MIDI", "Range or choices", {}};
    text << (beside ? columns (header) + header.range
                    : columns (header).trimEnd() + "\n" + indent + header.range)
         << "\n";

    for (const auto& row : rows)
    {
        // wrapItems can indent by rangeColumn because the test above proved that each row ends
        // exactly there.
        if (beside)
            text << columns (row)
                 << (row.choices.isEmpty() ? row.range : wrapItems (row.choices, width, rangeColumn)) << "\n";
        else
            text << columns (row).trimEnd() << "\n"
                 << indent
                 << HostOptions::wrap (row.choices.isEmpty() ? row.range : row.choices.joinIntoString (", "),
                                       width, indent.length())
                 << "\n";
    }

    return text + listQualities (plugin, width, nameWidth);
}

} // namespace host
