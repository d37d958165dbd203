// A GUI document's bytes as a skin package holds them, built into a widget tree by the widget
// factory against the product's parameters and painted once. The skin is a small package of
// images named as our skins and the widget tests name theirs; the document stands for two of
// its entries, so that it may include itself once before the cycle stops it, and the
// product's own fonts stand for the font entries.

#include "editor/WidgetFactory.h"
#include "skin/PackageSkin.h"
#include "fuzz/FuzzSupport.h"
#include "resources/SkorvathResources.h"

namespace
{
const char* const documentNames[] = {"Main.kelvragui", "Other.kelvragui"};

struct FontEntry
{
    const char* name;
    const char* data;
    int size;
};

const FontEntry fontEntries[] = {
    {"DejaVuSans.ttf", SkorvathBinaryData::DejaVuSans_ttf, SkorvathBinaryData::DejaVuSans_ttfSize},
    {"DejaVuSans-Bold.ttf", SkorvathBinaryData::DejaVuSansBold_ttf,
     SkorvathBinaryData::DejaVuSansBold_ttfSize},
};

// A strip of frames, each a different shade with a mark that moves, partly transparent.
juce::MemoryBlock strip (int width, int frameHeight, int frames, bool asJpeg = false)
{
    juce::Image picture (asJpeg ? juce::Image::RGB : juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (picture);
    for (int f = 0; f < frames; ++f)
    {
        const auto shade = (juce::uint8) (40 + (f * 200) / juce::jmax (1, frames - 1));
        g.setColour (juce::Colour (shade, (juce::uint8) (255 - shade), (juce::uint8)90, (juce::uint8)200));
        g.fillRect (0, f * frameHeight, width, frameHeight);
        g.setColour (juce::Colours::white);
        g.fillRect ((f * width) / frames, f * frameHeight, 1, frameHeight);
    }

    juce::MemoryOutputStream out;
    if (asJpeg)
        juce::JPEGImageFormat().writeImageToStream (picture, out);
    else
        juce::PNGImageFormat().writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

const juce::File& basePackage()
{
    static const auto file = []
    {
        std::vector<PackageWriter::Entry> entries;
        for (const auto* name : documentNames)
            entries.push_back ({name, juce::MemoryBlock ("<PluginEditor/>", 15)});

        const struct
        {
            const char* name;
            int width, frameHeight, frames;
        } strips[] = {
            {"background.png", 59, 28, 1},  {"knob_big_101.png", 4, 4, 101}, {"knob_mid_101.png", 3, 3, 101},
            {"meter_65.png", 2, 5, 65},     {"clip_16.png", 2, 2, 16},       {"routing_9.png", 6, 4, 9},
            {"function_6.png", 12, 4, 6},   {"type_5.png", 10, 4, 5},        {"limiter_4.png", 8, 4, 4},
            {"button_left_2.png", 3, 3, 2}, {"button_right_2.png", 3, 3, 2}, {"button_save_2.png", 3, 3, 2},
            {"settings_2.png", 4, 4, 2},    {"lcdfont.png", 96, 8, 1},       {"rocker_3.png", 3, 5, 3},
            {"notes_9.png", 4, 4, 9},       {"tones_3.png", 3, 4, 3},        {"octaves_13.png", 4, 4, 13},
            {"digit1.png", 4, 5, 12},       {"channel_18.png", 5, 3, 18},    {"dial_64.png", 4, 4, 64},
            {"cap.png", 6, 3, 1},           {"knob.png", 3, 6, 1},           {"learn.png", 4, 4, 3},
        };
        for (const auto& s : strips)
            entries.push_back ({s.name, strip (s.width, s.frameHeight, s.frames)});
        entries.push_back ({"photo.jpg", strip (16, 12, 1, true)});

        const auto content = PackageWriter::buildArchive (entries, 0);
        const auto hash = PackageWriter::sign (content, fuzz::signingKeys().privateKey);
        const auto path = fuzz::scratchFolder().getChildFile ("document-base.kelvraskin");
        FUZZ_CHECK (PackageWriter::writePackage (path, &hash, &content).wasOk());
        return path;
    }();
    return file;
}

/** The base package with the input as its documents and the product's fonts. */
class DocumentSkin : public PackageSkin
{
public:
    explicit DocumentSkin (const juce::MemoryBlock& documentBytes)
        : PackageSkin (basePackage(), fuzz::plugin().parameterManager.get(),
                       fuzz::signingKeys().publicKey.toString())
        , document (documentBytes)
    {
    }

    bool hasFile (const juce::String& name) override
    {
        for (const auto& font : fontEntries)
            if (name.equalsIgnoreCase (font.name))
                return true;

        return PackageSkin::hasFile (name);
    }

    void readData (const juce::String& name, juce::MemoryBlock& out) override
    {
        for (const auto* documentName : documentNames)
            if (name == documentName)
                return out.append (document.getData(), document.getSize());

        for (const auto& font : fontEntries)
            if (name == font.name)
                return out.append (font.data, (size_t)font.size);

        PackageSkin::readData (name, out);
    }

private:
    const juce::MemoryBlock& document;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    std::unique_ptr<juce::Component> root;

    {
        DocumentSkin skin (bytes);
        FUZZ_CHECK (skin.isPackageValid());
        root = WidgetFactory::createRootComponent (skin, {});

        // The look-ups the editor makes while it applies a skin.
        skin.findComponent<juce::Component> ("Settings");
        skin.findComponent<juce::Component> ("PresetName");

        FUZZ_CHECK (root != nullptr || skin.getErrorText().isEmpty() ||
                    skin.getErrorText().startsWith ("Skin is not compatible. "));
    }

    // The skin is gone once applied; the widgets live on without it, as in the editor.
    if (root != nullptr)
        fuzz::paintOnce (*root);

    root.reset();
    fuzz::runMessages();
    return 0;
}
