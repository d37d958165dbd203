// The settings and the dump file of the user's folder, read as an instance reads them. What
// the instance then writes as its settings reads back.

#include "content/SafeXml.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    auto& plugin = fuzz::plugin();
    static const auto start = fuzz::chunkOf (processor);
    processor.setStateInformation (start.getData(), (int)start.getSize());

    const auto settings = plugin.getSettingsFile();
    const auto dump = plugin.getDumpFile();
    FUZZ_CHECK (settings.getParentDirectory().createDirectory());

    FUZZ_CHECK (settings.replaceWithData (data, size));
    plugin.applySettingsFile();

    FUZZ_CHECK (dump.replaceWithData (data, size));
    plugin.loadDumpFile();

    const auto chunk = fuzz::chunkOf (processor);
    FUZZ_CHECK (SafeXml::parseBinary (chunk.getData(), chunk.getSize()));

    FUZZ_CHECK (plugin.saveCurrentStateAsDefault());
    FUZZ_CHECK (SafeXml::parseFile (settings, OutsideFile::settings));

    fuzz::runMessages();
    return 0;
}
