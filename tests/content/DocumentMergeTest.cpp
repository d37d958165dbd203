/*
 * Runs a three-way XML merge through a table of cases. Each row gives the state both sides started
 * from, this side's state and the file's present content, and the result expected from them. The
 * strings are parsed, merged under one shared set of rules and compared as single-line text, so
 * the order of attributes and children counts as well as their values.
 */
#include "content/DocumentMerge.h"

#include <gtest/gtest.h>

namespace
{
// Documents of the form the settings file takes: "Sound" is always this instance's, "Map"
// and "Panel" are merged by their children ("cc" keyed by its "n"), anything else is whole.
DocumentMerge::Rules rules()
{
    DocumentMerge::Rules r;
    // Depth 1 means a direct child of the root, so a "Map" nested deeper is taken whole.
    r.kindOf = [] (const juce::XmlElement& element, int depth)
    {
        if (depth == 1 && element.hasTagName ("Sound"))
            return DocumentMerge::Kind::ours;

        if (depth == 1 && (element.hasTagName ("Map") || element.hasTagName ("Panel")))
            return DocumentMerge::Kind::keyed;

        return DocumentMerge::Kind::whole;
    };
    // Entries with the same key compete and those with different keys coexist: "cc" 3 here and
    // "cc" 7 in the file both survive, while two versions of "cc" 3 leave one.
    r.keyOf = [] (const juce::XmlElement& element)
    { return element.hasTagName ("cc") ? element.getStringAttribute ("n") : juce::String(); };
    return r;
}

// Null text stands for an absent document, which differs from an empty one such as "<S/>".
// Malformed text gives null too, so a new row's strings must be well-formed.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    return text != nullptr ? juce::parseXML (juce::String (text)) : nullptr;
}

juce::String oneLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}
} // namespace

TEST (DocumentMerge, AWriteChangesInTheFileOnlyWhatChangedHere)
{
    struct Case
    {
        const char* name;
        // Null when this side never read the file.
        const char* base;
        const char* ours;
        // Null when there is no file yet.
        const char* theirs;
        // Must not be null, as the loop dereferences its parsed form unchecked.
        const char* merged;
    };
    // In the attributes row, a changed only here (2), b only there (3), c was removed here and d
    // was added there, which gives a="2" b="3" d="4". Where both sides add children, the file's
    // come first: "cc" 7 before "cc" 3.
    const Case cases[] = {
        {"no file: ours", "<S/>", R"(<S a="1"><Sound v="2"/></S>)", nullptr,
         R"(<S a="1"><Sound v="2"/></S>)"},
        {"the sound is always ours", R"(<S><Sound v="1"/></S>)", R"(<S><Sound v="1"/></S>)",
         R"(<S><Sound v="9"/></S>)", R"(<S><Sound v="1"/></S>)"},
        {"controllers of both", R"(<S><Map/></S>)", R"(<S><Map><cc n="3" p="A"/></Map></S>)",
         R"(<S><Map><cc n="7" p="B"/></Map></S>)", R"(<S><Map><cc n="7" p="B"/><cc n="3" p="A"/></Map></S>)"},
        {"a controller removed here", R"(<S><Map><cc n="3" p="A"/></Map></S>)", R"(<S><Map/></S>)",
         R"(<S><Map><cc n="3" p="A"/><cc n="7" p="B"/></Map></S>)", R"(<S><Map><cc n="7" p="B"/></Map></S>)"},
        {"the same controller changed on both sides: here wins", R"(<S><Map><cc n="3" p="A"/></Map></S>)",
         R"(<S><Map><cc n="3" p="C"/></Map></S>)", R"(<S><Map><cc n="3" p="B"/></Map></S>)",
         R"(<S><Map><cc n="3" p="C"/></Map></S>)"},
        {"untouched here, changed there", R"(<S><Panel><Skin t="Dark"/></Panel></S>)",
         R"(<S><Panel><Skin t="Dark"/></Panel></S>)", R"(<S><Panel><Skin t="Light"/></Panel></S>)",
         R"(<S><Panel><Skin t="Light"/></Panel></S>)"},
        {"a whole part changed here", R"(<S><Other x="1"/></S>)", R"(<S><Other x="2"/></S>)",
         R"(<S><Other x="3"/></S>)", R"(<S><Other x="2"/></S>)"},
        {"removed there and untouched here stays removed", R"(<S><Other x="1"/></S>)",
         R"(<S><Other x="1"/></S>)", "<S/>", "<S/>"},
        {"removed there but changed here comes back", R"(<S><Other x="1"/></S>)", R"(<S><Other x="2"/></S>)",
         "<S/>", R"(<S><Other x="2"/></S>)"},
        {"attributes one by one", R"(<S a="1" b="1" c="1"/>)", R"(<S a="2" b="1"/>)",
         R"(<S a="1" b="3" c="1" d="4"/>)", R"(<S a="2" b="3" d="4"/>)"},
        {"parts only they know stay", "<S/>", "<S/>", R"(<S><Future y="1"/></S>)",
         R"(<S><Future y="1"/></S>)"},
        {"another kind of file is replaced", "<S/>", R"(<S a="1"/>)", R"(<Other a="2"/>)", R"(<S a="1"/>)"},
        {"never read here: everything of ours counts as changed", nullptr,
         R"(<S a="1"><Map><cc n="3" p="A"/></Map></S>)",
         R"(<S a="2" b="2"><Map><cc n="3" p="B"/><cc n="4" p="D"/></Map></S>)",
         R"(<S a="1" b="2"><Map><cc n="3" p="A"/><cc n="4" p="D"/></Map></S>)"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto base = xml (c.base), ours = xml (c.ours), theirs = xml (c.theirs);
        // Stops the whole test, later rows included, because the next line dereferences the
        // pointer.
        ASSERT_NE (ours, nullptr);
        const auto merged = DocumentMerge::merge (base.get(), *ours, theirs.get(), rules());
        ASSERT_NE (merged, nullptr);
        EXPECT_EQ (oneLine (*merged), oneLine (*xml (c.merged)));
    }
}
