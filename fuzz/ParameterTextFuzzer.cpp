// A text typed for a parameter, by a host or in a preset, for every parameter of the product:
// the value it gives is finite and in range, and a host's text-to-value gives a position
// from 0 to 1.

#include "content/Utf8Text.h"
#include "fuzz/FuzzSupport.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // A host hands over text; bytes that are no text never become one.
    const auto text = stringFromUtf8 (data, size);

    if (!text.has_value())
        return 0;

    auto& processor = fuzz::processor();
    auto& manager = *fuzz::plugin().parameterManager;

    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        auto* live = manager.getParameterAt (i);
        std::unique_ptr<Parameter> probe (live->clone (live->getId(), live->getName()));
        probe->setValueFromText (*text, false);

        const auto value = probe->getValue();
        const auto normalised = probe->getNormalisedValue();
        FUZZ_CHECK (std::isfinite (value));
        FUZZ_CHECK (normalised >= 0.0f && normalised <= 1.0f);

        if (auto* number = dynamic_cast<FloatParameter*> (probe.get()))
            FUZZ_CHECK (value >= number->getMinimum() && value <= number->getMaximum());

        if (auto* integer = dynamic_cast<IntParameter*> (probe.get()))
            FUZZ_CHECK (probe->getIntValue() >= integer->getMinimum() &&
                        probe->getIntValue() <= integer->getMaximum());
    }

    for (auto* hostParameter : processor.getParameters())
    {
        const auto position = hostParameter->getValueForText (*text);
        FUZZ_CHECK (std::isfinite (position) && position >= 0.0f && position <= 1.0f);
    }

    return 0;
}
