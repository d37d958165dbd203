// A MIDI controller map file loaded into the instance's map. A map that is refused leaves the
// assignments alone; what the map then holds is written and read back the same.

#include "content/SafeXml.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& map = fuzz::plugin().midiCcMap;
    const auto file = fuzz::writeScratchFile ("map.skccmap", data, size);

    const auto before = map.toXml();

    if (!map.loadFile (file))
        FUZZ_CHECK (map.toXml()->isEquivalentTo (before.get(), false));

    const auto written = fuzz::scratchFolder().getChildFile ("written.skccmap");
    FUZZ_CHECK (map.saveFile (written));

    const auto back = SafeXml::parseFile (written, OutsideFile::ccMap);
    FUZZ_CHECK (back && back.element->isEquivalentTo (map.toXml().get(), false));
    return 0;
}
