#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** The embedded typefaces (DejaVu Sans Book and Bold, DejaVu Sans Mono) and the shared fonts made
    from them.

    Held through juce::SharedResourcePointer<EmbeddedFonts>: the typefaces are built from the
    embedded data when the first holder appears and freed with the last one, never kept in static
    objects, so a host that unloads and reloads the plug-in never meets a freed typeface.

    While any holder exists, JUCE's process-wide font lookup (its default look-and-feel) answers
    every family asked for by name with the embedded faces, so that no text of the plug-in depends
    on the fonts the system happens to have. Create and release holders on the message thread (or
    with the message-manager lock held).
*/
class EmbeddedFonts
{
public:
    EmbeddedFonts();
    ~EmbeddedFonts();

    /** The embedded face for a font: the monospaced face for JUCE's default monospaced family (and
        the monospaced face's own), so that digit layouts are the same on every machine; else the
        bold face for a bold font and the regular face otherwise. Every family resolves here,
        including JUCE's default sans-serif and "Tahoma". */
    juce::Typeface::Ptr getTypefaceFor (const juce::Font& font) const;

    /** The font rebuilt on its embedded face, keeping height, horizontal scale, kerning and
        underline. */
    juce::Font toEmbedded (const juce::Font& font) const;

    /** Height of the shared fonts. */
    static constexpr float sharedFontHeight = 14.0f;

    /** True for JUCE's default monospaced family and for the embedded monospaced face's own. */
    bool isMonospacedFamily (const juce::String& typefaceName) const;

    juce::Typeface::Ptr regularTypeface, boldTypeface, monospacedTypeface;

    /** The shared fonts, all of height 14: regular, bold, and the two copies of the regular one
        that serve the default/label font and the text-button font. */
    juce::Font regularFont, boldFont, defaultFont, buttonFont;

private:
    class FontLookup;

    std::unique_ptr<FontLookup> fontLookup;
    juce::WeakReference<juce::LookAndFeel> previousDefault;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedFonts)
};
