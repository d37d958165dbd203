/*
 * Provides the fuzz targets with one shared product, scratch files, painting and failure reports.
 * The first call of processor() makes the scratch folder, starts JUCE, constructs the product and
 * delivers the messages this posted. These objects are function statics that live for the whole
 * run, so state left by one input is still there for the next.
 */
#include "fuzz/FuzzSupport.h"

#include "lookandfeel/DefaultLookAndFeel.h"

#include <cstdio>
#include <cstdlib>

namespace juce
{
// JUCE's own single-step dispatcher (the modal loop that wraps it is compiled out here).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace fuzz
{
namespace
{
// Made in this order and so destroyed the other way round: the product goes before JUCE
// shuts down, and the folder goes last.
struct ScratchFolder
{
    ScratchFolder()
    {
        folder.createDirectory();
        BasePlugin::setBaseFolderRoots (folder.getChildFile ("user"), folder.getChildFile ("shared"));
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    // In memory where there is such a folder: the product's writers sync every file.
    juce::File folder =
        (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm")
                                               : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getChildFile ("skorvath-fuzz-" + juce::Uuid().toString());
};

ScratchFolder& scratch()
{
    static ScratchFolder instance;
    return instance;
}

struct Product
{
    Product()
    {
        // Called for its effect: the base folders must point into the scratch folder before the
        // processor is constructed. Being complete before Product, the folder's static is also
        // destroyed after it.
        scratch();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<PluginAudioProcessor>();
        runMessages();
    }

    ~Product()
    {
        // The processor goes while JUCE is still running, so that messages posted by its
        // destruction can be delivered before the initialiser is released.
        processor.reset();
        runMessages();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<PluginAudioProcessor> processor;
};
} // namespace

juce::File scratchFolder()
{
    return scratch().folder;
}

juce::File writeScratchFile (const juce::String& name, const std::uint8_t* data, size_t size)
{
    const auto file = scratchFolder().getChildFile (name);

    if (!file.replaceWithData (data, size))
        fail ("the scratch file cannot be written", __FILE__, __LINE__);

    return file;
}

PluginAudioProcessor& processor()
{
    static Product product;
    return *product.processor;
}

BasePlugin& plugin()
{
    return processor().getPlugin();
}

juce::MemoryBlock chunkOf (juce::AudioProcessor& audioProcessor)
{
    juce::MemoryBlock chunk;
    audioProcessor.getStateInformation (chunk);
    return chunk;
}

const PackageWriter::KeyPair& signingKeys()
{
    static const auto keys = []
    {
        PackageWriter::KeyPair pair;
        juce::RSAKey::createKeyPair (pair.publicKey, pair.privateKey, 160);
        return pair;
    }();
    return keys;
}

void paintOnce (juce::Component& component)
{
    // Called for its effect: JUCE has to be running before the look-and-feel is made, and the
    // later static is destroyed before the product.
    processor();
    static DefaultLookAndFeel lookAndFeel;
    component.setLookAndFeel (&lookAndFeel);

    constexpr int width = 240, height = 160;
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture);

    const auto bounds = component.getLocalBounds();
    // Only shrinks: a 480 by 200 component gets min (1, 0.5, 0.8) = 0.5. Empty bounds are left out
    // because they would divide by zero.
    if (!bounds.isEmpty())
        g.addTransform (juce::AffineTransform::scale (juce::jmin (
            1.0f, (float)width / (float)bounds.getWidth(), (float)height / (float)bounds.getHeight())));

    component.paintEntireComponent (g, false);
    // Detached again so that the component holds no link to the static look-and-feel after this
    // call.
    component.setLookAndFeel (nullptr);
}

void runMessages()
{
    // With true the dispatcher returns false once nothing is pending. Messages posted by a handler
    // during the loop are delivered too.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void fail (const char* what, const char* file, int line)
{
    std::fprintf (stderr, "\n%s:%d: broken: %s\n", file, line, what);
    std::fflush (stderr);
    // abort runs no static destructors, so the scratch folder and its files stay on disk after a
    // failure.
    std::abort();
}
} // namespace fuzz
