#include "lookandfeel/GlobalGuiTheme.h"

#include "lookandfeel/DefaultLookAndFeel.h"

#include "SkorvathBinaryData.h"

namespace
{
// Slots 16, 18 and 24 repeat slots 3, 4 and 0 of the same palette. Every text colour stands out
// from each ground it is drawn on by a contrast ratio of 4.5 at least: text (0) and the row
// texts (24, 25) on the window, the editors, the list and its rows (9, 12, 23, 26, 27); button
// text (5) on buttons and the window (7, 9); hints and inactive rows (14) on the editors and the
// window; errors (2) on the window; white on the default button (6); the chips' text (19) on
// their ground (17); text on the accent (29 on 4).
constexpr std::array<juce::uint32, GlobalGuiTheme::numColours> lightPalette{
    0xff000000, 0xff7d7d7d, 0xffa00000, 0xff838383, 0xfff25e0d, 0xff871d1d, 0xff5f6e33, 0xffe5e5e5,
    0xff514747, 0xffc9c9c9, 0xff000000, 0xffffffff, 0xffffffff, 0xff747474, 0xff505050, 0xff6e6e6e,
    0xff838383, 0xff727272, 0xfff25e0d, 0xffffffff, 0xffb4b4b4, 0xffe2e2e2, 0xff252525, 0xffe5e5e5,
    0xff000000, 0xff000000, 0xffffffff, 0xfff2af0d, 0xffd3d3d3, 0xff000000};

constexpr std::array<juce::uint32, GlobalGuiTheme::numColours> darkPalette{
    0xffe6e6e6, 0xff878787, 0xffffa0a0, 0xffb7b7b7, 0xfff25e0d, 0xffffcccc, 0xff617035, 0xff333333,
    0xff998c8c, 0xff454545, 0xff000000, 0xffffffff, 0xff383838, 0xff8a8a8a, 0xffb4b4b4, 0xff979797,
    0xffb7b7b7, 0xff4d4d4d, 0xfff25e0d, 0xffdedede, 0xff6f6f6f, 0xff838383, 0xffe9e9e9, 0xff404040,
    0xffe6e6e6, 0xffffffff, 0xff555555, 0xff7f4d07, 0xff5e5e5e, 0xff000000};

std::unique_ptr<juce::Drawable> copyOf (const std::unique_ptr<juce::Drawable>& drawable)
{
    return drawable != nullptr ? drawable->createCopy() : nullptr;
}

void recolour (const std::unique_ptr<juce::Drawable>& drawable, juce::Colour from, juce::Colour to)
{
    if (drawable != nullptr)
        drawable->replaceColour (from, to);
}
} // namespace

GlobalGuiTheme::GlobalGuiTheme()
{
    loadIcons();
    applyLightPalette();
}

GlobalGuiTheme::~GlobalGuiTheme()
{
    listeners.clear();
}

const std::array<juce::uint32, GlobalGuiTheme::numColours>& GlobalGuiTheme::getLightPalette()
{
    return lightPalette;
}

const std::array<juce::uint32, GlobalGuiTheme::numColours>& GlobalGuiTheme::getDarkPalette()
{
    return darkPalette;
}

void GlobalGuiTheme::loadIcons()
{
    pinIcon = DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::pin_svg,
                                                         SkorvathBinaryData::pin_svgSize);
    pinIconThemed = copyOf (pinIcon);
    heartIcon = DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::heart_svg,
                                                           SkorvathBinaryData::heart_svgSize);
    heartIconThemed = copyOf (heartIcon);

    pinIconColour = themedIconColour = juce::Colour (0xff000000);
    recolour (heartIcon, juce::Colour (0xff000000), juce::Colour (0xffff0000));
}

void GlobalGuiTheme::applyLightPalette()
{
    applyPalette (lightPalette);
}

void GlobalGuiTheme::applyDarkPalette()
{
    applyPalette (darkPalette);
}

void GlobalGuiTheme::applyPalette (const std::array<juce::uint32, numColours>& palette)
{
    for (size_t slot = 0; slot < colours.size(); ++slot)
        colours[slot] = juce::Colour (palette[slot]);

    currentIconColour = colours[iconColour];

    recolour (pinIcon, pinIconColour, colours[textColour]);
    pinIconColour = colours[textColour];

    recolour (pinIconThemed, themedIconColour, currentIconColour);
    recolour (heartIconThemed, themedIconColour, currentIconColour);
    themedIconColour = currentIconColour;
}

void GlobalGuiTheme::setTheme (const juce::String& name)
{
    if (name.equalsIgnoreCase (themeName))
        return;

    themeName = name;

    if (name.isEmpty() || name == "." || name.equalsIgnoreCase ("Light"))
        applyLightPalette();
    else if (name.equalsIgnoreCase ("Dark"))
        applyDarkPalette();
    else
        return;

        // The lambda form keeps the walk right when a listener removes itself or another one. GCC
        // mistakes JUCE's registration of that walk for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    listeners.call ([] (Listener& l) { l.guiThemeChanged(); });
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

void GlobalGuiTheme::addListener (Listener* listener)
{
    listeners.add (listener);
}

void GlobalGuiTheme::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
