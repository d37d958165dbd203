#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_data_structures/juce_data_structures.h>

#include "content/OutsideFile.h"

#include <memory>

/** The public half of the key that signs the factory packages and skins, as
    "exponent,modulus" in hexadecimal. It is generated with the build's key pair
    into a small library of its own (skorvath_factory_key), which the build links
    after skorvath into every program but the packing tool. */
const char* getFactoryPackageKey() noexcept;

/** A signed package: a ZIP archive holding the inner archive "content" and its
    signature "hash". The entries of the inner archive are available only when
    the signature verifies against the public key.

    Package files come from outside, so the file is read through OutsideFile (a regular
    file within its limit), every size read from it is capped, every read is bounded by
    the bytes really there, the number of entries is bounded, names are checked as UTF-8 before any
    string is made of them, and the file and the signed bytes are each read once
    into memory: the archive that is checked is the archive that is then read.
*/
class Package
{
public:
    struct Descriptor
    {
        juce::String product, module, type, name;
        int revision = 0;
        juce::String author, organization;
        juce::Time creationTime;
        juce::ValueTree extraData;
    };

    class Iterator
    {
    public:
        explicit Iterator (const Package& package) noexcept
            : owner (package)
        {
        }

        /** The next entry's name ("__desc__" skipped), or null at the end. */
        const juce::String* nextName();

        /** A new stream of the next entry's bytes, read whole within maxEntrySize, its
            name through nameOut. Null with a name for an entry that cannot be read
            whole; null and a null name at the end. */
        std::unique_ptr<juce::InputStream> nextStream (const juce::String** nameOut);

    private:
        const juce::ZipFile::ZipEntry* nextEntry (int& indexOut);

        const Package& owner;
        int nextIndex = 0;
    };

    // Limits on what is read from a package file (the file itself: OutsideFile::package).
    static constexpr juce::int64 maxContentSize = 256 * 1024 * 1024;
    static constexpr juce::int64 maxEntrySize = 64 * 1024 * 1024;
    static constexpr juce::int64 maxDescriptorSize = 1024 * 1024;
    static constexpr juce::int64 maxHashEntrySize = 4096;
    /** A package with more entries, or whose directory holds more entries than it
        announces, is refused as a whole rather than read in part. */
    static constexpr int maxEntries = 16384;

    static const char* const descriptorEntryName; // "__desc__"

    /** Opens a package signed with the built-in factory key. */
    explicit Package (const juce::File& file);

    /** Opens a package signed with the given key ("exponent,modulus" in hex). */
    Package (const juce::File& file, const juce::String& publicKey);

    ~Package();

    bool isValid() const noexcept { return inner != nullptr; }

    /** Why a package is not valid: the file is missing, cannot be read, is not an intact
        package, or is not signed with the key it was checked against. */
    enum class Problem
    {
        none,
        notFound,
        unreadable,
        damaged,
        notSigned
    };
    Problem getProblem() const noexcept { return problem; }

    /** Why the package is not valid ("it is a named pipe, not a regular file", "it holds
        more than 16384 entries"), or empty. */
    const juce::String& getOpenError() const noexcept { return openError; }

    const Descriptor& getDescriptor() const noexcept { return descriptor; }

    /** A new stream of the bytes of the listed entry of exactly this name, read whole
        within maxEntrySize; null when there is none or it cannot be read whole (always
        for "__desc__"). When entryOut is given it receives the entry record. */
    std::unique_ptr<juce::InputStream>
    createInputStream (const juce::String& entryName,
                       const juce::ZipFile::ZipEntry** entryOut = nullptr) const;

    /** True when a listed entry has this name, ignoring case. Listed are the entries
        other than "__desc__" whose names are relative paths of plain parts (no "." or
        "..", no empty part, no drive, back slash or control character). */
    bool hasEntry (const juce::String& name) const;

    /** Listed entry names matching the wildcard, in archive order; at most maxResults
        when that is positive. */
    juce::StringArray findEntries (const juce::String& wildcard, bool ignoreCase, int maxResults) const;

    /** Reads the whole listed entry of exactly this name into out. False when it
        cannot be opened, cannot be read completely or exceeds maxEntrySize. */
    bool readEntry (const juce::String& entryName, juce::MemoryBlock& out) const;

    /** Writes the whole entry into target, replacing an earlier file. The data
        goes to a temporary file first, so on any failure the result is false,
        no partial file is left and an earlier target is kept. */
    bool exportEntry (const juce::String& entryName, const juce::File& target) const;

    /** Reads a whole stream into out, failing when it yields more than
        maxBytes or fewer bytes than it announced. */
    static bool readCapped (juce::InputStream& in, juce::int64 maxBytes, juce::MemoryBlock& out);

    /** The hexadecimal MD5 digest that a valid "hash" must decode to. */
    static juce::String digestOf (const juce::MemoryBlock& content);

    /** Decodes a "hash" text with the public key; empty when the text is not a
        usable signature for that key. */
    static juce::String decodeSignature (const juce::String& hashText, const juce::RSAKey& publicKey);

private:
    void open (const juce::File& file, const juce::String& publicKey);
    void readDescriptor();
    bool isListed (const juce::ZipFile::ZipEntry& entry) const;
    int indexOfListedEntry (const juce::String& entryName) const;
    bool readEntryAt (int index, juce::MemoryBlock& out) const;

    juce::MemoryBlock content;
    std::unique_ptr<juce::ZipFile> inner;
    Descriptor descriptor;
    Problem problem = Problem::none;
    juce::String openError;

    JUCE_DECLARE_NON_COPYABLE (Package)
};
