/*
 * Feeds small documents, hostile ones and cut-off ones to the SafeXml readers and compares what
 * comes back with an expected picture of the tree or a piece of the error text. Most tests are
 * tables of cases: parseBytes hands a case's bytes to the parser, describe flattens the returned
 * tree to one line, and SCOPED_TRACE names the failing row. Streams, files and JUCE's binary state
 * chunks go through their own entry points. The write tests run prepareForWriting first, then
 * write the tree and read it back. The last test checks the UTF-8 validator by itself, whole and
 * in two pieces.
 */
#include "content/SafeXml.h"
#include "content/Utf8Text.h"
#include "support/TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// A compact picture of a tree: tag(attributes)[children], text in quotes.
std::string describe (const juce::XmlElement& element)
{
    // Text nodes are handled first because they have no tag name, attributes or children of their
    // own to print.
    if (element.isTextElement())
        return "'" + element.getText().toStdString() + "'";

    std::string out = element.getTagName().toStdString();

    if (element.getNumAttributes() > 0)
    {
        out += "(";

        // Attributes appear in stored order, so a picture also pins their order: b="2" a="1" gives
        // (b=2,a=1). Nothing is escaped, so a value holding a comma or bracket would look like
        // structure.
        for (int i = 0; i < element.getNumAttributes(); ++i)
            out += (i > 0 ? "," : "") + element.getAttributeName (i).toStdString() + "=" +
                   element.getAttributeValue (i).toStdString();

        out += ")";
    }

    if (element.getFirstChildElement() != nullptr)
    {
        out += "[";

        // Recurses one call per tree level, which suits the shallow trees compared here. The comma
        // goes before each child but the first, found by comparing pointers with the first child.
        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            out += (child != element.getFirstChildElement() ? "," : "") + describe (*child);

        out += "]";
    }

    return out;
}

// Passes the size explicitly, so zero bytes inside the string reach the parser instead of ending
// the text.
SafeXml::Result parseBytes (const std::string& bytes, const SafeXml::Options& options = {})
{
    return SafeXml::parse (bytes.data(), bytes.size(), options);
}

// One element inside the other, 7 bytes a level: nested (2) is <e><e></e></e>. The number of
// elements equals the depth, which matters when a test also limits elements.
std::string nested (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<e>";

    for (int i = 0; i < levels; ++i)
        text += "</e>";

    return text;
}

// Names are numbered because XML forbids the same attribute twice on an element: withAttributes
// (2) is <e a0="" a1=""/>.
std::string withAttributes (int count)
{
    std::string text = "<e";

    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text + "/>";
}

// Counts what is read from it, to show where a header scan stops.
struct CountingStream : juce::MemoryInputStream
{
    using juce::MemoryInputStream::MemoryInputStream;

    int read (void* destination, int howMany) override
    {
        const auto got = juce::MemoryInputStream::read (destination, howMany);
        // A negative return would lower the total, so it counts as zero. Bytes read twice after a
        // seek count twice, which makes an exact total a check against rereading as well.
        bytesRead += juce::jmax (0, got);
        return got;
    }

    juce::int64 bytesRead = 0;
};
} // namespace

TEST (SafeXmlRead, DocumentsReadAsTheirTrees)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        std::string tree;
    };

    // Several rows pin choices in the tree as much as XML itself. Text on either side of a comment
    // joins into one node, 'tu', while a child element splits it. White space alone vanishes
    // unless it stands in a CDATA section. In the ISO-8859-1 row the bytes C3 A9 must stay one
    // character; obeying the declaration would make two of them.
    const std::vector<Case> cases{
        {"white space between elements is dropped", "<a>\n  <b/>\n</a>", "a[b]"},
        {"text with entities, line ends as LF", "<a>x &amp; y\r\nz &lt;&gt;&quot;&apos;</a>",
         "a['x & y\nz <>\"'']"},
        {"text on both sides of a child", "<a>x<b/>y</a>", "a['x',b,'y']"},
        {"a CDATA section is kept even when blank", "<a><![CDATA[ ]]></a>", "a[' ']"},
        {"comments and instructions are skipped", "<a><!-- c --><?p x?>t<!--d-->u</a>", "a['tu']"},
        {"an instruction followed by text", "<Preset><?p?>t</Preset>", "Preset['t']"},
        {"attributes in order, character references", "<a b=\"2\" a=\"&#65;&#x42;\"/>", "a(b=2,a=AB)"},
        {"declaration and byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
         "a"},
        {"the bytes are UTF-8 whatever the declaration says",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xC3\xA9\"/>", "a(x=\xC3\xA9)"},
        {"names beyond ASCII", "<\xC3\x84 \xC3\xB6=\"\xF0\x9F\x8E\xB8\"/>",
         "\xC3\x84(\xC3\xB6=\xF0\x9F\x8E\xB8)"},
        {"name spaces are plain names", "<x:a xmlns:x=\"u\" x:b=\"1\"/>", "x:a(xmlns:x=u,x:b=1)"},
        {"siblings keep their order", "<a><b n=\"1\"/>t<b n=\"2\"/><c/></a>", "a[b(n=1),'t',b(n=2),c]"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = parseBytes (c.bytes);
        // An assertion, not an expectation: the next line dereferences the element, which a failed
        // parse need not supply. It ends the whole test, so later rows do not run after a failure
        // here.
        ASSERT_TRUE (result) << result.error;
        EXPECT_EQ (describe (*result.element), c.tree);
        EXPECT_TRUE (result.error.isEmpty());
    }

    // Children are gathered apart and put in at once: many of them still come in order.
    std::string many = "<list>";
    for (int i = 0; i < 5000; ++i)
        many += "<item n=\"" + std::to_string (i) + "\"/>";
    const auto list = parseBytes (many + "</list>").element;
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 5000);
    // Each item carries its own index, so counting up from 0 to 4999 finds a swapped, lost or
    // doubled child.
    int expected = 0;
    for (auto* item : list->getChildIterator())
        EXPECT_EQ (item->getIntAttribute ("n"), expected++);
}

TEST (SafeXmlRead, HostileDocumentsAreRefusedWithAReason)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* error;
    };

    const std::vector<Case> cases{
        {"a self-referencing entity", "<!DOCTYPE x [<!ENTITY a \"&&a;\">]><Preset author=\"&a;\"/>",
         "document type"},
        {"an external document type", "<!DOCTYPE PluginState SYSTEM \"values.dtd\"><PluginState/>",
         "document type"},
        {"a document type naming a device", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a x=\"&a;\"/>",
         "document type"},
        {"an entity nobody declared", "<a>&fromfile;</a>", "undefined entity"},
        {"a reference cut off at the end", "<Preset>&#x", "line 1"},
        {"an unknown entity holding markup", "<M>&<s>&#x;", "line 1"},
        {"a reference to a control character", "<a>&#1;</a>", "invalid character"},
        {"a lone continuation byte", "<a>\x80</a>", "not UTF-8 (byte 3)"},
        {"an overlong form", "<a>\xC0\xAF</a>", "not UTF-8"},
        {"a surrogate", "<a>\xED\xA0\x80</a>", "not UTF-8"},
        {"beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", "not UTF-8"},
        {"no lead byte above F4", "<a>\xF5\x80\x80\x80</a>", "not UTF-8"},
        {"a character cut off at the end", "<a/>\xE2\x82", "inside a UTF-8 character"},
        {"a zero byte", std::string ("<a>\0</a>", 8), "line 1"},
        {"nothing", "", "no element found"},
        {"only white space", " \n", "no element found"},
        {"two outer elements", "<a/><b/>", "junk after document element"},
        {"crossed tags", "<a><b></a></b>", "mismatched tag"},
        {"an unclosed element", "<Preset><Parameters>", "no element found"},
        {"thirty thousand levels", nested (30000), "nested deeper than 256 levels"},
        {"too many attributes", withAttributes (65), "more than 64 attributes"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = parseBytes (c.bytes);
        EXPECT_FALSE (result);
        // A refusal must leave no partial tree behind, so a caller cannot pick up half a document
        // by mistake.
        EXPECT_EQ (result.element, nullptr);
        EXPECT_TRUE (result.error.contains (c.error)) << result.error;
    }
}

TEST (SafeXmlRead, LimitsHoldExactlyAtTheirValues)
{
    // All four limits are lowered together, so each refused row has to break just one of them for
    // its verdict to mean anything.
    SafeXml::Options options;
    options.maxDepth = 10;
    options.maxAttributesPerElement = 3;
    options.maxElements = 12;
    options.maxBytes = 100;

    struct Case
    {
        std::string bytes;
        bool accepted;
    };

    // Rows come in pairs at a limit and one past it. nested (11) breaks only the depth: 11
    // elements are under 12 and 77 bytes under 100. Eleven <b/> plus the outer element make 12, a
    // twelfth makes 13. With 7 bytes of tags, 93 letters fill exactly 100 bytes and 94 make 101.
    // The row of 44 spaces shows that dropped white space uses up no element.
    const std::vector<Case> cases{
        {nested (10), true},
        {nested (11), false},
        {withAttributes (3), true},
        {withAttributes (4), false},
        {"<a>" + std::string (11 * 4, ' ') + "</a>", true},
        {"<a><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/></a>", true},
        {"<a><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/></a>", false},
        {"<a>" + std::string (93, 'x') + "</a>", true},
        {"<a>" + std::string (94, 'x') + "</a>", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto result = parseBytes (c.bytes, options);
        EXPECT_EQ ((bool)result, c.accepted) << result.error;

        // The last argument tells JUCE not to copy the data, so the stream reads straight from
        // c.bytes, which has to outlive it.
        juce::MemoryInputStream stream (c.bytes.data(), c.bytes.size(), false);
        EXPECT_EQ ((bool)SafeXml::parseStream (stream, options), c.accepted) << "the same from a stream";
    }
}

// Names beyond the limit are refused before any of them becomes one of JUCE's identifiers,
// whose shared pool is one sorted array: hundreds of thousands of names cost minutes there.
TEST (SafeXmlRead, DistinctNamesAreBoundedAndRepeatedOnesAreNot)
{
    // The outer and the inner element's names count as well: 2 + attributes.
    const auto document = [] (int distinctAttributes, int elements)
    {
        std::string text = "<r>";
        for (int i = 0; i < elements; ++i)
        {
            text += "<e";
            for (int a = 0; a < 32; ++a)
                text += " n" + std::to_string ((i * 32 + a) % distinctAttributes) + "=\"\"";
            // The modulo walks round the names, 32 to an element. Any 32 neighbours differ as long
            // as distinctAttributes is at least 32, so no element repeats an attribute. 64
            // elements give 2048 places, enough for all 1022 or 1023 names to occur.
            text += "/>";
        }
        return text + "</r>";
    };

    EXPECT_TRUE (parseBytes (document (1022, 64))) << "1024 names in all";
    // One name more than above: 1023 attributes plus r and e make 1025.
    const auto refused = parseBytes (document (1023, 64));
    EXPECT_FALSE (refused);
    EXPECT_TRUE (refused.error.contains ("more than 1024 different names")) << refused.error;

    // The same few names any number of times are no burden.
    const auto repeated = parseBytes (document (32, 20000));
    ASSERT_TRUE (repeated) << repeated.error;
    EXPECT_EQ (repeated.element->getNumChildElements(), 20000);

    // A state chunk that a host could hand over: 400,000 different attribute names, a few
    // on each element (JUCE's pool took half a minute for them).
    std::string many = "<PluginState application=\"Skorvath 2\"><Editor>";
    // Every eighth attribute closes the element before and opens a new one, giving 50,000 elements
    // with 8 attributes each, well under the limit per element. PluginState, application, Editor
    // and e already take four names, so a1020 is the 1025th.
    for (int i = 0; i < 400000; ++i)
        many += (i % 8 == 0 ? std::string (i > 0 ? "/><e" : "<e") : std::string()) + " a" +
                std::to_string (i) + "=\"\"";
    many += "/></Editor></PluginState>";
    juce::MemoryBlock chunk;
    chunk.append ("VC2!", 4);
    // The chunk is put together by hand: four bytes of magic number, the text's length in
    // little-endian order, then the text. The final zero that JUCE writes is left out, which the
    // reader accepts.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32)many.size());
    chunk.append (&length, 4);
    chunk.append (many.data(), many.size());
    const auto state = SafeXml::parseBinary (chunk.getData(), chunk.getSize());
    EXPECT_FALSE (state);
    EXPECT_TRUE (state.error.contains ("more than 1024 different names")) << state.error;

    // Element and attribute names count together, each once.
    SafeXml::Options few;
    few.maxDistinctNames = 3;
    // The first document has three names, a, b and c, though a is used twice as an element and c
    // as both attribute and element. The second adds d and comes to four.
    EXPECT_TRUE (parseBytes ("<a b=\"\"><a c=\"\" b=\"\"/><c/></a>", few));
    EXPECT_FALSE (parseBytes ("<a b=\"\"><d c=\"\"/></a>", few));
}

TEST (SafeXmlRead, TheOuterElementAloneStopsAtItsStartTag)
{
    SafeXml::Options headerOnly;
    headerOnly.outerElementOnly = true;

    // The input breaks off inside a later start tag, so it can only succeed if nothing behind the
    // outer start tag is judged.
    const auto header = parseBytes ("<Preset author=\"H\"><Parameters><param name=", headerOnly);
    ASSERT_TRUE (header) << header.error;
    EXPECT_EQ (describe (*header.element), "Preset(author=H)");

    EXPECT_FALSE (parseBytes ("<!DOCTYPE x [<!ENTITY a \"&&a;\">]><Preset author=\"&a;\"/>", headerOnly))
        << "what comes before the outer element is checked";

    // A large document is not read past its first piece.
    std::string large = "<Preset author=\"H\">" + std::string (4 * 1024 * 1024, 'x') + "<broken";
    CountingStream stream (large.data(), large.size(), false);
    const auto fromStream = SafeXml::parseStream (stream, headerOnly);
    ASSERT_TRUE (fromStream) << fromStream.error;
    EXPECT_EQ (describe (*fromStream.element), "Preset(author=H)");
    // An upper bound rather than an exact count, so the size of the pieces may change as long as
    // the scan stops within 64 KiB.
    EXPECT_LE (stream.bytesRead, 65536);

    CountingStream whole (large.data(), large.size(), false);
    EXPECT_FALSE (SafeXml::parseStream (whole));
    // The full read reaches the end before failing, and the total equals the document's size, so
    // no byte was fetched twice.
    EXPECT_EQ (whole.bytesRead, (juce::int64)large.size());

    // What comes before the outer element may span many pieces: a long comment is read
    // through, and the header found behind it, from memory and from a stream alike.
    const std::string commented = "<!--" + std::string (3 * 1024 * 1024 + 17, 'c') + "-->\n" +
                                  "<Preset author=\"H\"><Parameters/></Preset>";
    const auto behindComment = parseBytes (commented, headerOnly);
    ASSERT_TRUE (behindComment) << behindComment.error;
    EXPECT_EQ (describe (*behindComment.element), "Preset(author=H)");
    juce::MemoryInputStream commentedStream (commented.data(), commented.size(), false);
    const auto streamedBehindComment = SafeXml::parseStream (commentedStream, headerOnly);
    ASSERT_TRUE (streamedBehindComment) << streamedBehindComment.error;
    EXPECT_EQ (describe (*streamedBehindComment.element), "Preset(author=H)");
    EXPECT_TRUE (parseBytes (commented)) << "and whole";
}

TEST (SafeXmlRead, ADocumentCutShortKeepsTheElementsReadWhole)
{
    SafeXml::Options keep;
    // With this option a result can carry both an element and an error. A caller has to look at
    // the error to know that the tree is incomplete.
    keep.keepCompleteElementsOnError = true;

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* kept; // nullptr: nothing
    };
    // The outer element is kept although it never closed; below it, only elements whose end was
    // read survive. In <F><h><i/></h><h><i/> the second h is still open, so it goes, and its
    // finished i with it. If the outer start tag itself is unfinished there is nothing to keep. A
    // document type or a broken depth limit gives nothing at all, whatever was complete by then.
    const Case cases[] = {
        {"inside a start tag", "<F><g a=\"1\"/><g a=\"2\"/><g a=", "F[g(a=1),g(a=2)]"},
        {"inside an element with children", "<F><g a=\"1\"/><h><i/><i/>", "F[g(a=1)]"},
        {"an open child's own children go with it", "<F><h><i/></h><h><i/>", "F[h[i]]"},
        {"a broken name", "<F><g a=\"1\"/><1bad/><g a=\"3\"/></F>", "F[g(a=1)]"},
        {"junk after the document", "<F><g/></F>junk", "F[g]"},
        {"a character cut in two", "<F><g a=\"\xc3\xa4\"/><g a=\"\xc3", "F[g(a=\xc3\xa4)]"},
        {"a byte that is no UTF-8", "<F><g a=\"x\"/><g a=\"\xff\"/></F>", "F[g(a=x)]"},
        {"nothing but the start", "<F", nullptr},
        {"a document type is still refused", "<!DOCTYPE F><F><g/>", nullptr},
        {"too deep is still refused", "<F>" + nested (300), nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = parseBytes (c.bytes, keep);
        EXPECT_FALSE (read.error.isEmpty()) << "what broke it is said";
        // Null is turned into a visible word on both sides, since building a std::string from a
        // null pointer is undefined.
        EXPECT_EQ (read.element != nullptr ? describe (*read.element) : std::string ("(nothing)"),
                   c.kept != nullptr ? std::string (c.kept) : std::string ("(nothing)"));
        EXPECT_FALSE (parseBytes (c.bytes)) << "without the option such a document gives nothing";
    }

    const auto whole = parseBytes ("<F><g/></F>", keep);
    ASSERT_TRUE (whole);
    EXPECT_TRUE (whole.error.isEmpty());
}

TEST (SafeXmlRead, FilesAreReadAloneAndWithinTheLimit)
{
    TempFolder temp;
    const auto dtd = temp.folder.getChildFile ("values.dtd");
    const auto settings = temp.folder.getChildFile ("settings.ini");
    // The file that the document type names really exists beside the settings, so a refusal cannot
    // be put down to a missing file.
    ASSERT_TRUE (dtd.replaceWithText ("<!ENTITY fromfile \"0.123\">"));
    ASSERT_TRUE (
        settings.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE PluginState SYSTEM \"values.dtd\">\n"
                                  "<PluginState x=\"&fromfile;\"/>\n"));

    const auto refused = SafeXml::parseFile (settings, OutsideFile::settings);
    EXPECT_FALSE (refused);
    EXPECT_TRUE (refused.error.contains ("document type")) << refused.error;

    ASSERT_TRUE (settings.replaceWithText ("<PluginState x=\"1\"><a/></PluginState>"));
    const auto read = SafeXml::parseFile (settings, OutsideFile::settings);
    ASSERT_TRUE (read) << read.error;
    EXPECT_EQ (describe (*read.element), "PluginState(x=1)[a]");

    // The kind's limit holds for the file, whatever the options say.
    const FileKind small{"small file", settings.getSize() - 1};
    EXPECT_TRUE (SafeXml::parseFile (settings, small).error.contains ("more than a small file may hold"));

    EXPECT_EQ (SafeXml::parseFile (temp.folder.getChildFile ("missing.ini"), OutsideFile::settings).error,
               "it does not exist");
    EXPECT_FALSE (SafeXml::parseFile (temp.folder, OutsideFile::settings)) << "a folder is no document";
}

TEST (SafeXmlRead, StringsAreReadAsTheirUtf8)
{
    // The CharPointer_UTF8 wrapper is needed because juce::String takes a plain char pointer to be
    // ASCII. E2 82 AC must come back as the single character U+20AC.
    const auto result =
        SafeXml::parse (juce::String (juce::CharPointer_UTF8 ("<a x=\"\xE2\x82\xAC\">y</a>")));
    ASSERT_TRUE (result) << result.error;
    EXPECT_EQ (result.element->getStringAttribute ("x"),
               juce::String (juce::CharPointer_UTF8 ("\xE2\x82\xAC")));
    EXPECT_EQ (result.element->getAllSubText(), "y");
}

TEST (SafeXmlBinary, ChunksReadAsJuceWritesThem)
{
    juce::XmlElement state ("PluginState");
    state.setAttribute ("application", "Skorvath 2");
    state.createNewChildElement ("Editor")->setAttribute ("w", 3);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    const std::string bytes (static_cast<const char*> (chunk.getData()), chunk.getSize());
    // Overwrites bytes 4 to 7 with another length, lowest byte first: 300 is stored as 2C 01 00
    // 00. The text itself stays as it was, so only the announcement is wrong.
    const auto withLength = [&bytes] (juce::uint32 length)
    {
        auto copy = bytes;
        for (int i = 0; i < 4; ++i)
            copy[(size_t)(4 + i)] = (char)((length >> (8 * i)) & 0xff);
        return copy;
    };
    const auto withZeroAt = [&bytes] (size_t position)
    {
        auto copy = bytes;
        copy[position] = 0;
        return copy;
    };
    // What remains after 8 bytes of header and the final zero.
    const auto textLength = (juce::uint32) (bytes.size() - 9);

    struct Case
    {
        const char* label;
        std::string bytes;
        bool accepted;
    };

    // The announced length may cover the text or the text and its zero, but never more than is
    // there. Dropping one byte loses only the zero and passes; dropping two loses the text's last
    // byte and fails. Byte 20 is the 13th byte of the text, so a zero there ends it long before
    // the announced length.
    const std::vector<Case> cases{
        {"as written", bytes, true},
        {"its length counting the final zero", withLength (textLength + 1), true},
        {"without the final zero", bytes.substr (0, bytes.size() - 1), true},
        {"cut short", bytes.substr (0, bytes.size() - 2), false},
        {"announcing more than it holds", withLength (textLength + 2), false},
        {"the text ends at a zero byte", withZeroAt (20), false},
        {"another magic number", "VC3!" + bytes.substr (4), false},
        {"only the header", bytes.substr (0, 8), false},
        {"a text document", "<PluginState/>", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = SafeXml::parseBinary (c.bytes.data(), c.bytes.size());
        EXPECT_EQ ((bool)result, c.accepted) << result.error;

        if (result)
        {
            // The false means that the order of attributes has to match too.
            EXPECT_TRUE (result.element->isEquivalentTo (&state, false));
        }
    }

    // A null pointer is refused even when the size claims there is data.
    EXPECT_FALSE (SafeXml::parseBinary (nullptr, 100));
}

TEST (SafeXmlWrite, PreparedTreesSurviveTheSingleLineWriterAndReadBack)
{
    struct Case
    {
        const char* label;
        std::string document;
        std::string prepared;
    };

    // Text goes wherever it has an element beside it, at every depth: in the third row u, v and w
    // all disappear because b stands next to u and w, and c next to v. An element holding text
    // alone keeps it.
    const std::vector<Case> cases{
        {"text before a nested child", "<Editor>t<a><b/></a></Editor>", "Editor[a[b]]"},
        {"text in a list that gets children",
         "<Sources>x<ContentSource name=\"U\"><UserAttributes/></ContentSource></Sources>",
         "Sources[ContentSource(name=U)[UserAttributes]]"},
        {"deeper mixed text", "<Editor><a>u<b><c/>v</b>w</a></Editor>", "Editor[a[b[c]]]"},
        {"text alone stays", "<Editor><a>u</a></Editor>", "Editor[a['u']]"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto tree = parseBytes (c.document).element;
        ASSERT_NE (tree, nullptr);

        SafeXml::prepareForWriting (*tree);
        EXPECT_EQ (describe (*tree), c.prepared);

        // The same binary form a plug-in's state takes. Comparing with the prepared picture again
        // shows that writing and reading changed nothing further.
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*tree, chunk);
        const auto back = SafeXml::parseBinary (chunk.getData(), chunk.getSize());
        ASSERT_TRUE (back) << back.error;
        EXPECT_EQ (describe (*back.element), c.prepared);
    }
}

TEST (SafeXmlWrite, CharactersXmlCannotHoldBecomeReplacementCharacters)
{
    juce::XmlElement element ("Preset");
    // XML 1.0 allows tab and line feed among the control characters but not U+0001, so only that
    // one is replaced. U+FFFF below is also outside what XML allows, though it can be encoded in
    // UTF-8.
    element.setAttribute ("desc", juce::String ("a") + juce::String::charToString (1) + "b\tc\n");
    element.setAttribute ("author", "Kelvra");
    element.addTextElement (juce::String ("x") + juce::String::charToString (0xffff) + "y");

    SafeXml::prepareForWriting (element);

    const auto replacement = juce::String::charToString (0xfffd);
    EXPECT_EQ (element.getStringAttribute ("desc"), "a" + replacement + "b\tc\n");
    EXPECT_EQ (element.getStringAttribute ("author"), "Kelvra");
    EXPECT_EQ (element.getAllSubText(), "x" + replacement + "y");

    const auto back = SafeXml::parse (element.toString());
    ASSERT_TRUE (back) << back.error;
    // XML reads a bare tab or line feed in an attribute as a space, so this equality also depends
    // on the writer putting them out as character references.
    EXPECT_TRUE (back.element->isEquivalentTo (&element, false));
}

TEST (Utf8Text, ValidityOfBytes)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };

    // The valid rows sit on the edges of each length: U+0080 and U+07FF, U+0800 and U+FFFF,
    // U+10000 and U+10FFFF, with U+D7FF and U+E000 on either side of the surrogates. The invalid
    // ones lie just past them: C1 BF and E0 9F BF are overlong, ED A0 80 is U+D800 and F4 90 80 80
    // would be U+110000. The rest are stray, cut-off or impossible bytes.
    const std::vector<Case> cases{
        {"", true},
        {"plain", true},
        {"\xC2\x80\xDF\xBF", true},
        {"\xE0\xA0\x80\xEF\xBF\xBF", true},
        {"\xED\x9F\xBF\xEE\x80\x80", true},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
        {std::string ("a\0b", 3), true},
        {"\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3", false},
        {"\xE2\x82", false},
        {"\xC3\x28", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.bytes));
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid);

        // The same verdict whatever the pieces the bytes come in.
        for (size_t split = 0; split <= c.bytes.size(); ++split)
        {
            Utf8Validator validator;
            validator.append (c.bytes.data(), split);
            validator.append (c.bytes.data() + split, c.bytes.size() - split);
            EXPECT_EQ (validator.isComplete(), c.valid) << "split at " << split;
        }
    }

    EXPECT_EQ (stringFromUtf8 ("\xE2\x82\xAC", 3), juce::String (juce::CharPointer_UTF8 ("\xE2\x82\xAC")));
    // Stricter than the validator, which accepts the same three bytes above.
    EXPECT_EQ (stringFromUtf8 ("a\0b", 3), std::nullopt) << "a zero byte would cut the string short";
    EXPECT_EQ (stringFromUtf8 ("\xE2\x82", 2), std::nullopt);
    // Empty input gives an empty string, distinct from the nullopt that stands for refused bytes,
    // and a null pointer is allowed when the size is zero.
    EXPECT_EQ (stringFromUtf8 (nullptr, 0), juce::String());
}
