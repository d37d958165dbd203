#include "tools/PackageWriter.h"

#include <cstdio>
#include <random>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PackageWriter
{
namespace
{
// Each seed starts one pseudo-random stream whose bits are combined, so the
// primes carry as much entropy as all seeds together.
std::vector<int> systemRandomSeeds (int count)
{
    std::vector<int> seeds ((size_t)count, 0);
    bool filled = false;

#if !JUCE_WINDOWS
    if (auto* f = std::fopen ("/dev/urandom", "rb"))
    {
        filled = std::fread (seeds.data(), sizeof (int), seeds.size(), f) == seeds.size();
        std::fclose (f);
    }
#endif

    if (!filled)
    {
        std::random_device device;

        for (auto& s : seeds)
            s = (int)device();
    }

    return seeds;
}

bool isHexKey (const juce::String& text)
{
    auto a = text.upToFirstOccurrenceOf (",", false, false);
    auto b = text.fromFirstOccurrenceOf (",", false, false);
    return text.containsChar (',') && a.isNotEmpty() && b.isNotEmpty() &&
           a.containsOnly ("0123456789abcdefABCDEF") && b.containsOnly ("0123456789abcdefABCDEF");
}

juce::String keyFileText (const KeyPair& keys)
{
    return "# Package signing key pair. Private: never commit, publish or install it.\n"
           "public=" +
           keys.publicKey.toString() + "\nprivate=" + keys.privateKey.toString() + "\n";
}
} // namespace

KeyPair generateKeyPair (int numBits)
{
    numBits = juce::jmax (numBits, minimumKeyBits);

    KeyPair keys;

    // Two primes of half the length can give a modulus one bit short, so the
    // pair is made again with fresh seeds until the modulus is long enough.
    for (;;)
    {
        // 32 bits of entropy per seed: enough seeds for both primes.
        auto seeds = systemRandomSeeds (2 * (numBits / 32 + 1));
        juce::RSAKey::createKeyPair (keys.publicKey, keys.privateKey, numBits, seeds.data(),
                                     (int)seeds.size());
        std::fill (seeds.begin(), seeds.end(), 0);

        juce::BigInteger modulus;
        modulus.parseString (keys.publicKey.toString().fromFirstOccurrenceOf (",", false, false), 16);

        if (modulus.getHighestBit() + 1 >= numBits)
            return keys;
    }
}

juce::Result saveKeyPair (const KeyPair& keys, const juce::File& file)
{
    if (file.exists())
        return juce::Result::fail ("refusing to replace the existing key file " + file.getFullPathName());

    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder of " + file.getFullPathName());

    auto text = keyFileText (keys).toStdString();

#if !JUCE_WINDOWS
    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return juce::Result::fail ("cannot create the key file " + file.getFullPathName());

    auto written = ::write (fd, text.data(), text.size());
    auto closed = ::close (fd) == 0;

    if (written != (ssize_t)text.size() || !closed)
    {
        file.deleteFile();
        return juce::Result::fail ("cannot write the key file " + file.getFullPathName());
    }
#else
    if (!file.replaceWithText (text))
    {
        file.deleteFile();
        return juce::Result::fail ("cannot write the key file " + file.getFullPathName());
    }
#endif

    return juce::Result::ok();
}

juce::Result loadKeyPair (const juce::File& file, KeyPair& keys)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("no key file at " + file.getFullPathName());

    juce::StringArray lines;
    file.readLines (lines);

    juce::String publicText, privateText;

    for (auto& line : lines)
    {
        auto trimmed = line.trim();

        if (trimmed.startsWith ("public="))
            publicText = trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
        else if (trimmed.startsWith ("private="))
            privateText = trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
    }

    if (!isHexKey (publicText) || !isHexKey (privateText))
        return juce::Result::fail ("the key file " + file.getFullPathName() + " holds no key pair");

    keys.publicKey = juce::RSAKey (publicText);
    keys.privateKey = juce::RSAKey (privateText);

    // The halves must undo each other, or every package signed with them fails.
    juce::BigInteger probe (0x5eed1234), check (probe);
    keys.privateKey.applyToValue (check);
    keys.publicKey.applyToValue (check);

    if (check != probe)
        return juce::Result::fail ("the halves in " + file.getFullPathName() + " do not belong together");

    return juce::Result::ok();
}

juce::MemoryBlock buildArchive (const std::vector<Entry>& entries, int compressionLevel)
{
    // A fixed time stamp keeps packages of the same files byte for byte equal.
    const juce::Time stamp (2024, 0, 1, 0, 0, 0, 0, false);

    juce::ZipFile::Builder builder;

    for (auto& entry : entries)
    {
        // JUCE copies a block with memcpy even when it is empty, and an empty block's data is null.
        auto* stream = entry.data.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false)
                                            : new juce::MemoryInputStream (entry.data, true);
        builder.addEntry (stream, compressionLevel, entry.name, stamp);
    }

    juce::MemoryBlock archive;

    {
        juce::MemoryOutputStream out (archive, false);
        builder.writeToStream (out, nullptr);
    }

    return archive;
}

juce::String sign (const juce::MemoryBlock& content, const juce::RSAKey& privateKey)
{
    juce::BigInteger value;
    value.parseString (juce::MD5 (content).toHexString(), 16);

    // A digest of zero has no signature; it would take 2^128 tries to meet one.
    if (value.isZero() || !privateKey.applyToValue (value))
        return {};

    return value.toString (16).toLowerCase();
}

juce::Result writePackage (const juce::File& target, const juce::String* hashText,
                           const juce::MemoryBlock* content)
{
    juce::ZipFile::Builder builder;
    const juce::Time stamp (2024, 0, 1, 0, 0, 0, 0, false);

    // JUCE copies an empty block with a null source pointer, so an empty one is streamed
    // from nothing rather than copied.
    auto streamOf = [] (const juce::MemoryBlock& data)
    {
        return data.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false)
                              : new juce::MemoryInputStream (data, true);
    };

    if (hashText != nullptr)
    {
        juce::MemoryBlock hashData (hashText->toRawUTF8(), hashText->getNumBytesAsUTF8());
        builder.addEntry (streamOf (hashData), 0, "hash", stamp);
    }

    if (content != nullptr)
        builder.addEntry (streamOf (*content), 0, "content", stamp);

    if (!target.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder of " + target.getFullPathName());

    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (!out.openedOk() || !builder.writeToStream (out, nullptr))
            return juce::Result::fail ("cannot write " + temp.getFile().getFullPathName());

        out.flush();

        if (!out.getStatus().wasOk())
            return juce::Result::fail ("cannot write " + temp.getFile().getFullPathName());
    }

    if (!temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result pack (const juce::File& target, const std::vector<Entry>& entries,
                   const juce::RSAKey& privateKey)
{
    auto content = buildArchive (entries);
    auto hash = sign (content, privateKey);

    if (hash.isEmpty())
        return juce::Result::fail ("cannot sign the content of " + target.getFullPathName());

    return writePackage (target, &hash, &content);
}

juce::String publicKeySource (const juce::RSAKey& publicKey)
{
    return "// Generated by the build from its package key pair; do not edit.\n"
           "const char* getFactoryPackageKey() noexcept;\n\n"
           "const char* getFactoryPackageKey() noexcept\n"
           "{\n"
           "    return \"" +
           publicKey.toString() + "\";\n}\n";
}
} // namespace PackageWriter
