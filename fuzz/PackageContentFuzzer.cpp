// The inner archive of a package, signed here with a key of the run's own so that every
// input gets past the signature, read by the factory presets' source. Every item it lists
// loads or refuses, shows its text and can be exported; the browser's filter entry reads.

#include "content/FilterDesign.h"
#include "content/PackageContent.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& plugin = fuzz::plugin();
    const juce::MemoryBlock content (data, size);
    const auto hash = PackageWriter::sign (content, fuzz::signingKeys().privateKey);
    const auto file = fuzz::scratchFolder().getChildFile ("signed.kelvrapkg");
    FUZZ_CHECK (PackageWriter::writePackage (file, &hash, &content).wasOk());

    PresetsPackageContent<Preset> source (
        plugin, "Fuzz", std::make_unique<Package> (file, fuzz::signingKeys().publicKey.toString()), 0,
        plugin.getPresetFileExtension(), false, false);

    const auto exportRoot = fuzz::scratchFolder().getChildFile ("export");

    for (const auto& name : source.getItemNames())
    {
        source.loadItem (name);
        source.readItemText (name);
        FUZZ_CHECK (source.exportItem (name, exportRoot) != juce::File());
    }

    exportRoot.deleteRecursively();

    if (auto filter = source.getPackage().createInputStream (".filter"))
        FilterDesign::fromStream (*filter);

    fuzz::runMessages();
    return 0;
}
