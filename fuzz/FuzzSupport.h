#pragma once

#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "tools/PackageWriter.h"

#include <cstdint>

// What the fuzz targets share: JUCE's message manager on the fuzzing thread, one instance of
// the product for the whole run with its base folders in a private temporary folder, and
// scratch files there. A broken invariant aborts, which libFuzzer reports as a finding.
namespace fuzz
{
/** The run's own folder, made on first use and removed at exit. */
juce::File scratchFolder();

/** Replaces the scratch file of this name with the bytes. */
juce::File writeScratchFile (const juce::String& name, const std::uint8_t* data, size_t size);

/** The product, made on first use; its user and shared folders lie in the scratch folder. */
PluginAudioProcessor& processor();
BasePlugin& plugin();

juce::MemoryBlock chunkOf (juce::AudioProcessor& processor);

/** The run's own package key pair, made on first use. Small, so that signing each input
    stays cheap; its modulus is still above any digest, and the reader takes any key. */
const PackageWriter::KeyPair& signingKeys();

/** Paints the component and everything in it once into a small picture, scaled so that all
    of it is drawn, on the product's look-and-feel. */
void paintOnce (juce::Component& component);

/** Delivers the messages posted so far, as a host's message loop would. */
void runMessages();

/** Reports a broken invariant and aborts. */
[[noreturn]] void fail (const char* what, const char* file, int line);
} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            fuzz::fail (#condition, __FILE__, __LINE__);                                                     \
    } while (false)
