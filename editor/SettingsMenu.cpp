// The editor's settings menu: MIDI CC maps, theme, size and system scale, processing quality,
// the default state, About and the developer's snapshot.

#include "editor/SettingsMenu.h"

#include <cmath>

#include "content/FileReplacement.h"
#include "editor/BasePluginEditor.h"
#include "editor/SkinWidgets.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "widgets/containers/Panel.h"

// Opens with a space because createSettingsMenu appends it straight to the size text, giving for
// example "125% (larger than this screen)".
const char* const SettingsMenuItem::tooLargeText = " (larger than this screen)";

juce::String SettingsMenuItem::sizeText (const juce::String& skinName, int referenceWidth)
{
    const int value = skinName.getIntValue();

    // getIntValue reads the leading digits and ignores what follows, so only a name that the
    // number turns back into exactly counts: "1475" passes, while "1475 wide" and "01475" stay as
    // they are. The width test also keeps the division below from dividing by zero.
    if (juce::String (value) != skinName || referenceWidth <= 0)
        return skinName;

    // Single precision, to the nearest whole percent, halves to the even neighbour.
    const float percent = (float)value / (float)referenceWidth * 100.0f;
    return juce::String ((int)std::nearbyint (percent)) + "%";
}

juce::String SettingsMenuItem::themeText (const juce::String& theme)
{
    return theme == "." ? juce::String ("Light") : theme;
}

float SettingsMenuItem::systemScaleOf (int id) noexcept
{
    // Id 200 gives 1.0, 203 gives 1.75 and 212 gives 4.0. Quarter steps are exact in a float,
    // which the equality test for the menu's tick relies on.
    return 1.0f + 0.25f * (float)(id - firstSystemScale);
}

//==============================================================================
juce::StringArray BasePluginEditor::getThemes() const
{
    return skinCatalogue.getThemes();
}

juce::StringArray BasePluginEditor::getSkinNames (const juce::String& theme) const
{
    return skinCatalogue.getSkinNames (theme);
}

// Entry i gets the id baseId + i, and the handler subtracts the same base to get the parameter's
// value back, so the items must be in the order of the values. A null parameter adds no submenu.
void BasePluginEditor::addChoiceSubmenu (juce::PopupMenu& parent, EnumParameter* parameter,
                                         const juce::String& name, int baseId)
{
    if (parameter == nullptr)
        return;

    juce::PopupMenu choices;
    const auto& items = parameter->getItems();

    for (int i = 0; i < items.size(); ++i)
        choices.addItem (baseId + i, items[i], true, parameter->getIntValue() == i);

    parent.addSubMenu (name, choices);
}

// Builds the whole menu afresh from the present state. It also fills menuThemeNames and
// menuSizeNames, which handleSettingsMenuResult uses to turn an id back into a name, so the lists
// must stay as they are until the choice has been handled.
juce::PopupMenu BasePluginEditor::createSettingsMenu()
{
    using namespace SettingsMenuItem;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    juce::PopupMenu midi;
    midi.addItem (loadMidiMap, "Load Map");
    midi.addItem (saveMidiMap, "Save Map");
    // The hook's items need ids of their own: an id that matches one of the earlier branches of
    // handleSettingsMenuResult does not reach the hooks.
    if (addMidiMenuItems)
        addMidiMenuItems (midi);
    menu.addSubMenu ("MIDI", midi);

    juce::PopupMenu gui;

    menuThemeNames = getThemes();
    // Keeps the theme ids below firstTheme + maxMenuEntries, the end of the range the handler
    // tests. The second argument is a count that the library cuts to the entries left, so a
    // shorter list loses nothing.
    menuThemeNames.removeRange (maxMenuEntries, menuThemeNames.size());

    if (menuThemeNames.size() >= 2)
    {
        // The skins folder's own theme is the light one, unless a theme folder takes that name.
        const bool lightTaken = menuThemeNames.contains ("Light", true);
        // With a folder named "light", in upper or lower case, the skins folder's own theme is
        // shown as ".", so that the two entries can be told apart.
        juce::PopupMenu themes;
        for (int i = 0; i < menuThemeNames.size(); ++i)
            themes.addItem (firstTheme + i, lightTaken ? menuThemeNames[i] : themeText (menuThemeNames[i]),
                            true, menuThemeNames[i].equalsIgnoreCase (currentSkin.theme));
        gui.addSubMenu ("Theme", themes);
    }

    menuSizeNames = getSkinNames (currentSkin.theme);
    // Natural order compares digits by value, so "885" comes before "1180", which plain text order
    // would reverse.
    std::stable_sort (menuSizeNames.begin(), menuSizeNames.end(),
                      [] (const juce::String& a, const juce::String& b)
                      { return a.compareNatural (b, false) < 0; });
    // Cut only after sorting, so that an overlong list of numeric names loses the largest ones and
    // not arbitrary ones.
    menuSizeNames.removeRange (maxMenuEntries, menuSizeNames.size());

    // A size whose window would not fit the display is shown, greyed, with the reason.
    juce::PopupMenu sizes;
    for (int i = 0; i < menuSizeNames.size(); ++i)
    {
        // The size in use stays selectable even when it does not fit; fitsScreen is not asked
        // about it.
        const bool current = menuSizeNames[i] == currentSkin.name;
        const bool fits = current || fitsScreen ({currentSkin.theme, menuSizeNames[i]});
        sizes.addItem (firstSize + i,
                       sizeText (menuSizeNames[i], getReferenceWidth()) + (fits ? "" : tooLargeText), fits,
                       current);
    }
    gui.addSubMenu ("Size", sizes);

    juce::PopupMenu scales;
    for (int id = firstSystemScale; id <= lastSystemScale; ++id)
    {
        const int percent = 100 + 25 * (id - firstSystemScale);
        // Separators go before 200%, 300% and 400%; the one asked for before 100% is dropped by
        // the library because the menu is still empty.
        if (percent % 100 == 0)
            scales.addSeparator();
        scales.addItem (id, juce::String (percent) + "%", true, systemScaleOf (id) == systemScale);
    }
    gui.addSubMenu ("System Scale", scales);

    if (addGuiMenuItems)
        addGuiMenuItems (gui);
    menu.addSubMenu ("GUI", gui);

    if (plugin.getProcessingQuality() != nullptr)
    {
        juce::PopupMenu quality;
        addChoiceSubmenu (quality, plugin.getRealtimeQuality(), "Real-time", firstRealtimeQuality);
        addChoiceSubmenu (quality, plugin.getOfflineQuality(), "Offline", firstOfflineQuality);
        menu.addSubMenu ("Quality", quality);
    }

    juce::PopupMenu defaults;
    defaults.addItem (restoreFactoryDefault, "Restore factory");
    defaults.addItem (saveCurrentAsDefault, "Save current");
    if (addDefaultStateMenuItems)
        addDefaultStateMenuItems (defaults);
    menu.addSubMenu ("Default State", defaults);

    menu.addSeparator();
    menu.addItem (about, "About");

    if (plugin.isDeveloperMode())
    {
        menu.addSeparator();
        menu.addItem (printScreen, "Print Screen");
    }

    return menu;
}

void BasePluginEditor::showSettingsMenu()
{
    auto menu = createSettingsMenu();

    // The menu's target lives until the result arrives: the library closes a menu whose target
    // goes away.
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (getSettingsWidget());

    auto options = juce::PopupMenu::Options().withParentComponent (this);
    if (menuTarget->getParentComponent() != nullptr)
        options = options.withTargetComponent (menuTarget.get());

    // The editor may be deleted while the menu is open; the safe pointer then turns null and the
    // callback does nothing.
    const juce::Component::SafePointer<BasePluginEditor> self (this);
    menu.showMenuAsync (options,
                        [self] (int id)
                        {
                            if (self == nullptr)
                                return;

                            self->menuTarget.reset();

                            // The library reports 0 when the menu is dismissed without a choice,
                            // so no item may use that id.
                            if (id != 0)
                                self->handleSettingsMenuResult (id);
                        });
}

// Tests the theme, size, scale and quality ranges first, then the single ids, which are negative
// and so fall in none of them. The theme range must end at or before firstSize, or its branch
// would take size ids: maxMenuEntries may therefore not exceed 50. Id 152, for example, means
// entry 2 of menuSizeNames.
void BasePluginEditor::handleSettingsMenuResult (int id)
{
    using namespace SettingsMenuItem;

    if (id >= firstTheme && id < firstTheme + maxMenuEntries)
    {
        // The theme in the size shown, or the nearest size it has that fits the screen.
        if (id - firstTheme < menuThemeNames.size())
        {
            const auto theme = menuThemeNames[id - firstTheme];

            if (const auto key = nearestFittingSkin (theme, currentSkin.name))
                changeSkin (*key);
            else
                showErrorAlert ("Theme", "The theme " + themeText (theme) +
                                             " has no size whose window fits this screen.");
        }
    }
    else if (id >= firstSize && id < firstSize + maxMenuEntries)
    {
        if (id - firstSize < menuSizeNames.size())
            changeSkin (SkinKey (currentSkin.theme, menuSizeNames[id - firstSize]));
    }
    else if (id >= firstSystemScale && id < 300)
    {
        setSystemScale (systemScaleOf (id), false, false);
    }
    else if (id >= firstRealtimeQuality && id < firstOfflineQuality)
    {
        // Id 1002 sets value 2. The parameter is fetched anew and may be null, in which case the
        // choice is dropped.
        if (auto* quality = plugin.getRealtimeQuality())
            quality->setIntValue (id - firstRealtimeQuality, true);
    }
    else if (id >= firstOfflineQuality && id < firstOfflineQuality + 100)
    {
        if (auto* quality = plugin.getOfflineQuality())
            quality->setIntValue (id - firstOfflineQuality, true);
    }
    else if (id == printScreen)
    {
        saveSnapshot();
    }
    else if (id == about)
    {
        if (parameterManager != nullptr)
            parameterManager->setParameterBoolValue (CommonParameterId::about, true);
    }
    else if (id == saveCurrentAsDefault)
    {
        // Destroys an earlier confirmation before the next is made; the reset below alone would
        // create the new one while the old one still existed. This branch only asks and saves
        // nothing itself.
        saveDefaultConfirmation.reset();
        saveDefaultConfirmation.reset (
            Kelvra::AlertWindow::showOkCancel (this, "Save default state",
                                               "Do you want to save current plugin's state as "
                                               "default?\n\nIt'll be used each time plugin is inserted.",
                                               this));
    }
    else if (id == restoreFactoryDefault)
    {
        restoreDefaultConfirmation.reset();
        restoreDefaultConfirmation.reset (
            Kelvra::AlertWindow::showOkCancel (this, "Restore default state ",
                                               "Do you want to restore factory default state?\n\nIt'll be "
                                               "loaded now and used each time plugin is "
                                               "inserted.",
                                               this));
    }
    else
    {
        if (id == loadMidiMap || id == saveMidiMap)
            handleMidiMapFile (id == saveMidiMap);

        // Each hook that is set gets the id, whichever submenu it came from and also after a MIDI
        // map was handled above, so a hook must ignore ids it did not add. The loop takes
        // addresses to avoid copying the function objects.
        for (auto* hook : {&handleDefaultStateMenuItem, &handleGuiMenuItem, &handleMidiMenuItem})
            if (*hook)
                (*hook) (id);
    }
}

//==============================================================================
void BasePluginEditor::chooseFile (const FileRequest& request,
                                   std::function<void (const juce::File&)> onChosen)
{
    // An override replaces the file chooser altogether and takes over the callback, so it decides
    // when and whether onChosen runs.
    if (fileChooserOverride)
    {
        fileChooserOverride (request, std::move (onChosen));
        return;
    }

    // The chooser is kept until its answer arrives; a new request replaces an old one.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, juce::File(), request.pattern, true);

    const auto chooserFlags =
        request.forSaving
            ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                  juce::FileBrowserComponent::warnAboutOverwriting
            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    const juce::Component::SafePointer<BasePluginEditor> self (this);
    fileChooser->launchAsync (chooserFlags,
                              [self, onChosen] (const juce::FileChooser& chooser)
                              {
                                  if (self == nullptr)
                                      return;

                                  // The library's own chooser window is gone by now, and closing a
                                  // window reads the exposures of the windows under it off the X
                                  // connection, where they wait for the next event (a mouse move)
                                  // to be handled: the chooser's picture would stay until then.
                                  if (auto* top = self->getTopLevelComponent())
                                      top->repaint();

                                  // A cancelled chooser yields an empty File, which is passed on
                                  // as it is, so onChosen has to test for it.
                                  onChosen (chooser.getResult());
                              });
}

void BasePluginEditor::handleMidiMapFile (bool save)
{
    // The extension depends on the plug-in's short code and serves both as the chooser's filter
    // and as the ending given to a saved file.
    const auto extension = MidiCcMap::getFileExtension (plugin.getShortCode());
    const FileRequest request{juce::String (save ? "Save" : "Load") + " MIDI CC map", "*" + extension, save};
    const juce::Component::SafePointer<BasePluginEditor> self (this);

    chooseFile (request,
                [self, save, extension] (const juce::File& chosen)
                {
                    // Tested here as well, although chooseFile guards its own callback: an
                    // override receives this function without that guard.
                    if (self == nullptr || chosen == juce::File())
                        return;

                    auto& map = self->plugin.midiCcMap;

                    if (save)
                    {
                        const auto file = chosen.withFileExtension (extension);
                        if (!map.saveFile (file))
                            self->showErrorAlert ("Save MIDI CC map",
                                                  "The MIDI CC map could not be saved to:\n" +
                                                      file.getFullPathName());
                    }
                    else if (!map.loadFile (chosen))
                    {
                        self->showErrorAlert ("Load MIDI CC map", "The file holds no MIDI CC map of " +
                                                                      self->plugin.getProductName() + ":\n" +
                                                                      chosen.getFullPathName());
                    }
                });
}

//==============================================================================
juce::Image BasePluginEditor::createSnapshot()
{
    // Without a root panel the result is an invalid image, on which saveSnapshot stops before
    // asking for a file.
    if (rootPanel == nullptr)
        return {};

    // Draws the panel and its children at one image pixel per unit of the panel's own size, so the
    // display's scale does not change the image's dimensions.
    return rootPanel->createComponentSnapshot (rootPanel->getLocalBounds(), true, 1.0f);
}

void BasePluginEditor::saveSnapshot()
{
    // Taken before the chooser opens, so the picture shows the panel as it was at the choice. The
    // callback holds the image itself and needs no editor.
    const auto image = createSnapshot();

    if (!image.isValid())
        return;

    chooseFile ({"Save snapshot as", "*.png", true},
                [image] (const juce::File& chosen)
                {
                    if (chosen == juce::File())
                        return;

                    juce::MemoryOutputStream png;
                    // Encoded in memory first, so the chosen file is touched only when the
                    // encoding succeeded.
                    if (juce::PNGImageFormat().writeImageToStream (image, png))
                        replaceFileWithData (chosen, png.getData(), png.getDataSize());
                });
}
