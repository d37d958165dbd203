// A package file as it arrives: the outer archive, its hash and the inner archive. Its seeds
// are signed with the tests' key, so that mutations also reach the entries of a package
// that verifies. Every listed entry reads within the file's own bytes.

#include "content/Package.h"
#include "tests/content/PackageTestKeys.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = fuzz::writeScratchFile ("package.kelvrapkg", data, size);
    const Package package (file, testPublicKey);

    if (!package.isValid())
        return 0;

    const auto& descriptor = package.getDescriptor();
    FUZZ_CHECK (descriptor.name.length() >= 0 && descriptor.extraData.getNumChildren() >= 0);

    Package::Iterator it (package);

    while (auto* name = it.nextName())
    {
        FUZZ_CHECK (package.hasEntry (*name));
        FUZZ_CHECK (package.findEntries (*name, false, 1).size() <= 1);

        juce::MemoryBlock entry;

        if (package.readEntry (*name, entry))
        {
            FUZZ_CHECK ((juce::int64)entry.getSize() <= Package::maxEntrySize);

            const auto stream = package.createInputStream (*name);
            FUZZ_CHECK (stream != nullptr && stream->getTotalLength() == (juce::int64)entry.getSize());
        }
    }

    return 0;
}
