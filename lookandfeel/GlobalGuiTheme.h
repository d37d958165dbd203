#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in's one colour theme: a palette of 29 colours in a light or a dark variant, the pin
    and heart icons recoloured with it, and the look-and-feels that follow it.

    Every holder keeps a juce::SharedResourcePointer<GlobalGuiTheme>: the first one creates the
    theme (light palette, empty name), the last one destroys it, so every plug-in instance in a
    host process shares it. Message thread only; the theme has no lock of its own.

    Components read the palette directly by slot (colours[textColour]); the default look-and-feels
    are the listeners that copy slots onto colour ids.
*/
class GlobalGuiTheme
{
public:
    /** Palette slots. Slots 16 to 22 are the tag chip colours of the preset browser. */
    enum Slot
    {
        textColour = 0,
        iconColour = 1,
        errorTextColour = 2,
        separatorColour = 3,
        accentColour = 4,
        buttonTextColour = 5,
        defaultButtonColour = 6,
        buttonColour = 7,
        buttonOutlineColour = 8,
        windowBackgroundColour = 9,
        windowFrameColour = 10,
        windowTitleColour = 11,
        editorBackgroundColour = 12,
        editorOutlineColour = 13,
        hintTextColour = 14,
        scrollbarThumbColour = 15,
        separatorColour2 = 16,
        paletteSlot17 = 17,
        accentColour2 = 18,
        paletteSlot19 = 19,
        paletteSlot20 = 20,
        paletteSlot21 = 21,
        paletteSlot22 = 22,
        listAreaColour = 23,
        rowTextColour = 24,
        selectedHoverTextColour = 25,
        rowHoverColour = 26,
        selectedRowColour = 27,
        listGridLineColour = 28,
        /** Text on the accent colour: buttons that are on, the menu item under the pointer. */
        accentTextColour = 29,
        numColours = 30
    };

    /** Told after a palette was applied by setTheme. Message thread. A listener must remove
        itself before it is destroyed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void guiThemeChanged() = 0;
    };

    /** Built by the first juce::SharedResourcePointer holder: light palette, empty name. */
    GlobalGuiTheme();
    ~GlobalGuiTheme();

    /** Chooses the palette by name: "", "." or "Light" (any letter case) the light one, "Dark"
        the dark one; listeners are told once, after the palette was applied. A name equal to the
        stored one ignoring case does nothing; any other name is stored but changes nothing. */
    void setTheme (const juce::String& name);

    /** Adds a listener once; removing an absent one does nothing. Listeners are told from the
        last added to the first and may remove themselves (or others) while being told. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The palette, indexed by Slot. */
    std::array<juce::Colour, numColours> colours{};

    /** The palette's iconColour after the last palette change. */
    juce::Colour currentIconColour;

    /** The pin in the text colour (a toggle's image while on) and a copy in the icon colour. */
    std::unique_ptr<juce::Drawable> pinIcon, pinIconThemed;
    /** The heart in red (a toggle's image while on) and a copy in the icon colour. */
    std::unique_ptr<juce::Drawable> heartIcon, heartIconThemed;

    /** The colours the icons carry now: recolouring replaces these. */
    juce::Colour pinIconColour, themedIconColour;

    /** The name last given to setTheme; empty at construction. */
    juce::String themeName;

    /** The two palettes, indexed by Slot. */
    static const std::array<juce::uint32, numColours>& getLightPalette();
    static const std::array<juce::uint32, numColours>& getDarkPalette();

private:
    void loadIcons();
    void applyLightPalette();
    void applyDarkPalette();
    void applyPalette (const std::array<juce::uint32, numColours>& palette);

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalGuiTheme)
};
