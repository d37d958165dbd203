// A preset file, read whole and header only as the folder scan does. The header of a preset
// that reads whole is the one the scan shows; its values are texts every parameter can take,
// and the preset written again reads back the same.

#include "content/Preset.h"
#include "fuzz/FuzzSupport.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

#include <cmath>

namespace
{
bool sameHeader (const Preset& a, const Preset& b)
{
    return a.info == b.info && a.application == b.application && a.category == b.category &&
           a.rating == b.rating && a.hasRating == b.hasRating && a.version == b.version;
}

bool sameValues (const Preset& a, const Preset& b)
{
    if (a.parameters.size() != b.parameters.size())
        return false;

    for (int i = 0; i < a.parameters.size(); ++i)
        if (a.parameters[i].id != b.parameters[i].id || a.parameters[i].text != b.parameters[i].text)
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& plugin = fuzz::plugin();
    const auto& names = plugin.getPresetParameterNames();

    juce::MemoryInputStream wholeStream (data, size, false);
    Preset whole;
    const bool readWhole = whole.loadFromStream (wholeStream, names, false);

    juce::MemoryInputStream headerStream (data, size, false);
    Preset header;
    const bool readHeader = header.loadFromStream (headerStream, names, true);

    if (!readWhole)
        return 0;

    FUZZ_CHECK (readHeader && sameHeader (whole, header));
    FUZZ_CHECK (header.getNumParameters() == 0);

    for (const auto& value : whole.parameters)
    {
        auto* live = plugin.parameterManager->getParameterById (value.id);
        FUZZ_CHECK (live != nullptr);

        std::unique_ptr<Parameter> probe (live->clone (live->getId(), live->getName()));
        probe->setValueFromText (value.text, false);
        FUZZ_CHECK (std::isfinite (probe->getValue()));
        FUZZ_CHECK (probe->getNormalisedValue() >= 0.0f && probe->getNormalisedValue() <= 1.0f);
    }

    Preset again;
    FUZZ_CHECK (again.loadFromText (whole.toXmlString (names), names, false));
    FUZZ_CHECK (sameHeader (whole, again) && sameValues (whole, again));
    return 0;
}
