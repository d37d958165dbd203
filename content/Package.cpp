#include "content/Package.h"

#include "content/FileReplacement.h"
#include "content/SafeXml.h"
#include "content/Utf8Text.h"
#include "parameters/NumberText.h"

#include <limits>

const char* const Package::descriptorEntryName = "__desc__";

namespace
{
juce::uint16 readShort (const char* p) noexcept
{
    return juce::ByteOrder::littleEndianShort (p);
}

// JUCE's ZipFile turns every name of the central directory into a String without checking
// it, and a name that is not UTF-8 makes it read past the name. So the directory is found
// and walked here first with the very steps of ZipFile's own reading (the same stream
// classes, positions and bounds), and an archive is opened only when every name it will
// make is UTF-8 text without a zero byte.
juce::int64 findCentralDirectory (juce::InputStream& input, int& numEntries)
{
    juce::BufferedInputStream in (input, 8192);

    in.setPosition (in.getTotalLength());
    auto pos = in.getPosition();
    const auto lowestPos = juce::jmax ((juce::int64)0, pos - 1048576);
    char buffer[32] = {};

    while (pos > lowestPos)
    {
        in.setPosition (pos - 22);
        pos = in.getPosition();
        std::memcpy (buffer + 22, buffer, 4);

        if (in.read (buffer, 22) != 22)
            return 0;

        for (int i = 0; i < 22; ++i)
        {
            if (juce::ByteOrder::littleEndianInt (buffer + i) == 0x06054b50)
            {
                in.setPosition (pos + i);
                in.read (buffer, 22);
                numEntries = readShort (buffer + 10);
                auto offset = (juce::int64)juce::ByteOrder::littleEndianInt (buffer + 16);

                if (offset >= 4)
                {
                    in.setPosition (offset);

                    if (in.readInt() != 0x02014b50)
                    {
                        in.setPosition (offset - 4);

                        if (in.readInt() == 0x02014b50)
                            offset -= 4;
                    }
                }

                return offset;
            }
        }
    }

    return 0;
}

// Why the archive's directory is not read, or empty: a name that is not UTF-8, more entries
// than a package may hold, or more entries than the directory's end announces. JUCE's
// reader takes the announced count, a 16-bit number, and would drop the rest unseen.
juce::String checkDirectory (const juce::MemoryBlock& archive)
{
    juce::MemoryInputStream in (archive, false);
    int numEntries = 0;
    const auto directory = findCentralDirectory (in, numEntries);

    if (directory < 0 || directory >= in.getTotalLength())
        return {};

    if (numEntries > Package::maxEntries)
        return "it holds more than " + juce::String (Package::maxEntries) + " entries";

    const auto size = (size_t)(in.getTotalLength() - directory);
    const auto* start = static_cast<const char*> (archive.getData()) + directory;
    size_t pos = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        if (pos + 46 > size)
            return {};

        const auto* header = start + pos;
        const auto nameLength = (size_t)readShort (header + 28);

        if (pos + 46 + nameLength > size)
            return {};

        if (!isValidUtf8 (header + 46, nameLength) || std::memchr (header + 46, 0, nameLength) != nullptr)
            return "an entry name is not UTF-8 text";

        pos += 46 + nameLength + readShort (header + 30) + readShort (header + 32);
    }

    if (pos + 4 <= size && juce::ByteOrder::littleEndianInt (start + pos) == 0x02014b50)
        return "it holds more entries than its directory announces";

    return {};
}

// A listed entry can be read and written under its name anywhere: a relative path of
// plain parts, no drive, no back slash, no control character.
bool isSafeEntryPath (const juce::String& path)
{
    if (path.isEmpty() || path.containsAnyOf ("\\:") || path.startsWithChar ('/'))
        return false;

    for (auto p = path.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    juce::StringArray parts;
    parts.addTokens (path, "/", "");

    return std::none_of (parts.begin(), parts.end(),
                         [] (const juce::String& part)
                         { return part.isEmpty() || part == "." || part == ".."; });
}

bool isHexText (const juce::String& text) noexcept
{
    if (text.isEmpty())
        return false;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (juce::CharacterFunctions::getHexDigitValue (*p) < 0)
            return false;

    return true;
}

// A key text is "exponent,modulus", both non-zero hexadecimal numbers.
bool parseKey (const juce::String& text, juce::RSAKey& key)
{
    auto exponent = text.upToFirstOccurrenceOf (",", false, false).trim();
    auto modulus = text.fromFirstOccurrenceOf (",", false, false).trim();

    if (!text.containsChar (',') || !isHexText (exponent) || !isHexText (modulus))
        return false;

    key = juce::RSAKey (exponent + "," + modulus);
    return key.isValid();
}

// The modulus is not exposed by RSAKey, so it is read back from the key text.
juce::BigInteger modulusOf (const juce::RSAKey& key)
{
    juce::BigInteger modulus;
    modulus.parseString (key.toString().fromFirstOccurrenceOf (",", false, false), 16);
    return modulus;
}
} // namespace

//==============================================================================
Package::Package (const juce::File& file)
{
    open (file, getFactoryPackageKey());
}

Package::Package (const juce::File& file, const juce::String& publicKey)
{
    open (file, publicKey);
}

Package::~Package()
{
    // The inner archive reads from the content copy, so it goes first.
    inner.reset();
    content.reset();
}

void Package::open (const juce::File& packageFile, const juce::String& publicKey)
{
    descriptor.creationTime = juce::Time::getCurrentTime();

    juce::RSAKey key;

    if (!parseKey (publicKey, key))
    {
        openError = "the key to check it is not usable";
        problem = Problem::notSigned;
        return;
    }

    // The whole file is read once, within the limit (the archive reader would load a bogus
    // central directory of any size): the archive whose names are checked is the one read.
    auto file = OutsideFile::read (packageFile, OutsideFile::package);

    if (!file)
    {
        openError = file.error;
        problem = packageFile.exists() ? Problem::unreadable : Problem::notFound;
        return;
    }

    const auto packageData = std::move (file.data);

    if (openError = checkDirectory (packageData); openError.isNotEmpty())
    {
        problem = Problem::damaged;
        return;
    }

    juce::ZipFile outer (new juce::MemoryInputStream (packageData, false), true);

    juce::String expected;

    if (auto index = outer.getIndexOfFileName ("hash"); index >= 0)
    {
        if (std::unique_ptr<juce::InputStream> in{outer.createStreamForEntry (index)})
        {
            juce::MemoryBlock hashData;

            if (readCapped (*in, maxHashEntrySize, hashData))
                if (auto hashText = stringFromUtf8 (hashData.getData(), hashData.getSize()))
                    expected = decodeSignature (*hashText, key);
        }
    }

    // A signature made with another key decodes to a number of the key's length, not to a digest.
    if (expected.length() != 32)
    {
        openError = "it is not a package, or it carries no usable signature";
        problem = outer.getNumEntries() > 0 ? Problem::notSigned : Problem::damaged;
        return;
    }

    auto index = outer.getIndexOfFileName ("content");

    if (index < 0)
    {
        openError = "it has no content";
        problem = Problem::damaged;
        return;
    }

    {
        std::unique_ptr<juce::InputStream> in{outer.createStreamForEntry (index)};

        if (in == nullptr || !readCapped (*in, maxContentSize, content) || content.isEmpty())
        {
            content.reset();
            openError = "its content cannot be read whole";
            problem = Problem::damaged;
            return;
        }
    }

    if (digestOf (content) != expected)
    {
        content.reset();
        openError = "its signature does not match its content";
        problem = Problem::damaged;
        return;
    }

    // Signed bytes may still be damaged: the names are checked before the archive is opened.
    if (openError = checkDirectory (content); openError.isNotEmpty())
    {
        content.reset();
        problem = Problem::damaged;
        return;
    }

    inner = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (content, false), true);
    readDescriptor();
}

void Package::readDescriptor()
{
    auto index = inner->getIndexOfFileName (descriptorEntryName);

    if (index < 0)
        return;

    std::unique_ptr<juce::InputStream> in{inner->createStreamForEntry (index)};
    juce::MemoryBlock data;

    if (in == nullptr || !readCapped (*in, maxDescriptorSize, data))
        return;

    auto xml = SafeXml::parse (data).element;

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (!tree.isValid())
        return;

    descriptor.product = tree["product"].toString();
    descriptor.module = tree["module"].toString();
    descriptor.type = tree["type"].toString();
    descriptor.name = tree["name"].toString();
    descriptor.author = tree["author"].toString();
    descriptor.organization = tree["organization"].toString();
    // An integer beyond the int range is no revision (JUCE's conversion would wrap it).
    const auto revision = NumberText::readInteger (tree["revision"].toString());
    descriptor.revision =
        revision >= std::numeric_limits<int>::min() && revision <= std::numeric_limits<int>::max()
            ? (int)revision
            : 0;

    auto extra = tree.getChildWithName ("ExtraData");

    if (extra.isValid() && extra.getNumChildren() > 0)
        descriptor.extraData = extra.getChild (0);
}

bool Package::isListed (const juce::ZipFile::ZipEntry& entry) const
{
    return entry.filename != descriptorEntryName && isSafeEntryPath (entry.filename);
}

//==============================================================================
std::unique_ptr<juce::InputStream> Package::createInputStream (const juce::String& entryName,
                                                               const juce::ZipFile::ZipEntry** entryOut) const
{
    if (entryOut != nullptr)
        *entryOut = nullptr;

    const auto index = indexOfListedEntry (entryName);
    juce::MemoryBlock data;

    if (index < 0 || !readEntryAt (index, data))
        return nullptr;

    if (entryOut != nullptr)
        *entryOut = inner->getEntry (index);

    return std::make_unique<juce::MemoryInputStream> (std::move (data));
}

int Package::indexOfListedEntry (const juce::String& entryName) const
{
    if (inner == nullptr)
        return -1;

    const auto index = inner->getIndexOfFileName (entryName, false);
    return index >= 0 && isListed (*inner->getEntry (index)) ? index : -1;
}

bool Package::readEntryAt (int index, juce::MemoryBlock& out) const
{
    // The entry is read whole and within the limit: whatever its header claims, a reader
    // then sees only the bytes that are really there.
    std::unique_ptr<juce::InputStream> in{inner->createStreamForEntry (index)};

    if (in == nullptr || !readCapped (*in, maxEntrySize, out))
    {
        out.reset();
        return false;
    }

    return true;
}

bool Package::hasEntry (const juce::String& name) const
{
    if (inner == nullptr)
        return false;

    for (int i = 0; i < inner->getNumEntries(); ++i)
        if (auto* entry = inner->getEntry (i); isListed (*entry) && entry->filename.equalsIgnoreCase (name))
            return true;

    return false;
}

juce::StringArray Package::findEntries (const juce::String& wildcard, bool ignoreCase, int maxResults) const
{
    juce::StringArray names;

    if (inner == nullptr)
        return names;

    for (int i = 0; i < inner->getNumEntries(); ++i)
    {
        if (maxResults > 0 && names.size() >= maxResults)
            break;

        auto* entry = inner->getEntry (i);

        if (isListed (*entry) && entry->filename.matchesWildcard (wildcard, ignoreCase))
            names.add (entry->filename);
    }

    return names;
}

bool Package::readEntry (const juce::String& entryName, juce::MemoryBlock& out) const
{
    out.reset();
    const auto index = indexOfListedEntry (entryName);
    return index >= 0 && readEntryAt (index, out);
}

bool Package::exportEntry (const juce::String& entryName, const juce::File& target) const
{
    // The whole entry is read first, so a damaged entry never leaves a file, and it is
    // written beside the target and moved over it only when every byte arrived.
    juce::MemoryBlock data;

    if (!readEntry (entryName, data) || !target.getParentDirectory().isDirectory() || target.isDirectory())
        return false;

    return replaceFileWithData (target, data.getData(), data.getSize());
}

//==============================================================================
bool Package::readCapped (juce::InputStream& in, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();

    auto announced = in.getTotalLength();

    if (announced > maxBytes)
        return false;

    juce::MemoryOutputStream sink (out, false);
    juce::HeapBlock<char> buffer (65536);
    juce::int64 total = 0;

    for (;;)
    {
        auto wanted = (int)juce::jmin ((juce::int64)65536, maxBytes + 1 - total);
        auto got = in.read (buffer, wanted);

        if (got <= 0)
            break;

        total += got;

        if (total > maxBytes)
        {
            sink.flush();
            out.reset();
            return false;
        }

        sink.write (buffer, (size_t)got);
    }

    sink.flush();

    if (announced >= 0 && total != announced)
    {
        out.reset();
        return false;
    }

    return true;
}

juce::String Package::digestOf (const juce::MemoryBlock& data)
{
    return juce::MD5 (data).toHexString().toLowerCase();
}

juce::String Package::decodeSignature (const juce::String& hashText, const juce::RSAKey& publicKey)
{
    // Surrounding white space (a final line end) is allowed; anything else must
    // be a hexadecimal number below the modulus, and zero is no signature.
    auto text = hashText.trim();
    auto modulus = modulusOf (publicKey);

    if (!isHexText (text) || modulus.isZero())
        return {};

    auto modulusDigits = modulus.toString (16).length();

    if (text.length() > modulusDigits)
        return {};

    juce::BigInteger value;
    value.parseString (text, 16);

    if (value.isZero() || value >= modulus)
        return {};

    if (!publicKey.applyToValue (value))
        return {};

    return value.toString (16).toLowerCase().paddedLeft ('0', 32);
}

//==============================================================================
const juce::ZipFile::ZipEntry* Package::Iterator::nextEntry (int& indexOut)
{
    if (owner.inner == nullptr)
        return nullptr;

    while (nextIndex < owner.inner->getNumEntries())
    {
        auto index = nextIndex++;
        auto* entry = owner.inner->getEntry (index);

        if (owner.isListed (*entry))
        {
            indexOut = index;
            return entry;
        }
    }

    return nullptr;
}

const juce::String* Package::Iterator::nextName()
{
    int index = -1;

    if (auto* entry = nextEntry (index))
        return &entry->filename;

    return nullptr;
}

std::unique_ptr<juce::InputStream> Package::Iterator::nextStream (const juce::String** nameOut)
{
    if (nameOut != nullptr)
        *nameOut = nullptr;

    int index = -1;

    if (auto* entry = nextEntry (index))
    {
        if (nameOut != nullptr)
            *nameOut = &entry->filename;

        juce::MemoryBlock data;

        if (!owner.readEntryAt (index, data))
            return nullptr;

        return std::make_unique<juce::MemoryInputStream> (std::move (data));
    }

    return nullptr;
}
