/*
 * Checks how presets are written to XML and read back from files, text and streams, and how their
 * list of ids and values behaves. The XML stores parameter names and not ids, so reading and
 * writing both go through a FakeNames table that translates between them. makeFullPreset feeds the
 * writing tests, a table of short XML texts drives most of the reading rules, and HookedPreset
 * shows when the virtual hooks run. Tests that touch the disk do so inside a TempFolder.
 */
#include "content/Preset.h"

#include "ContentFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
// Three names, one of them far from the others: enough to see ids resolved and unknown
// names dropped.
struct FakeNames : FakeParameterNames
{
    FakeNames() { names = {{0, "Dynamics"}, {1, "Preamp"}, {21, "Output Volume"}}; }
};

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray result;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        result.add (element.getAttributeName (i));

    return result;
}

// The ids are added as 1, 0, 21 and so out of order, which lets the tests tell a kept order from a
// sorted one.
Preset makeFullPreset()
{
    Preset preset;
    preset.name = "Crunchy";
    preset.application = "Skorvath 2";
    preset.category = "Main";
    preset.version = "2.0";
    preset.info.author = "Tester";
    preset.info.description = "A long description that makes the attribute list wrap over lines";
    preset.info.tags = {"Bass", "Dirty", "Lo-Fi"};
    preset.rating = 4;
    preset.hasRating = true;
    preset.addParameter (1, "7.5");
    preset.addParameter (0, "28");
    preset.addParameter (21, "-3.2");
    return preset;
}
} // namespace

TEST (PresetFile, RoundTripKeepsHeaderTagsAndValuesWithoutName)
{
    TempFolder temp;
    FakeNames names;
    const auto file = temp.folder.getChildFile ("Crunchy Bass.skprs2");

    const auto original = makeFullPreset();
    ASSERT_TRUE (original.saveToFile (file, names));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto raw = bytes.toString();

    EXPECT_TRUE (raw.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << raw;
    // 0xef is the first byte of the UTF-8 byte-order mark. The cast is needed because char may be
    // signed, and the byte would then compare as a negative number.
    EXPECT_NE ((uint8_t)bytes[0], 0xef) << "no byte-order mark";
    // Once each CRLF pair is taken out, a line feed or carriage return that is left must have
    // stood alone.
    EXPECT_EQ (raw.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line end is CRLF";
    EXPECT_EQ (raw.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_TRUE (raw.contains ("\r\n ")) << "long attribute lists wrap";

    const auto xml = juce::parseXML (raw);
    ASSERT_NE (xml, nullptr);
    // The order of the attributes is part of the format checked here. "name" is missing because a
    // saved preset takes its name from its file.
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({"application", "category", "version", "author",
                                                          "desc", "rating", "tags"}));
    EXPECT_EQ (xml->getStringAttribute ("tags"), "Bass|Dirty|Lo-Fi");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* list = xml->getChildByName ("Parameters");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 3);
    EXPECT_EQ (list->getChildElement (0)->getTagName(), "param");
    EXPECT_EQ (attributeNames (*list->getChildElement (0)), juce::StringArray ({"name", "value"}));
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("name"), "Preamp") << "capture order kept";

    Preset loaded (file, names, false);
    EXPECT_TRUE (loaded.wasParsed());
    // The name comes from the file, so it is "Crunchy Bass" and not the "Crunchy" that was set
    // before saving.
    EXPECT_EQ (loaded.name, "Crunchy Bass");
    EXPECT_EQ (loaded.application, original.application);
    EXPECT_EQ (loaded.category, original.category);
    EXPECT_EQ (loaded.version, original.version);
    EXPECT_EQ (loaded.info, original.info);
    EXPECT_EQ (loaded.rating, 4);
    EXPECT_TRUE (loaded.hasRating);
    ASSERT_EQ (loaded.getNumParameters(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (loaded.getParameterValue (i)->id, original.getParameterValue (i)->id);
        EXPECT_EQ (loaded.getParameterValue (i)->text, original.getParameterValue (i)->text);
    }

    // indices holds the ids of the values that were read, so 21 is in it and 2, which the preset
    // never had, is not.
    EXPECT_TRUE (loaded.indices.contains (21));
    EXPECT_FALSE (loaded.indices.contains (2));
}

TEST (PresetFile, NameOnlyWhenAskedAndFileNameWinsOnLoading)
{
    TempFolder temp;
    FakeNames names;
    auto preset = makeFullPreset();

    const auto withName = preset.createXml (names, true);
    EXPECT_EQ (withName->getAttributeName (0), "name");
    EXPECT_EQ (withName->getStringAttribute ("name"), "Crunchy");
    EXPECT_FALSE (preset.createXml (names, false)->hasAttribute ("name"));
    EXPECT_FALSE (preset.toXmlString (names).contains ("name=\"Crunchy\""));

    // The file's XML does carry name="Crunchy", so "On Disk" shows that the file name overrides
    // the attribute. The name passed along with a text overrides it in the same way.
    const auto file = temp.folder.getChildFile ("On Disk.skprs2");
    ASSERT_TRUE (file.replaceWithText (withName->toString()));
    Preset loaded (file, names, false);
    EXPECT_EQ (loaded.name, "On Disk");

    Preset fromText (withName->toString(), names, false, "Given");
    EXPECT_EQ (fromText.name, "Given");
}

TEST (PresetFile, EmptyPresetWritesEmptyParametersAndNoExtraData)
{
    FakeNames names;
    Preset preset;
    // A name is asked for here, but an empty one is left out like the other empty header fields.
    const auto xml = preset.createXml (names, true);

    EXPECT_EQ (xml->getTagName(), "Preset");
    EXPECT_EQ (xml->getNumAttributes(), 0) << "no rating unless one was read or set";
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 0);
}

TEST (PresetFile, UnknownIdsAreLeftOutWhenWriting)
{
    FakeNames names;
    Preset preset;
    preset.addParameter (0, "1");
    preset.addParameter (77, "2");

    const auto xml = preset.createXml (names, false);
    // FakeNames has no name for id 77, so there is nothing to write that value under. It is
    // dropped and the other is still written.
    EXPECT_EQ (xml->getChildByName ("Parameters")->getNumChildElements(), 1);
}

namespace
{
// The expected result of one read. xml is a std::string because one case assembles its text, and
// values lists ids and texts in the order they must appear.
struct ReadCase
{
    const char* label;
    std::string xml;
    bool parsed;
    int rating;
    bool hasRating;
    juce::StringArray tags;
    juce::String author;
    std::vector<std::pair<int, const char*>> values;
};
} // namespace

TEST (PresetRead, Table)
{
    // A rating counts when its whole part lies from 1 to 5, so 4.7 gives 4, while 0, 6 and text
    // leave the default of 3 with hasRating false. 4294967299 is 2^32 + 3 and would wrap to 3, the
    // same as the default, so hasRating is what exposes a wrap. In the older tags, ";" separates
    // groups and the part up to ":" is dropped, so "Drums:Kick|Snare;Mood:Dark" gives Kick, Snare
    // and Dark.
    const std::vector<ReadCase> cases{
        {"plain",
         R"(<Preset author="A" tags="X|Y"><Parameters><param name="Dynamics" value="10"/></Parameters></Preset>)",
         true,
         3,
         false,
         {"X", "Y"},
         "A",
         {{0, "10"}}},
        {"root in capitals",
         R"(<PRESET author="A"><PARAMETERS><param name="Preamp" value="2"/></PARAMETERS></PRESET>)",
         true,
         3,
         false,
         {},
         "A",
         {{1, "2"}}},
        {"attribute names are exact", R"(<Preset Author="A" Tags="X"/>)", true, 3, false, {}, "", {}},
        {"rating 5", R"(<Preset rating="5"/>)", true, 5, true, {}, "", {}},
        {"rating 0", R"(<Preset rating="0"/>)", true, 3, false, {}, "", {}},
        {"rating 6", R"(<Preset rating="6"/>)", true, 3, false, {}, "", {}},
        {"rating text", R"(<Preset rating="good"/>)", true, 3, false, {}, "", {}},
        {"rating 4.7", R"(<Preset rating="4.7"/>)", true, 4, true, {}, "", {}},
        {"a rating past the int range does not wrap into 1 to 5",
         R"(<Preset rating="4294967299"/>)",
         true,
         3,
         false,
         {},
         "",
         {}},
        {"numbers beyond any double are refused, not taken as the largest",
         R"(<Preset><Parameters><param name="Dynamics" value="1e309"/><param name="Preamp" value="-2e400"/>)"
         R"(<param name="Output Volume" value="-3"/></Parameters></Preset>)",
         true,
         3,
         false,
         {},
         "",
         {{21, "-3"}}},
        {"a digit string beyond 1e308",
         "<Preset><Parameters><param name=\"Dynamics\" value=\"1" + std::string (309, '0') +
             "\"/><param name=\"Preamp\" value=\"0.5e-999\"/></Parameters></Preset>",
         true,
         3,
         false,
         {},
         "",
         {{1, "0.5e-999"}}},
        {"older grouped tags",
         R"(<Preset tags="Drums:Kick|Snare;Mood:Dark"/>)",
         true,
         3,
         false,
         {"Kick", "Snare", "Dark"},
         "",
         {}},
        {"older param form",
         R"(<Preset><param name="Dynamics" value="1"/><param name="Preamp" value="2"/></Preset>)",
         true,
         3,
         false,
         {},
         "",
         {{0, "1"}, {1, "2"}}},
        {"unknown names dropped, duplicates kept",
         R"(<Preset><Parameters><param name="Nope" value="1"/><param name="Preamp" value="2"/><param name="Preamp" value="3"/></Parameters></Preset>)",
         true,
         3,
         false,
         {},
         "",
         {{1, "2"}, {1, "3"}}},
        {"entries of any tag, names exact",
         R"(<Preset><Parameters><value name="Output Volume" value="-1"/><param name="preamp" value="2"/></Parameters></Preset>)",
         true,
         3,
         false,
         {},
         "",
         {{21, "-1"}}},
        {"Parameters hides older entries",
         R"(<Preset><param name="Dynamics" value="1"/><Parameters/></Preset>)",
         true,
         3,
         false,
         {},
         "",
         {}},
        {"foreign root",
         R"(<Patch author="A"><param name="Dynamics" value="1"/></Patch>)",
         false,
         3,
         false,
         {},
         "",
         {}},
        {"not XML", "this is no preset", false, 3, false, {}, "", {}},
        {"empty", "", false, 3, false, {}, "", {}},
    };

    FakeNames names;

    // For values, a number too large for a double, such as 1e309, is dropped with its parameter,
    // while 0.5e-999 is merely too small and keeps its text as written. Entries directly under the
    // root are read only when there is no Parameters element, so even an empty one hides them.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Preset preset;
        EXPECT_EQ (preset.loadFromText (juce::String (c.xml), names, false), c.parsed);
        EXPECT_EQ (preset.wasParsed(), c.parsed);
        EXPECT_EQ (preset.rating, c.rating);
        EXPECT_EQ (preset.hasRating, c.hasRating);
        EXPECT_EQ (preset.info.tags, c.tags);
        EXPECT_EQ (preset.info.author, c.author);
        // This one is an ASSERT because the loop below indexes c.values by the preset's own count
        // and would run past the end if the two differed.
        ASSERT_EQ (preset.getNumParameters(), (int)c.values.size());

        for (int i = 0; i < preset.getNumParameters(); ++i)
        {
            EXPECT_EQ (preset.getParameterValue (i)->id, c.values[(size_t)i].first);
            EXPECT_EQ (preset.getParameterValue (i)->text, c.values[(size_t)i].second);
        }
    }
}

TEST (PresetRead, UnparsableInputKeepsTheHeaderAndDropsValues)
{
    FakeNames names;
    // Starts from a filled preset so that values surviving the failed read can be told from
    // defaults. A failed read leaves the old header next to an empty value list, so callers need
    // to look at the result.
    auto preset = makeFullPreset();

    EXPECT_FALSE (preset.loadFromText ("<Preset unclosed", names, false));
    EXPECT_EQ (preset.info.author, "Tester");
    EXPECT_EQ (preset.rating, 4);
    EXPECT_EQ (preset.getNumParameters(), 0);
}

TEST (PresetRead, AValidRatingIsKeptWhenALaterReadHasABadOne)
{
    FakeNames names;
    Preset preset;
    ASSERT_TRUE (preset.loadFromText (R"(<Preset rating="2"/>)", names, false));
    // A rating of 9 is ignored rather than clamped to 5 or reset to the default, so the 2 from the
    // first read stays.
    ASSERT_TRUE (preset.loadFromText (R"(<Preset rating="9"/>)", names, false));
    EXPECT_EQ (preset.rating, 2);
    EXPECT_TRUE (preset.hasRating);
}

TEST (PresetRead, MissingAndBrokenFilesFailButTakeTheFileName)
{
    TempFolder temp;
    FakeNames names;

    // The name is taken from the path before anything is known about the content, so a filled name
    // does not mean that the preset was read.
    Preset missing (temp.folder.getChildFile ("Gone.skprs2"), names, false);
    EXPECT_FALSE (missing.wasParsed());
    EXPECT_EQ (missing.name, "Gone");
    EXPECT_EQ (missing.getNumParameters(), 0);

    const auto broken = temp.folder.getChildFile ("Broken.skprs2");
    ASSERT_TRUE (broken.replaceWithText ("<Preset><Parameters><param name=\"Dynamics\""));
    Preset fromBroken;
    EXPECT_FALSE (fromBroken.loadFromFile (broken, names, false));
    EXPECT_EQ (fromBroken.name, "Broken");
    EXPECT_EQ (fromBroken.getNumParameters(), 0);
}

TEST (PresetRead, StreamsAreReadWhole)
{
    FakeNames names;
    const juce::String text (
        R"(<Preset author="S"><Parameters><param name="Dynamics" value="3"/></Parameters></Preset>)");
    // The last argument tells the stream not to copy the bytes, so text has to live as long as the
    // stream does.
    juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    Preset preset (stream, names, false, "Entry");
    EXPECT_TRUE (preset.wasParsed());
    EXPECT_EQ (preset.name, "Entry");
    EXPECT_EQ (preset.info.author, "S");
    EXPECT_EQ (preset.getNumParameters(), 1);
}

namespace
{
// Records the hooks, and writes extra data, to show when each one runs.
class HookedPreset : public Preset
{
public:
    void readExtraData (const juce::XmlElement& extra) override { extraSeen = extra.getNumChildElements(); }
    void writeExtraData (juce::XmlElement& extra) const override
    {
        if (writeExtra)
            extra.createNewChildElement ("Blob");
    }
    void afterLoad (const ParameterNames&) override { ++afterLoadCalls; }

    // Starts at -1 so that a hook that never ran can be told from one that ran on an element
    // without children.
    int extraSeen = -1;
    int afterLoadCalls = 0;
    bool writeExtra = false;
};
} // namespace

TEST (PresetRead, HeaderOnlyGivesHeaderAndNoValuesNorHooks)
{
    FakeNames names;
    // The same text is read twice and only the last argument differs, so the missing values and
    // hook calls come from the header-only mode and not from the content.
    const auto text = juce::String (
        R"(<Preset author="H" rating="2" tags="A|B"><Parameters><param name="Dynamics" value="1"/></Parameters><ExtraData><x/></ExtraData></Preset>)");

    HookedPreset header;
    EXPECT_TRUE (header.loadFromText (text, names, true));
    EXPECT_EQ (header.info.author, "H");
    EXPECT_EQ (header.rating, 2);
    EXPECT_EQ (header.info.tags, juce::StringArray ({"A", "B"}));
    EXPECT_EQ (header.getNumParameters(), 0);
    EXPECT_EQ (header.extraSeen, -1);
    EXPECT_EQ (header.afterLoadCalls, 0);

    HookedPreset full;
    EXPECT_TRUE (full.loadFromText (text, names, false));
    EXPECT_EQ (full.getNumParameters(), 1);
    EXPECT_EQ (full.extraSeen, 1);
    EXPECT_EQ (full.afterLoadCalls, 1);
}

TEST (PresetRead, HeaderOnlyReadsDoNotNeedTheContentToParse)
{
    FakeNames names;
    Preset preset;
    // The text breaks off inside the first parameter, and a full read of text broken like this
    // fails. A header-only read needs no more than the opening tag of the root.
    EXPECT_TRUE (preset.loadFromText (R"(<Preset author="H"><Parameters><param name=)", names, true));
    EXPECT_EQ (preset.info.author, "H");
}

TEST (PresetFile, ExtraDataIsWrittenOnlyWhenTheHookFillsIt)
{
    FakeNames names;
    HookedPreset preset;
    // The hook leaves the element empty here, and an empty ExtraData must not reach the output.
    EXPECT_EQ (preset.createXml (names, false)->getChildByName ("ExtraData"), nullptr);

    preset.writeExtra = true;
    const auto xml = preset.createXml (names, false);
    // The two children are Parameters, which is written even when it is empty, and then ExtraData.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "ExtraData");
}

TEST (PresetValues, AddSortAndIndex)
{
    // addParameter accepts a pointer to any type with getId and getText, so this small local type
    // can stand in for a real parameter.
    struct FakeParameter
    {
        int getId() const { return 7; }
        juce::String getText() const { return "On"; }
    };

    Preset preset;
    const FakeParameter parameter;
    preset.addParameter (&parameter);
    // A null pointer adds nothing, which is why three values are counted after four calls. The
    // cast gives the template a type to work with, which a bare nullptr would not.
    preset.addParameter (static_cast<const FakeParameter*> (nullptr));
    preset.addParameter (3, "x");
    preset.addParameter (5, "y");
    ASSERT_EQ (preset.getNumParameters(), 3);

    // The ids were added as 7, 3, 5 and come out as 3, 5, 7. Each text moves with its id, so "On"
    // ends up last.
    preset.sortParameters();
    EXPECT_EQ (preset.getParameterValue (0)->id, 3);
    EXPECT_EQ (preset.getParameterValue (1)->id, 5);
    EXPECT_EQ (preset.getParameterValue (2)->id, 7);
    EXPECT_EQ (preset.getParameterValue (2)->text, "On");
    // An index outside the list gives null on either side, so callers can probe without checking
    // the count first.
    EXPECT_EQ (preset.getParameterValue (-1), nullptr);
    EXPECT_EQ (preset.getParameterValue (3), nullptr);

    preset.name = "Kept";
    // Clearing has to empty indices together with the values, as the two describe the same list.
    // The header stays.
    preset.clearParameters();
    EXPECT_EQ (preset.getNumParameters(), 0);
    EXPECT_TRUE (preset.indices.isEmpty());
    EXPECT_EQ (preset.name, "Kept");
}

TEST (PresetFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempFolder temp;
    FakeNames names;

    // a folder in the target's place cannot be replaced by a file
    const auto blocked = temp.folder.getChildFile ("Blocked.skprs2");
    ASSERT_TRUE (blocked.createDirectory());
    EXPECT_FALSE (makeFullPreset().saveToFile (blocked, names));
    EXPECT_TRUE (blocked.isDirectory());

    // Saving does not create missing parent folders; it fails.
    EXPECT_FALSE (makeFullPreset().saveToFile (temp.folder.getChildFile ("missing/x.skprs2"), names));

    const auto good = temp.folder.getChildFile ("Good.skprs2");
    ASSERT_TRUE (makeFullPreset().saveToFile (good, names));
    Preset other;
    other.info.author = "Second";
    // The second save goes over an existing file and must replace its content.
    ASSERT_TRUE (other.saveToFile (good, names));
    EXPECT_TRUE (good.loadFileAsString().contains ("Second"));

    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories |
                                                  juce::File::ignoreHiddenFiles),
               2);
    // Two items are expected, the Blocked.skprs2 folder and Good.skprs2. The first count skips
    // hidden files and this one includes them, so a hidden temporary file would make it 3.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2)
        << "no temporary file left behind";
}
