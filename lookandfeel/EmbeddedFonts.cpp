#include "lookandfeel/EmbeddedFonts.h"

#include "SkorvathBinaryData.h"

namespace
{
juce::Typeface::Ptr loadTypeface (const char* data, int size, bool bold)
{
    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);

    // The data is part of the program, so this only guards against a broken build.
    if (face == nullptr || face->getName().isEmpty())
        face = juce::Font::getDefaultTypefaceForFont (
            juce::Font (juce::Font::getDefaultSansSerifFontName(), EmbeddedFonts::sharedFontHeight,
                        bold ? juce::Font::bold : juce::Font::plain));
    return face;
}
} // namespace

/** Stands in as JUCE's default look-and-feel while the fonts are held: it draws exactly like
    JUCE's own default but resolves every font by name to the embedded faces. */
class EmbeddedFonts::FontLookup : public juce::LookAndFeel_V4
{
public:
    explicit FontLookup (const EmbeddedFonts& ownerToUse)
        : owner (ownerToUse)
    {
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        return owner.getTypefaceFor (font);
    }

private:
    const EmbeddedFonts& owner;
};

EmbeddedFonts::EmbeddedFonts()
    : regularTypeface (
          loadTypeface (SkorvathBinaryData::DejaVuSans_ttf, SkorvathBinaryData::DejaVuSans_ttfSize, false))
    , boldTypeface (loadTypeface (SkorvathBinaryData::DejaVuSansBold_ttf,
                                  SkorvathBinaryData::DejaVuSansBold_ttfSize, true))
    , monospacedTypeface (loadTypeface (SkorvathBinaryData::DejaVuSansMono_ttf,
                                        SkorvathBinaryData::DejaVuSansMono_ttfSize, false))
    , regularFont (juce::Font (regularTypeface).withHeight (sharedFontHeight))
    , boldFont (juce::Font (boldTypeface).withHeight (sharedFontHeight))
    , defaultFont (regularFont)
    , buttonFont (regularFont)
{
    previousDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    fontLookup = std::make_unique<FontLookup> (*this);
    juce::LookAndFeel::setDefaultLookAndFeel (fontLookup.get());

    // Faces found earlier by name (through fontconfig) must be looked up again.
    juce::Typeface::clearTypefaceCache();
}

EmbeddedFonts::~EmbeddedFonts()
{
    // Someone who made another look-and-feel the default since keeps it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == fontLookup.get())
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());

    fontLookup.reset();
    juce::Typeface::clearTypefaceCache();
}

bool EmbeddedFonts::isMonospacedFamily (const juce::String& typefaceName) const
{
    return typefaceName == juce::Font::getDefaultMonospacedFontName() ||
           (monospacedTypeface != nullptr && typefaceName == monospacedTypeface->getName());
}

juce::Typeface::Ptr EmbeddedFonts::getTypefaceFor (const juce::Font& font) const
{
    // One monospaced face only: a bold monospaced font keeps the same digit widths.
    if (isMonospacedFamily (font.getTypefaceName()))
        return monospacedTypeface;

    return font.isBold() ? boldTypeface : regularTypeface;
}

juce::Font EmbeddedFonts::toEmbedded (const juce::Font& font) const
{
    juce::Font result (getTypefaceFor (font));
    result.setHeight (font.getHeight());
    result.setHorizontalScale (font.getHorizontalScale());
    result.setExtraKerningFactor (font.getExtraKerningFactor());
    result.setUnderline (font.isUnderlined());
    return result;
}
