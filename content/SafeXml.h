#pragma once

#include <juce_core/juce_core.h>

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
    int maxAttributesPerElement = 1024;

    /** A document with more elements than this is refused. */
    int maxElements = 1 << 20;

    /** A document (or the part of a file or stream read) larger than this is refused. */
    juce::int64 maxBytes = 64 * 1024 * 1024;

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

/** Reads the stream from its current position, at most options.maxBytes of it. */
Result parseStream (juce::InputStream& stream, const Options& options = {});

/** Reads the file (at most options.maxBytes of it); no other file is opened. */
Result parseFile (const juce::File& file, const Options& options = {});

/** JUCE's binary form of a document, as AudioProcessor::copyXmlToBinary writes it: a
    magic number, the text's length and the text. A chunk shorter than the length it
    announces is refused; the text ends at the first zero byte. */
Result parseBinary (const void* data, size_t numBytes, const Options& options = {});

/** Shapes a tree so that JUCE's writer handles it and this reader reads back what it
    writes: text beside child elements is removed (the single-line writer crashes on text
    followed by an element), and characters XML cannot hold become U+FFFD. Not recursive. */
void prepareForWriting (juce::XmlElement& element);
} // namespace SafeXml
