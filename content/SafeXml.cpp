#include "content/SafeXml.h"

#include "content/Utf8Text.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace SafeXml
{
namespace
{
bool isXmlSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

juce::String fromParser (const XML_Char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

juce::String tooLarge (juce::int64 maxBytes)
{
    return "the document is larger than " + juce::String (maxBytes) + " bytes";
}

// A header scan reads pieces that double in size: it stops early in a large document, and
// a token that spans many pieces (which expat scans again from its start with each one)
// still costs only a few times its length.
constexpr size_t firstPiece = 65536;

// Builds the tree from expat's events. Each open element keeps its children in a list of
// its own until it closes: appending to a JUCE element walks its whole child list, so the
// children are put in at once, in order, from the front.
class TreeBuilder
{
public:
    explicit TreeBuilder (const Options& optionsToUse)
        : options (optionsToUse)
        , parser (XML_ParserCreate ("UTF-8"))
    {
        if (parser == nullptr)
        {
            error = "out of memory";
            return;
        }

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartCdataSectionHandler (parser, startCdata);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
    }

    ~TreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    /** Parses the next piece (at most INT_MAX bytes); false once the document is refused
        or, for the outer element only, complete. */
    bool feed (const char* data, size_t numBytes, bool isFinal)
    {
        if (!error.isEmpty() || finishedEarly)
            return false;

        const auto fedBefore = bytesFed;

        if (!validator.append (data, numBytes))
        {
            parseValidPrefix (data, validator.getValidLength() - (size_t)fedBefore);
            fail ("the text is not UTF-8 (byte " + juce::String ((juce::int64)validator.getValidLength()) +
                  ")");
            return false;
        }

        if (isFinal && !validator.isComplete())
        {
            parseValidPrefix (data, numBytes);
            fail ("the text ends inside a UTF-8 character");
            return false;
        }

        bytesFed += (juce::int64)numBytes;

        if (bytesFed > options.maxBytes)
        {
            refuse (tooLarge (options.maxBytes));
            return false;
        }

        jassert (numBytes <= (size_t)std::numeric_limits<int>::max());

        if (XML_Parse (parser, data, (int)numBytes, isFinal ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
        {
            if (error.isEmpty() && !finishedEarly)
                error = "line " + juce::String ((juce::int64)XML_GetCurrentLineNumber (parser)) +
                        ", column " + juce::String ((juce::int64)XML_GetCurrentColumnNumber (parser)) + ": " +
                        XML_ErrorString (XML_GetErrorCode (parser));
            return false;
        }

        return true;
    }

    Result finish()
    {
        Result result;

        if (error.isEmpty() && root == nullptr)
            error = "no document element";

        if (error.isEmpty())
        {
            result.element = std::move (root);
        }
        else
        {
            result.error = error;

            if (options.keepCompleteElementsOnError && !refused)
                result.element = takeCompletePart();
        }

        return result;
    }

    bool isFinishedEarly() const noexcept { return finishedEarly; }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (user)->openElement (name, attributes);
    }

    static void XMLCALL endElement (void* user, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->closeElement();
    }

    static void XMLCALL characterData (void* user, const XML_Char* text, int length)
    {
        auto& builder = *static_cast<TreeBuilder*> (user);

        if (!builder.open.empty())
            builder.text.append (text, (size_t)length);
    }

    static void XMLCALL startCdata (void* user)
    {
        // A CDATA section is kept even when it holds only white space, as JUCE's reader
        // keeps it.
        static_cast<TreeBuilder*> (user)->textIsKept = true;
    }

    static void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // Entities are declared only here, and external ones would name other files.
        static_cast<TreeBuilder*> (user)->refuse ("document type declarations are not accepted");
    }

    void fail (const juce::String& reason)
    {
        if (error.isEmpty())
            error = reason;

        XML_StopParser (parser, XML_FALSE);
    }

    // A limit or a document type: nothing of the document is kept.
    void refuse (const juce::String& reason)
    {
        refused = true;
        fail (reason);
    }

    // The text up to the last whole UTF-8 character before a fault, parsed as the document's
    // end, so the elements complete before it are known.
    void parseValidPrefix (const char* data, size_t numBytes)
    {
        if (!options.keepCompleteElementsOnError || !error.isEmpty() || finishedEarly)
            return;

        // The last character is left out whole: it may be the one begun but not finished.
        auto end = numBytes;
        int continuation = 0;

        while (end > 0 && continuation < 3 && ((unsigned char)data[end - 1] & 0xc0) == 0x80)
        {
            --end;
            ++continuation;
        }

        if (end > 0 && (unsigned char)data[end - 1] >= 0xc0)
            --end;

        if (bytesFed + (juce::int64)end > options.maxBytes)
            return;

        XML_Parse (parser, data, (int)juce::jmin (end, (size_t)1 << 30), XML_TRUE);
    }

    // The outermost element with its children that were complete; the open ones are left out.
    std::unique_ptr<juce::XmlElement> takeCompletePart()
    {
        if (root != nullptr)
            return std::move (root);

        if (open.empty())
            return nullptr;

        auto& outer = open.front();

        for (auto child = outer.children.rbegin(); child != outer.children.rend(); ++child)
            outer.element->prependChildElement (child->release());

        outer.children.clear();
        return std::move (outer.element);
    }

    void openElement (const XML_Char* name, const XML_Char** attributes)
    {
        if ((int)open.size() >= options.maxDepth)
            return refuse ("elements are nested deeper than " + juce::String (options.maxDepth) + " levels");

        if (++numElements > options.maxElements)
            return refuse ("the document has more than " + juce::String (options.maxElements) + " elements");

        // Counted before anything is made: expat has refused repeated names already.
        int numAttributes = 0;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            ++numAttributes;

        if (numAttributes > options.maxAttributesPerElement)
            return refuse ("an element has more than " + juce::String (options.maxAttributesPerElement) +
                           " attributes");

        flushText();

        const auto* tag = identifierOf (name);

        if (tag == nullptr)
            return;

        auto element = std::make_unique<juce::XmlElement> (*tag);

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            const auto* attributeName = identifierOf (attribute[0]);

            if (attributeName == nullptr)
                return;

            element->setAttribute (*attributeName, fromParser (attribute[1]));
        }

        if (options.outerElementOnly)
        {
            root = std::move (element);
            finishedEarly = true;
            XML_StopParser (parser, XML_FALSE);
            return;
        }

        open.push_back ({std::move (element), {}});
    }

    // The identifier of a name, made once per document; null (and the document refused)
    // for a name past the limit of distinct names, which then never reaches JUCE's pool.
    const juce::Identifier* identifierOf (const XML_Char* name)
    {
        std::string key (name);

        if (auto known = names.find (key); known != names.end())
            return &known->second;

        if ((int)names.size() >= options.maxDistinctNames)
        {
            refuse ("the document uses more than " + juce::String (options.maxDistinctNames) +
                    " different names");
            return nullptr;
        }

        return &names.emplace (std::move (key), juce::Identifier (fromParser (name))).first->second;
    }

    void closeElement()
    {
        if (open.empty())
            return;

        flushText();

        auto closed = std::move (open.back());
        open.pop_back();

        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (open.empty())
            root = std::move (closed.element);
        else
            open.back().children.push_back (std::move (closed.element));
    }

    void flushText()
    {
        const bool significant =
            textIsKept || std::any_of (text.begin(), text.end(), [] (char c) { return !isXmlSpace (c); });

        if (significant && !open.empty())
            open.back().children.emplace_back (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int)text.size())));

        text.clear();
        textIsKept = false;
    }

    const Options& options;
    XML_Parser parser;
    Utf8Validator validator;
    juce::int64 bytesFed = 0;
    int numElements = 0;
    std::unordered_map<std::string, juce::Identifier> names;

    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    std::string text;
    bool textIsKept = false;
    bool finishedEarly = false;
    bool refused = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (TreeBuilder)
};

bool isXmlCharacter (juce::juce_wchar c) noexcept
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';

    return (c < 0xd800 || (c > 0xdfff && c < 0xfffe)) || (c > 0xffff && c <= 0x10ffff);
}

juce::String withXmlCharactersOnly (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (!p.isEmpty() && isXmlCharacter (*p))
        ++p;

    if (p.isEmpty())
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto q = text.getCharPointer(); !q.isEmpty(); ++q)
        result += isXmlCharacter (*q) ? *q : (juce::juce_wchar)0xfffd;

    return result;
}
} // namespace

//==============================================================================
Result parse (const void* data, size_t numBytes, const Options& options)
{
    // Limited to what expat takes in one call, so that a document goes in whole.
    const auto limit = juce::jmin (options.maxBytes, (juce::int64)std::numeric_limits<int>::max());

    if ((juce::int64)numBytes > limit)
        return {nullptr, tooLarge (limit)};

    TreeBuilder builder (options);
    const auto* bytes = static_cast<const char*> (data);

    if (!options.outerElementOnly)
    {
        builder.feed (bytes, numBytes, true);
        return builder.finish();
    }

    size_t position = 0, piece = firstPiece;

    for (;;)
    {
        const auto size = juce::jmin (piece, numBytes - position);
        const bool last = position + size == numBytes;

        if (!builder.feed (bytes + position, size, last) || last)
            break;

        position += size;
        piece = juce::jmax (piece, position);
    }

    return builder.finish();
}

Result parse (const juce::MemoryBlock& data, const Options& options)
{
    return parse (data.getData(), data.getSize(), options);
}

Result parse (const juce::String& text, const Options& options)
{
    const char* utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8), options);
}

Result parseStream (juce::InputStream& stream, const Options& options)
{
    const auto limit = juce::jmin (options.maxBytes, (juce::int64)std::numeric_limits<int>::max());

    if (!options.outerElementOnly)
    {
        // Read whole (one byte past the limit tells a stream that is too long), then
        // parsed in one go.
        juce::MemoryBlock data;
        const auto got = stream.readIntoMemoryBlock (data, limit + 1);

        if ((juce::int64)got > limit)
            return {nullptr, tooLarge (limit)};

        return parse (data, options);
    }

    TreeBuilder builder (options);
    juce::HeapBlock<char> buffer;
    size_t piece = firstPiece, total = 0;

    for (;;)
    {
        buffer.realloc (piece);
        const auto got = stream.read (buffer, (int)piece);

        if (got <= 0)
        {
            builder.feed (buffer, 0, true);
            break;
        }

        total += (size_t)got;

        // Past the outer start tag the rest of a header scan is never read.
        if (!builder.feed (buffer, (size_t)got, false))
            break;

        piece = juce::jmin ((size_t)limit, juce::jmax (piece, total));
    }

    return builder.finish();
}

Result parseFile (const juce::File& file, const FileKind& kind, const Options& options)
{
    const auto contents = OutsideFile::read (file, kind);

    if (!contents)
        return {nullptr, contents.error};

    auto withinKind = options;
    withinKind.maxBytes = kind.maxBytes;
    return parse (contents.data, withinKind);
}

Result parseBinary (const void* data, size_t numBytes, const Options& options)
{
    constexpr juce::uint32 binaryMagic = 0x21324356; // "VC2!"

    if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryMagic)
        return {nullptr, "not a binary XML chunk"};

    const auto length = (size_t)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    // A chunk cut short would otherwise read as a whole one with fewer elements.
    if (length > numBytes - 8)
        return {nullptr, "the chunk is shorter than it announces"};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto* end = static_cast<const char*> (std::memchr (text, 0, length));
    return parse (text, end != nullptr ? (size_t)(end - text) : length, options);
}

void prepareForWriting (juce::XmlElement& top)
{
    std::vector<juce::XmlElement*> pending{&top};

    while (!pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();

        if (element->isTextElement())
        {
            const auto& text = element->getText();

            if (auto clean = withXmlCharactersOnly (text); clean != text)
                element->setText (clean);

            continue;
        }

        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            const auto& value = element->getAttributeValue (i);

            if (auto clean = withXmlCharactersOnly (value); clean != value)
                element->setAttribute (element->getAttributeName (i), clean);
        }

        bool hasText = false, hasElements = false;

        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            if (child->isTextElement())
                hasText = true;
            else
                hasElements = true;
        }

        if (hasText && hasElements)
            element->deleteAllTextElements();

        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }
}
} // namespace SafeXml
