#pragma once

// The fixture of the interaction tests: a host showing the built editor of one shipped skin on
// this program's display under a window manager that gives the focus to the window clicked,
// the same skin drawn inside this program as the reference for every place and look, and the
// checks both hosts share.

#include <memory>

#include "RealHand.h"

namespace realhand
{
class HandTest : public ::testing::Test
{
protected:
    enum class HostKind
    {
        embeddedVst3,
        jalv
    };

    /** Skips without an isolated shared folder or a display; installs the built skins and the
        factory presets; starts the window manager. */
    void SetUp() override;
    void TearDown() override;

    /** Shows the editor of the skin in the host and waits until it is drawn at its size. */
    void openHost (HostKind kind, const SkinKey& key);
    void closeHost();

    /** The shipped skins whose editor fits a 1920 x 1200 screen, light and dark. */
    static std::vector<SkinKey> skinsThatFit();

    juce::Image screen (juce::Rectangle<int> editorArea);
    juce::Point<int> at (juce::Point<int> editorPoint);
    /** The editor's whole area as it is now, from its top left corner. */
    juce::Rectangle<int> editorArea();

    /** Waits until the area differs from the picture given in more pixels than given, then until
        it is still; whether it changed. */
    bool changes (juce::Rectangle<int> area, const juce::Image& from, int pixels = 10 * sameLook);
    /** Waits until the area shows the same picture over a tenth of a second. */
    void waitUntilStill (juce::Rectangle<int> area);
    /** Waits until the screen shows the control as the reference draws it; the pixels left. */
    int waitForLook (const Control& control, const juce::Image& look);
    /** The pixels of the skin outside the control that differ from the picture given. */
    int differingAround (const Control& control, const juce::Image& before);

    /** The host's text of the parameter ("?" when the host tells none). */
    juce::String text (const juce::String& parameter);
    /** Waits until the host's parameter shows the text; what it shows then. */
    juce::String waitForText (const juce::String& parameter, const juce::String& wanted);
    bool hostTellsParameters();

    Control controlNamed (const juce::String& name) const;
    /** "<host>-<theme>-<size>-<what>", the name of a picture of this host and skin. */
    juce::String snapshotName (const juce::String& what) const;
    /** Saves a picture to look at; one that could not be taken fails where it was asked for. */
    static void snap (const juce::Image& image, const juce::String& name);

    // What both hosts are checked for.

    /** The docked browser's search field and the save dialog's name field, each clicked or
        opened from another application's focus while the host takes the keyboard back to its own
        window, take the keys: the search shows, and the preset is saved under the name typed. */
    void typeIntoTheTextFields();
    /** The docked browser opened by a click on the preset name and closed by Cancel: the editor
        and the host's window grow with it and come back to their sizes. */
    void openAndCloseTheDockedBrowser();
    /** Settings > GUI > Theme > Dark, each submenu reached along its item, chosen by a click:
        the editor turns dark. */
    void chooseDarkThroughTheSubmenus();
    /** Settings > GUI > Size: 200 % does not fit the screen and is not chosen by a click, 125 %
        is. The skin shown must be 100 %. */
    void offerOnlySizesThatFit();

    /** Opens the settings menu and, along GUI, the submenu of GUI's item of the index (0 Theme,
        1 Size); the item and the submenu's window, empty when it did not open. */
    struct OpenedSubmenu
    {
        juce::Rectangle<int> item, window;
        /** When it showed (juce::Time::getMillisecondCounter). */
        juce::uint32 shownAt = 0;
    };
    OpenedSubmenu openGuiSubmenu (const Reference::Menu& menu, int index);
    /** A click on an item of the submenu as a hand gives it: moved there along the submenu's
        parent item, and no sooner than a hand reaches it after the submenu showed (the library
        takes a click within a quarter of a second of a menu's showing for the one that opened
        it, and drops it). */
    bool clickInSubmenu (const OpenedSubmenu& submenu, juce::Rectangle<int> item,
                         const Reference::Menu& menu);

    HostKind kind = HostKind::embeddedVst3;
    SkinKey key;
    hosted::TemporaryHome home;
    std::unique_ptr<Reference> reference;
    juce::Rectangle<int> skinSize;
    juce::ChildProcess windowManager;
    std::unique_ptr<HostDriver> host;
    /** The host's texts of the controls' parameters as the editor opened: the default state's. */
    std::map<juce::String, juce::String> textsAtOpen;
};
} // namespace realhand
