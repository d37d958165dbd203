#include "content/Package.h"

const char* const Package::descriptorEntryName = "__desc__";

namespace
{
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

void Package::open (const juce::File& file, const juce::String& publicKey)
{
    descriptor.creationTime = juce::Time::getCurrentTime();

    juce::RSAKey key;

    // The archive reader would load a bogus central directory of any size.
    if (!file.existsAsFile() || file.getSize() > maxFileSize || !parseKey (publicKey, key))
        return;

    juce::ZipFile outer (file);

    juce::String expected;

    if (auto index = outer.getIndexOfFileName ("hash"); index >= 0)
    {
        if (std::unique_ptr<juce::InputStream> in{outer.createStreamForEntry (index)})
        {
            juce::MemoryBlock hashData;

            if (readCapped (*in, maxHashEntrySize, hashData))
                expected = decodeSignature (hashData.toString(), key);
        }
    }

    if (expected.isEmpty())
        return;

    auto index = outer.getIndexOfFileName ("content");

    if (index < 0)
        return;

    {
        std::unique_ptr<juce::InputStream> in{outer.createStreamForEntry (index)};

        if (in == nullptr || !readCapped (*in, maxContentSize, content) || content.isEmpty())
        {
            content.reset();
            return;
        }
    }

    if (digestOf (content) != expected)
    {
        content.reset();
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

    auto xml = juce::parseXML (data.toString());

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
    descriptor.revision = tree["revision"].toString().getIntValue();

    auto extra = tree.getChildWithName ("ExtraData");

    if (extra.isValid() && extra.getNumChildren() > 0)
        descriptor.extraData = extra.getChild (0);
}

bool Package::isListed (const juce::ZipFile::ZipEntry& entry) const noexcept
{
    return entry.filename != descriptorEntryName;
}

//==============================================================================
std::unique_ptr<juce::InputStream> Package::createInputStream (const juce::String& entryName,
                                                               const juce::ZipFile::ZipEntry** entryOut) const
{
    if (entryOut != nullptr)
        *entryOut = nullptr;

    if (inner == nullptr || entryName == descriptorEntryName)
        return nullptr;

    auto index = inner->getIndexOfFileName (entryName, false);

    if (index < 0)
        return nullptr;

    if (entryOut != nullptr)
        *entryOut = inner->getEntry (index);

    return std::unique_ptr<juce::InputStream> (inner->createStreamForEntry (index));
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

    auto in = createInputStream (entryName);

    if (in == nullptr || !readCapped (*in, maxEntrySize, out))
    {
        out.reset();
        return false;
    }

    return true;
}

bool Package::exportEntry (const juce::String& entryName, const juce::File& target) const
{
    // The whole entry is read first, so a damaged entry never leaves a file,
    // and it is written beside the target and moved over it only when every
    // byte arrived.
    juce::MemoryBlock data;

    if (!readEntry (entryName, data) || !target.getParentDirectory().isDirectory() || target.isDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (!out.openedOk() || !out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (!out.getStatus().wasOk())
            return false;
    }

    return temp.getFile().getSize() == (juce::int64)data.getSize() && temp.overwriteTargetFileWithTemporary();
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

        return std::unique_ptr<juce::InputStream> (owner.inner->createStreamForEntry (index));
    }

    return nullptr;
}
