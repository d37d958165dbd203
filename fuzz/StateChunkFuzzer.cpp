// A host's state chunk through the processor: set, get, set again. A chunk that is refused
// leaves every value and the next chunk as they were; whatever is accepted can be saved,
// and what is saved reads back to itself.

#include "content/SafeXml.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = fuzz::processor();
    static const auto start = fuzz::chunkOf (processor);

    processor.setStateInformation (start.getData(), (int)start.getSize());
    const auto before = fuzz::chunkOf (processor);

    processor.setStateInformation (data, (int)size);
    const auto first = fuzz::chunkOf (processor);
    FUZZ_CHECK (SafeXml::parseBinary (first.getData(), first.getSize()));

    const auto read = SafeXml::parseBinary (data, size);
    const bool accepted = read && read.element->hasTagName ("PluginState") &&
                          read.element->getStringAttribute ("application") == fuzz::plugin().getProductName();

    if (!accepted)
        FUZZ_CHECK (first == before);

    processor.setStateInformation (first.getData(), (int)first.getSize());
    FUZZ_CHECK (fuzz::chunkOf (processor) == first);

    fuzz::runMessages();
    return 0;
}
