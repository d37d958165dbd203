#pragma once

#include <juce_core/juce_core.h>

#include "content/OutsideFile.h"

#include <memory>

/** The one reader for XML documents that come from outside the program: state chunks,
    settings and dump files, presets, package descriptors, filter files, controller maps
    and skins. JUCE's own reader is not safe on such input (it can loop, recurse without
    end, read past its buffer and open the files a document names).

    The reader checks that the bytes are UTF-8 text and parses them with expat, which is not
    recursive; the element tree is built without recursion too, and elements nested deeper
    than a limit are refused. A document type declaration (and so any entity declaration) is
    refused, and no file other than the one given is ever opened. Text that is only white
    space is dropped, as JUCE's reader does; every document the program writes reads back
    as JUCE read it.

    No document within the limits costs more than time in proportion to its size: expat is
    given a whole document at once (it scans a token cut by the end of a piece again from
    its start with every further piece), and the shape of a document is bounded before any
    name reaches JUCE's identifiers, whose shared pool grows by insertion into one sorted
    array: so many distinct names, and many attributes on one element (JUCE looks through
    an element's attributes for each one it sets), are refused.

    Every function may be called on any thread; nothing is shared between calls.
*/
namespace SafeXml
{
struct Options
{
    /** Reads the outer element's tag and attributes and stops there: a quick look at a
        file's header. Whatever follows the outer start tag is not checked. */
    bool outerElementOnly = false;

    /** Elements nested deeper than this refuse the document. */
    int maxDepth = 256;

    /** An element with more attributes than this refuses the document. */
    int maxAttributesPerElement = 64;

    /** A document with more different element and attribute names than this, together,
        is refused. */
    int maxDistinctNames = 1024;

    /** A document with more elements than this is refused. */
    int maxElements = 1 << 20;

    /** A document (or a stream) larger than this is refused. A file's limit is its kind's
        instead. */
    juce::int64 maxBytes = 16 * 1024 * 1024;

    /** A document that is cut short or breaks off in malformed text or bytes still gives its
        outer element, holding the child elements that were complete before the fault (each
        with everything it holds); the error says what broke it. Refusals for the limits
        above and for document types give nothing, as always. */
    bool keepCompleteElementsOnError = false;
};

/** The outer element of a document, or null and a short text that says why it was
    refused; with keepCompleteElementsOnError, the part read whole and why the rest was not. */
struct Result
{
    std::unique_ptr<juce::XmlElement> element;
    juce::String error;

    explicit operator bool() const noexcept { return element != nullptr; }
};

Result parse (const void* data, size_t numBytes, const Options& options = {});
Result parse (const juce::MemoryBlock& data, const Options& options = {});
Result parse (const juce::String& text, const Options& options = {});

/** Reads the stream from its current position, at most options.maxBytes of it. A scan of
    the outer element reads only as far as it needs. */
Result parseStream (juce::InputStream& stream, const Options& options = {});

/** Reads the file through OutsideFile: a regular file of at most kind.maxBytes, opened
    without blocking; no other file is opened. The error of a file that was not read is
    OutsideFile's reason ("it is a named pipe, not a regular file"). */
Result parseFile (const juce::File& file, const FileKind& kind, const Options& options = {});

/** JUCE's binary form of a document, as AudioProcessor::copyXmlToBinary writes it: a
    magic number, the text's length and the text. A chunk shorter than the length it
    announces is refused; the text ends at the first zero byte. */
Result parseBinary (const void* data, size_t numBytes, const Options& options = {});

/** Shapes a tree so that JUCE's writer handles it and this reader reads back what it
    writes: text beside child elements is removed (the single-line writer crashes on text
    followed by an element), and characters XML cannot hold become U+FFFD. Not recursive. */
void prepareForWriting (juce::XmlElement& element);
} // namespace SafeXml
