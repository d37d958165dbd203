// The inner archive of a skin package, signed here with the run's own key so that every input
// gets past the signature, opened as a package skin against the product's parameters: its
// root is built from its first GUI document, every entry is read as a document, an image and
// a font, and the root is painted once after the skin is gone, as the editor applies a skin.

#include "content/Package.h"
#include "editor/WidgetFactory.h"
#include "skin/PackageSkin.h"
#include "skin/SkinImageReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const juce::MemoryBlock content (data, size);
    const auto hash = PackageWriter::sign (content, fuzz::signingKeys().privateKey);
    const auto file = fuzz::scratchFolder().getChildFile ("skin.kelvraskin");
    FUZZ_CHECK (PackageWriter::writePackage (file, &hash, &content).wasOk());

    const auto key = fuzz::signingKeys().publicKey.toString();
    std::unique_ptr<juce::Component> root;

    {
        PackageSkin skin (file, fuzz::plugin().parameterManager.get(), key);
        root = WidgetFactory::createRootComponent (skin, {});

        const Package package (file, key);
        Package::Iterator it (package);

        while (const auto* name = it.nextName())
        {
            skin.getGuiTree (*name);

            const auto image = skin.getImage (*name);
            if (image.isValid())
            {
                FUZZ_CHECK (SkinImageReader::isWithinLimits (image.getWidth(), image.getHeight()));
                FUZZ_CHECK (skin.getImage (*name) == image);
            }

            auto font = skin.getFont (*name);
            font.setHeight (14.0f);
            juce::Image picture (juce::Image::ARGB, 64, 20, true);
            juce::Graphics g (picture);
            g.setFont (font);
            g.drawText ("Skorvath 2", picture.getBounds(), juce::Justification::centred);
        }
    }

    // The skin is gone once applied; the widgets live on without it, as in the editor.
    if (root != nullptr)
        fuzz::paintOnce (*root);

    root.reset();
    fuzz::runMessages();
    return 0;
}
