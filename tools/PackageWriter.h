#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

/** Build-time side of the signed packages: the signing key pair and the
    packer. Never part of the plug-in, which only reads packages. */
namespace PackageWriter
{
constexpr int minimumKeyBits = 1024;

struct KeyPair
{
    juce::RSAKey publicKey, privateKey;
};

/** A new key pair whose modulus has numBits bits (at least minimumKeyBits),
    seeded from the system's random source. */
KeyPair generateKeyPair (int numBits);

/** Writes the pair to a new file readable only by its owner; refuses to
    replace an existing file. */
juce::Result saveKeyPair (const KeyPair& keys, const juce::File& file);

juce::Result loadKeyPair (const juce::File& file, KeyPair& keys);

struct Entry
{
    juce::String name;
    juce::MemoryBlock data;
};

/** A ZIP archive of the entries, in the given order. */
juce::MemoryBlock buildArchive (const std::vector<Entry>& entries, int compressionLevel = 9);

/** The "hash" text of an inner archive: its MD5 digest with the private key
    applied, in lower-case hexadecimal. */
juce::String sign (const juce::MemoryBlock& content, const juce::RSAKey& privateKey);

/** Writes an outer archive with a "hash" and a stored "content" entry. Either
    may be left out (a null pointer) to make damaged packages for tests. The
    target is replaced only when the whole archive was written. */
juce::Result writePackage (const juce::File& target, const juce::String* hashText,
                           const juce::MemoryBlock* content);

/** Builds, signs and writes a package of the entries. */
juce::Result pack (const juce::File& target, const std::vector<Entry>& entries,
                   const juce::RSAKey& privateKey);

/** The source file that compiles the public key into a program. */
juce::String publicKeySource (const juce::RSAKey& publicKey);
} // namespace PackageWriter
