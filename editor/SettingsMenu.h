#pragma once

#include <juce_core/juce_core.h>

/** The item ids of the editor's settings menu. The theme, size and quality items are ranges:
    their first id plus the entry's index. */
namespace SettingsMenuItem
{
enum : int
{
    restoreFactoryDefault = -1,
    saveCurrentAsDefault = -2,
    about = -3,
    printScreen = -4,
    loadMidiMap = -10,
    saveMidiMap = -11,
    firstTheme = 100,
    firstSize = 150,
    firstSystemScale = 200,
    lastSystemScale = 212,
    firstRealtimeQuality = 1000,
    firstOfflineQuality = 1100
};

/** The size item's text: a name that is a whole decimal number as its percentage of the
    reference width ("1475" of 1180 is "125%"); any other name as it is. */
juce::String sizeText (const juce::String& skinName, int referenceWidth);

/** Follows the text of a size item whose window would not fit the display: " (larger than
    this screen)". */
extern const char* const tooLargeText;

/** The theme item's text: the skins folder's own theme (".") is the light one, "Light"; any
    other theme by its folder's name. */
juce::String themeText (const juce::String& theme);

/** The system scale of a scale item: 1 + 0.25 x (id - 200). */
float systemScaleOf (int id) noexcept;
} // namespace SettingsMenuItem
