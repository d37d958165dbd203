/*
 * Checks the editor's settings menu as data: the menu is built, read and answered through item
 * ids, without a popup being clicked. The helpers flatten the juce::PopupMenu from
 * createSettingsMenu() into entries that can be compared and printed. A test then plays a choice
 * by passing an id to handleSettingsMenuResult() and reads the outcome from the editor, the plugin
 * or the alert raised. Skin changes are followed by settle(), which has to succeed before the skin
 * is read. Where the result depends on the screen or on a file dialog, windowRoomOverride and
 * fileChooserOverride give the answer instead.
 */
#include "EditorTestSupport.h"

#include "editor/SettingsMenu.h"
#include "editor/WindowRoom.h"
#include "skin/SkinCatalogue.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "parameters/IntParameter.h"
#include "plugin/MidiCcMap.h"

using namespace EditorTest;

namespace
{
// One entry of a menu model: where it sits, its id, its text and its tick.
struct Entry
{
    juce::String path; // the submenus' names joined by "/"
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;

    // Compares the enabled flag too, so an expected entry written with four values, such as the
    // MIDI ones below, also demands that the item is not greyed.
    bool operator== (const Entry& other) const
    {
        return path == other.path && id == other.id && text == other.text && ticked == other.ticked &&
               enabled == other.enabled;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry;
// otherwise a failed comparison would print raw bytes. A greyed item with id 7 reads: GUI/Size 7
// "200%" greyed.
void PrintTo (const Entry& e, std::ostream* os)
{
    *os << (e.path + " " + juce::String (e.id) + " \"" + e.text + "\"" + (e.ticked ? " ticked" : "") +
            (e.enabled ? "" : " greyed"))
               .toStdString();
}

// The items of a menu and its submenus, depth first; separators and submenu headers left out.
void flatten (const juce::PopupMenu& menu, const juce::String& path, std::vector<Entry>& out)
{
    // The iterator is created without its recursive option and stays on one level; the recursion
    // below is what lets the path be known for each item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        // A submenu's header adds its text to the path and gives no entry itself. At the top level
        // the path is empty and no slash is put in front, so GUI and then Theme become
        // "GUI/Theme".
        if (item.subMenu != nullptr)
            flatten (*item.subMenu, path.isEmpty() ? item.text : path + "/" + item.text, out);
        else
            out.push_back ({path, item.itemID, item.text, item.isTicked, item.isEnabled});
    }
}

// Returns copies, which stay valid after the menu is gone. The path has to match exactly: "GUI"
// would not bring the items of "GUI/Size". An empty path means no filter, so it cannot be used to
// pick just the top-level items.
std::vector<Entry> entriesOf (const juce::PopupMenu& menu, const juce::String& under = {})
{
    std::vector<Entry> all, wanted;
    flatten (menu, {}, all);
    for (const auto& e : all)
        if (under.isEmpty() || e.path == under)
            wanted.push_back (e);
    return wanted;
}

// Gives the first entry with the id, or null if there is none. The pointer leads into the vector
// passed in, so that vector has to outlive it and stay unchanged; do not pass a temporary.
const Entry* findEntry (const std::vector<Entry>& entries, int id)
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// A display of the size given, the editor's window at its top with a title bar of 30 pixels.
WindowRoom displayOf (int width, int height, BasePluginEditor& editor)
{
    WindowRoom room;
    room.display = {0, 0, width, height};
    // The bounds are read at the time of the call. After a skin change the editor has another
    // size, so a WindowRoom kept from before would be out of date.
    room.editor = editor.getLocalBounds().withPosition (0, 30);
    // The same 30 as the editor's y above: the frame's top edge then lies exactly on the display's
    // upper edge.
    room.frame = {30, 0, 0, 0};
    return room;
}
} // namespace

// A size is named by its width, and the text is that width relative to the reference: 1475 / 1180
// = 1.25 gives "125%". A name that is no plain number is shown as it stands.
TEST (SettingsMenu, SizeTextsArePercentagesOfTheReferenceWidth)
{
    struct Case
    {
        const char* name;
        int reference;
        const char* text;
    };

    // The rows at the end are the edges: trailing letters and a leading zero both disqualify a
    // name as a number, and a reference of 0, by which nothing can be divided, returns the name
    // unchanged.
    const std::vector<Case> cases{
        {"1180", 1180, "100%"},   {"1475", 1180, "125%"},   {"2360", 1180, "200%"},
        {"590", 1180, "50%"},     {"1200", 1200, "100%"},   {"Big", 1180, "Big"},
        {"1180a", 1180, "1180a"}, {"01180", 1180, "01180"}, {"1180", 0, "1180"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SettingsMenuItem::sizeText (c.name, c.reference), juce::String (c.text))
            << c.name << " of " << c.reference;
}

TEST (SettingsMenu, TheModelListsMapsThemesSizesScalesQualityDefaultsAndAbout)
{
    using namespace SettingsMenuItem;

    Instance instance;
    auto& editor = instance.editor();
    instance.open();
    ASSERT_TRUE (instance.settle());
    // The ticks expected below rest on this skin: "." is the theme shown as Light and 1180 the
    // size shown as 100%.
    ASSERT_EQ (editor.getCurrentSkin().toString(), "./1180");

    // A snapshot of the whole menu. Later changes of state do not reach it, which is why the tick
    // check at the end builds the menu again.
    const auto entries = entriesOf (editor.createSettingsMenu());

    // The fixed part of the menu, in its order.
    const std::vector<Entry> fixed{
        {"MIDI", loadMidiMap, "Load Map", false},   {"MIDI", saveMidiMap, "Save Map", false},
        {"GUI/Theme", firstTheme, "Light", true},   {"GUI/Theme", firstTheme + 1, "Dark", false},
        {"GUI/Size", firstSize, "100%", true},      {"GUI/Size", firstSize + 1, "125%", false},
        {"GUI/Size", firstSize + 2, "200%", false},
    };
    // More entries follow the fixed ones, so the count is a lower bound; it also keeps the
    // indexing in the loop within range.
    ASSERT_GE (entries.size(), fixed.size());
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_EQ (entries[i], fixed[i]) << "entry " << i;

    // System scale: 100 % to 400 % in steps of 25 %, the current one ticked.
    const auto scales = entriesOf (editor.createSettingsMenu(), "GUI/System Scale");
    // From 100 to 400 in steps of 25 makes 300 / 25 + 1 = 13 entries.
    ASSERT_EQ (scales.size(), 13u);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (scales[(size_t)i].id, firstSystemScale + i);
        EXPECT_EQ (scales[(size_t)i].text, juce::String (100 + 25 * i) + "%");
        EXPECT_EQ (scales[(size_t)i].ticked, i == 0);
        // systemScaleOf() has to undo the numbering of the ids: offset 3 is 1.0 + 3 * 0.25 = 1.75,
        // and the last offset, 12, is 4.0.
        EXPECT_FLOAT_EQ (systemScaleOf (firstSystemScale + i), 1.0f + 0.25f * (float)i);
    }

    // The quality choices, each the parameter's item, the current one ticked.
    for (auto [path, quality, base] :
         {std::tuple{"Quality/Real-time", instance.plugin->getRealtimeQuality(), (int)firstRealtimeQuality},
          std::tuple{"Quality/Offline", instance.plugin->getOfflineQuality(), (int)firstOfflineQuality}})
    {
        ASSERT_NE (quality, nullptr) << path;
        const auto items = entriesOf (editor.createSettingsMenu(), path);
        ASSERT_EQ ((int)items.size(), quality->getItems().size()) << path;
        for (int i = 0; i < (int)items.size(); ++i)
        {
            // The offset from the base id equals the item's index in the parameter, and the tick
            // relies on getIntValue() counting from 0 in the same order. Reordering the menu alone
            // would break both.
            EXPECT_EQ (items[(size_t)i].id, base + i);
            EXPECT_EQ (items[(size_t)i].text, quality->getItems()[i]);
            EXPECT_EQ (items[(size_t)i].ticked, quality->getIntValue() == i);
        }
    }

    const auto* restore = findEntry (entries, restoreFactoryDefault);
    const auto* save = findEntry (entries, saveCurrentAsDefault);
    // The id needs its full name here: the variable being declared is already in scope in its own
    // initialiser and would hide the id of the same name.
    const auto* about = findEntry (entries, SettingsMenuItem::about);
    ASSERT_TRUE (restore != nullptr && save != nullptr && about != nullptr);
    EXPECT_EQ (*restore, (Entry{"Default State", restoreFactoryDefault, "Restore factory", false}));
    EXPECT_EQ (*save, (Entry{"Default State", saveCurrentAsDefault, "Save current", false}));
    EXPECT_EQ (*about, (Entry{"", SettingsMenuItem::about, "About", false}));
    EXPECT_EQ (findEntry (entries, printScreen), nullptr) << "only in developer mode";

    // The ticks follow the state.
    editor.setSystemScale (1.75f, true, false);
    // 1.75 is (1.75 - 1.0) / 0.25 = 3 steps above 100 %, so the tick has to sit on offset 3 and on
    // no other entry.
    const auto ticked = entriesOf (editor.createSettingsMenu(), "GUI/System Scale");
    for (const auto& e : ticked)
        EXPECT_EQ (e.ticked, e.id == firstSystemScale + 3) << e.text;
}

// Offers 61 themes and 61 sizes, more than the menu may list, and checks that both lists are cut
// at the limit without their ids running into the next group.
TEST (SettingsMenu, ThemeAndSizeListsStopAtFiftyEntries)
{
    using namespace SettingsMenuItem;

    // One small skin under many names, so that the menus have something applied to refer to.
    Instance instance (
        [] (const juce::File& skins)
        {
            const auto original = skins.getChildFile ("1180.kelvraskin");
            writeSkin (original, panelSkin (400, 300));
            // Pass i adds one size to the light theme and one theme with a single size: i = 7
            // writes 1007 and Theme7/1180. With the original that makes sizes 1001 to 1060 plus
            // 1180.
            for (int i = 1; i <= 60; ++i)
            {
                for (const auto& path : {juce::String (1000 + i), "Theme" + juce::String (i) + "/1180"})
                {
                    const auto copy = skins.getChildFile (path + SkinCatalogue::packageExtension);
                    // The theme's folder has to exist before the copy, which does not create it.
                    // For the sizes the parent is the skins folder itself.
                    copy.getParentDirectory().createDirectory();
                    // A failed ASSERT_TRUE returns from this lambda, not from the test, so the
                    // failure is recorded but the instance is still set up.
                    ASSERT_TRUE (original.copyFileTo (copy));
                }
            }
        });
    auto& editor = instance.editor();
    instance.open();
    ASSERT_TRUE (instance.settle());
    ASSERT_EQ (editor.getCurrentSkin().toString(), "./1180");

    const auto themes = entriesOf (editor.createSettingsMenu(), "GUI/Theme");
    const auto sizes = entriesOf (editor.createSettingsMenu(), "GUI/Size");
    ASSERT_EQ (themes.size(), (size_t)BasePluginEditor::maxMenuEntries);
    ASSERT_EQ (sizes.size(), (size_t)BasePluginEditor::maxMenuEntries);
    EXPECT_EQ (themes.back().id, firstTheme + 49);
    EXPECT_EQ (sizes.back().id, firstSize + 49);
    // A result is told apart by its id alone, so the groups must not overlap: each first id has to
    // lie at least 50 above the one before. Raising maxMenuEntries means spreading these ids too.
    EXPECT_LT (themes.back().id, firstSize) << "the theme ids never reach the size ids";
    EXPECT_LT (sizes.back().id, firstSystemScale) << "the size ids never reach the scale ids";

    // Natural order, ignoring case: 1001 ... 1050 (1180 and the later ones are past the limit).
    ASSERT_EQ (editor.getMenuSizeNames().size(), 50);
    // The names are in menu order, so entry i belongs to the id firstSize + i; offset 49 is 1001 +
    // 49 = 1050.
    EXPECT_EQ (editor.getMenuSizeNames()[0], "1001");
    EXPECT_EQ (editor.getMenuSizeNames()[49], "1050");

    // The last entry's result is the last name listed.
    editor.handleSettingsMenuResult (firstSize + 49);
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1050");
}

// Plays one choice per row on a fresh instance and checks its effect. Rows for the default state
// stop at the question; the answers are tested in DefaultStateConfirmationsActOnlyOnOk.
TEST (SettingsMenu, EachResultActs)
{
    using namespace SettingsMenuItem;

    struct Case
    {
        const char* what;
        int id;
        // Runs after the choice has settled, on an instance that started from "./1180".
        std::function<void (Instance&)> check;
    };

    // Theme and size ids count from 0 in menu order: firstSize + 1 is the second shipped size,
    // 1475. With three sizes listed, firstSize + 7 has no name behind it and must leave the skin
    // alone.
    const std::vector<Case> cases{
        {"a size", firstSize + 1,
         [] (Instance& i) { EXPECT_EQ (i.editor().getCurrentSkin().toString(), "./1475"); }},
        {"the last size", firstSize + 2,
         [] (Instance& i) { EXPECT_EQ (i.editor().getCurrentSkin().toString(), "./2360"); }},
        {"a theme keeps the size", firstTheme + 1,
         [] (Instance& i) { EXPECT_EQ (i.editor().getCurrentSkin().toString(), "Dark/1180"); }},
        {"a size past the list does nothing", firstSize + 7,
         [] (Instance& i) { EXPECT_EQ (i.editor().getCurrentSkin().toString(), "./1180"); }},
        {"a system scale", firstSystemScale + 4,
         [] (Instance& i)
         {
             // Offset 4 means 1.0 + 4 * 0.25 = 2.0.
             EXPECT_FLOAT_EQ (i.editor().getSystemScale(), 2.0f);
             ASSERT_NE (i.editor().getScaleChangedAlert(), nullptr);
         }},
        {"real-time quality", firstRealtimeQuality + 1,
         [] (Instance& i) { EXPECT_EQ (i.plugin->getRealtimeQuality()->getIntValue(), 1); }},
        {"offline quality", firstOfflineQuality + 1,
         [] (Instance& i) { EXPECT_EQ (i.plugin->getOfflineQuality()->getIntValue(), 1); }},
        {"About", about,
         [] (Instance& i)
         {
             ASSERT_NE (i.editor().getAboutWindow(), nullptr);
             EXPECT_TRUE (i.editor().getAboutWindow()->isVisible());
             // The parameter reads false although the window is open, so it cannot be used to find
             // out whether the window is showing.
             EXPECT_FALSE (i.manager().getParameterById (CommonParameterId::about)->getBoolValue());
         }},
        {"save as default asks first", saveCurrentAsDefault,
         [] (Instance& i)
         {
             auto* ask = i.editor().getSaveDefaultConfirmation();
             ASSERT_NE (ask, nullptr);
             EXPECT_EQ (ask->getTitle(), "Save default state");
             EXPECT_EQ (ask->getMessage(), "Do you want to save current plugin's state as default?\n\n"
                                           "It'll be used each time plugin is inserted.");
             EXPECT_FALSE (i.plugin->getSettingsFile().existsAsFile()) << "nothing saved before OK";
         }},
        {"restore the factory default asks first", restoreFactoryDefault,
         [] (Instance& i)
         {
             auto* ask = i.editor().getRestoreDefaultConfirmation();
             ASSERT_NE (ask, nullptr);
             EXPECT_EQ (ask->getTitle(), "Restore default state ");
             EXPECT_EQ (ask->getMessage(), "Do you want to restore factory default state?\n\n"
                                           "It'll be loaded now and used each time plugin is inserted.");
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each row keeps an open alert, a changed skin or a changed quality
        // from reaching the next row.
        Instance instance;
        instance.open();
        ASSERT_TRUE (instance.settle());
        auto& editor = instance.editor();
        // The returned menu is not needed, but it is built before the id is handed back, as when a
        // user chooses: theme and size ids are positions in the lists of that menu.
        editor.createSettingsMenu();
        ASSERT_EQ (editor.getCurrentSkin().toString(), "./1180");

        editor.handleSettingsMenuResult (c.id);
        ASSERT_TRUE (instance.settle());
        // Lets whatever the choice has posted to the message queue run before the check looks for
        // windows and alerts.
        runMessageLoop();
        c.check (instance);
    }
}

// The sizes whose window would run off the display the editor is on are greyed and say why; the
// size shown stays chosen. The shipped sizes: 1180 x 560, 1475 x 700, 2360 x 1120.
TEST (SettingsMenu, OnlySizesThatFitTheDisplayAreOffered)
{
    using namespace SettingsMenuItem;

    struct Case
    {
        const char* what;
        // A width of 0 stands for no known display and yields an empty WindowRoom.
        int width, height;
        float systemScale;
        std::vector<bool> offered; // 100 %, 125 %, 200 %
    };

    // Width and height both count, the title bar included: on 1500 x 720 the width 1475 fits, but
    // 700 + 30 = 730 is too high. At 200 % system scale the 2360 x 1120 skin takes up half its
    // size, 1180 x 560, and fits 1920 x 1080. On 800 x 600 not even 1180 fits, yet it stays
    // offered because it is shown. Without a known display nothing is greyed.
    const std::vector<Case> cases{
        {"a large display", 3840, 2160, 1.0f, {true, true, true}},
        {"1920 x 1200", 1920, 1200, 1.0f, {true, true, false}},
        {"1920 x 1080 at 200 % system scale", 1920, 1080, 2.0f, {true, true, true}},
        {"1280 x 800", 1280, 800, 1.0f, {true, false, false}},
        {"1475 wide, a title bar too high for 700 lines", 1500, 720, 1.0f, {true, false, false}},
        {"smaller than the skin shown", 800, 600, 1.0f, {true, false, false}},
        {"no display known", 0, 0, 1.0f, {true, true, true}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        auto& editor = instance.editor();
        instance.open();
        ASSERT_TRUE (instance.settle());
        editor.setSystemScale (c.systemScale, true, false);
        // Has to be set before the menu is built, since that is when sizes are greyed. Being a
        // function, it measures the editor anew at each call.
        editor.windowRoomOverride = [&c, &editor]
        { return c.width > 0 ? displayOf (c.width, c.height, editor) : WindowRoom{}; };

        const auto sizes = entriesOf (editor.createSettingsMenu(), "GUI/Size");
        ASSERT_EQ (sizes.size(), 3u);
        const char* const percents[] = {"100%", "125%", "200%"};
        for (size_t i = 0; i < 3; ++i)
        {
            const auto offered = c.offered[i];
            // A size that does not fit keeps its place and its id, so firstSize + 2 is 200% on
            // every display here; only the text and the enabled flag change. The tick stays on the
            // first size, the one shown.
            EXPECT_EQ (sizes[i],
                       (Entry{"GUI/Size", firstSize + (int)i,
                              juce::String (percents[i]) + (offered ? "" : " (larger than this screen)"),
                              i == 0, offered}));
        }
    }
}

// A size or a project's skin too large for the display opens as the nearest size that fits.
TEST (SettingsMenu, ASkinTooLargeForTheDisplayOpensInTheNearestSizeThatFits)
{
    Instance instance;
    auto& editor = instance.editor();
    editor.windowRoomOverride = [&editor] { return displayOf (1920, 1080, editor); };

    // Before the first window only widths can be judged.
    juce::XmlElement element ("Editor");
    // The saved state holds the skin as a Skin child, with the size under "name" and the theme
    // under "theme".
    element.createNewChildElement ("Skin")->setAttribute ("name", "2360");
    element.getChildByName ("Skin")->setAttribute ("theme", "Dark");
    editor.loadStateXml (element);
    // 2360 is wider than 1920, and 1475 is the next size down. The theme asked for is kept, and
    // the choice is made before any window is open.
    EXPECT_EQ (editor.getPendingSkin().toString(), "Dark/1475");

    instance.open();
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "Dark/1475");

    // Moves away from 1475 first. Otherwise the fallback below would end on the skin already shown
    // and could not be told from a request that was ignored.
    editor.changeSkin ({"Dark", "1180"});
    ASSERT_TRUE (instance.settle());
    ASSERT_EQ (editor.getCurrentSkin().toString(), "Dark/1180");
    // Answers the question raised by this change, so that an alert found at the end belongs to the
    // next one.
    if (auto* alert = editor.getSizeChangedAlert())
        alert->exitWithResult (Kelvra::AlertWindow::okId);

    editor.changeSkin ({"Dark", "2360"});
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "Dark/1475") << "the largest that fits";
    EXPECT_NE (editor.getSizeChangedAlert(), nullptr) << "and asked to keep, as any new size";
}

// The light theme is named; a theme without the size shown moves to its nearest size, or says
// why it cannot be shown.
TEST (SettingsMenu, ThemesAreNamedAndTakeTheirNearestSize)
{
    using namespace SettingsMenuItem;

    // "." is the theme name of the skins lying directly in the skins folder; a theme with a folder
    // of its own goes by that folder's name.
    EXPECT_EQ (themeText ("."), "Light");
    EXPECT_EQ (themeText ("Dark"), "Dark");

    // The dark theme without its 100 % size.
    const auto withoutDark1180 = [] (const juce::File& skins)
    {
        // Starts from the shipped skins, so that Dark is left with 1475 and 2360 while the light
        // theme keeps its three sizes.
        copyShippedSkins (skins);
        ASSERT_TRUE (skins.getChildFile ("Dark/1180.kelvraskin").deleteFile());
    };

    struct Case
    {
        const char* what;
        int displayWidth, displayHeight;
        const char* shown;
        // Null where the theme can be shown and no error may appear.
        const char* alert;
    };

    // From 1180 the nearest remaining size is 1475, 295 away against 1180 for 2360. A display 1280
    // wide holds neither of them, so the skin shown stays and the alert names the theme.
    const std::vector<Case> cases{
        {"the nearest size", 3840, 2160, "Dark/1475", nullptr},
        {"none that fits", 1280, 800, "./1180", "The theme Dark has no size whose window fits this screen."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance (withoutDark1180);
        auto& editor = instance.editor();
        instance.open();
        ASSERT_TRUE (instance.settle());
        editor.windowRoomOverride = [&c, &editor]
        { return displayOf (c.displayWidth, c.displayHeight, editor); };

        const auto themes = entriesOf (editor.createSettingsMenu(), "GUI/Theme");
        ASSERT_EQ (themes.size(), 2u);
        EXPECT_EQ (themes[0], (Entry{"GUI/Theme", firstTheme, "Light", true, true}));
        // Dark stays enabled even in the row where none of its sizes fits: the refusal comes when
        // it is chosen, not in the menu.
        EXPECT_EQ (themes[1], (Entry{"GUI/Theme", firstTheme + 1, "Dark", false, true}));

        editor.handleSettingsMenuResult (firstTheme + 1);
        ASSERT_TRUE (instance.settle());
        runMessageLoop();
        EXPECT_EQ (editor.getCurrentSkin().toString(), c.shown);

        if (c.alert != nullptr)
        {
            ASSERT_NE (editor.getErrorAlert(), nullptr);
            EXPECT_EQ (editor.getErrorAlert()->getTitle(), "Theme");
            EXPECT_EQ (editor.getErrorAlert()->getMessage(), c.alert);
        }
        else
        {
            EXPECT_EQ (editor.getErrorAlert(), nullptr);
            EXPECT_NE (editor.getSizeChangedAlert(), nullptr) << "a new size, asked to keep";
        }
    }
}

// Goes through both questions with OK and with Cancel, and checks that Cancel leaves the settings
// file and the sound untouched.
TEST (SettingsMenu, DefaultStateConfirmationsActOnlyOnOk)
{
    using namespace SettingsMenuItem;

    struct Case
    {
        int button;
        bool saved;
    };

    for (const auto& c :
         std::vector<Case>{{Kelvra::AlertWindow::okId, true}, {Kelvra::AlertWindow::cancelId, false}})
    {
        SCOPED_TRACE (c.button);
        Instance instance;
        instance.open();
        ASSERT_TRUE (instance.settle());
        auto& editor = instance.editor();
        auto* dynamics = instance.parameter ("Dynamics");
        // Read before the change below, as the value that a restored factory state has to bring
        // back. It must differ from 0.25, or the last check could not tell the two outcomes apart.
        const auto original = dynamics->getValue();

        // Save a changed sound as the default.
        dynamics->setValue (0.25f, true);
        // With the file gone, its existence afterwards shows whether this answer saved anything.
        instance.plugin->getSettingsFile().deleteFile();
        editor.handleSettingsMenuResult (saveCurrentAsDefault);
        ASSERT_NE (editor.getSaveDefaultConfirmation(), nullptr);
        editor.getSaveDefaultConfirmation()->exitWithResult (c.button);
        // The answer is given by exitWithResult(); the loop has to run before the test expects the
        // question to be gone and its effect to be visible.
        runMessageLoop();
        EXPECT_EQ (editor.getSaveDefaultConfirmation(), nullptr);
        EXPECT_EQ (instance.plugin->getSettingsFile().existsAsFile(), c.saved);
        EXPECT_EQ (editor.getErrorAlert(), nullptr);

        // Restoring the factory default brings the original sound back only on OK.
        editor.handleSettingsMenuResult (restoreFactoryDefault);
        ASSERT_NE (editor.getRestoreDefaultConfirmation(), nullptr);
        editor.getRestoreDefaultConfirmation()->exitWithResult (c.button);
        runMessageLoop();
        EXPECT_EQ (editor.getRestoreDefaultConfirmation(), nullptr);
        // In the OK case the default saved a moment ago was made with 0.25, so getting the
        // original back shows that the factory state was loaded and not the saved one.
        if (c.saved)
            EXPECT_FLOAT_EQ (dynamics->getValue(), original);
        else
            EXPECT_FLOAT_EQ (dynamics->getValue(), 0.25f);
    }
}

// Saves a map, changes the assignments and loads the map again, then tries a cancelled dialog and
// a file of another kind.
TEST (SettingsMenu, MidiMapsRoundTripThroughTheFileDialog)
{
    using namespace SettingsMenuItem;

    Instance instance;
    instance.open();
    ASSERT_TRUE (instance.settle());
    auto& editor = instance.editor();
    auto& map = instance.plugin->midiCcMap;
    auto* dynamics = instance.parameter ("Dynamics");
    ASSERT_NE (dynamics, nullptr);

    std::vector<BasePluginEditor::FileRequest> requests;
    juce::File answer;
    // Stands in for the file dialog: it records the request and answers at once, within
    // handleSettingsMenuResult(), so the results can be checked without running the message loop.
    // An empty answer counts as a cancelled dialog.
    editor.fileChooserOverride = [&] (const BasePluginEditor::FileRequest& r, auto onChosen)
    {
        requests.push_back (r);
        onChosen (answer);
    };

    map.assign (dynamics, 21);
    answer = instance.tree.folder.getChildFile ("maps/mine"); // the extension is added
    answer.getParentDirectory().createDirectory();
    editor.handleSettingsMenuResult (saveMidiMap);
    const auto saved = answer.withFileExtension (".skccmap");
    ASSERT_TRUE (saved.existsAsFile());
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_TRUE (requests[0].forSaving);
    EXPECT_EQ (requests[0].pattern, "*.skccmap");

    // -1 takes the controller away from the parameter. Giving 21 to Preamp then creates a
    // conflict, so loading has to return 21 to Dynamics in both directions of the lookup, by
    // parameter and by controller.
    map.assign (dynamics, -1);
    map.assign (instance.parameter ("Preamp"), 21);
    answer = saved;
    editor.handleSettingsMenuResult (loadMidiMap);
    EXPECT_FALSE (requests.back().forSaving);
    EXPECT_EQ (map.ccOfParameter (dynamics), 21);
    EXPECT_EQ (map.getParameterForController (21), dynamics);
    EXPECT_EQ (editor.getErrorAlert(), nullptr);

    // A cancelled dialog changes nothing; a file that is no map says so and keeps the map.
    answer = juce::File();
    editor.handleSettingsMenuResult (loadMidiMap);
    EXPECT_EQ (map.ccOfParameter (dynamics), 21);

    answer = instance.tree.folder.getChildFile ("maps/other.skccmap");
    // Well-formed XML with a different root element, so the file can be read but is not a map.
    ASSERT_TRUE (answer.replaceWithText ("<Preset/>"));
    editor.handleSettingsMenuResult (loadMidiMap);
    EXPECT_EQ (map.ccOfParameter (dynamics), 21);
    ASSERT_NE (editor.getErrorAlert(), nullptr);
    EXPECT_EQ (editor.getErrorAlert()->getTitle(), "Load MIDI CC map");

    // Pressing OK deletes the alert inside its own click, not when the next one comes.
    const juce::Component::SafePointer<juce::Component> alert (editor.getErrorAlert());
    editor.getErrorAlert()->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (editor.getErrorAlert(), nullptr);
}

// The theme is one for the process: a theme chosen in one editor is taken by every other open
// editor, so none shows a skin of one theme with the browser and dialogs of the other.
TEST (SettingsMenu, AThemeChosenInOneEditorIsTakenByTheOthers)
{
    using namespace SettingsMenuItem;

    Instance first, second;
    first.open();
    second.open();
    ASSERT_TRUE (first.settle());
    ASSERT_TRUE (second.settle());
    ASSERT_EQ (second.editor().getCurrentSkin().toString(), "./1180");

    // Goes to Dark and back, so both directions are checked and the loop ends on the light theme.
    for (const juce::String theme : {"Dark", "."})
    {
        SCOPED_TRACE (theme);
        auto& chooser = first.editor();
        chooser.createSettingsMenu();
        // The id is worked out from the theme's position in the list, compared without regard to
        // case, so the test does not depend on the order of the themes. A missing theme gives -1
        // and stops at the next line.
        const auto index = chooser.getMenuThemeNames().indexOf (theme, true);
        ASSERT_GE (index, 0) << chooser.getMenuThemeNames().joinIntoString (", ");
        chooser.handleSettingsMenuResult (firstTheme + index);
        ASSERT_TRUE (first.settle());
        if (auto* alert = chooser.getSizeChangedAlert())
            alert->exitWithResult (Kelvra::AlertWindow::okId);
        // The second editor is not told anything directly; it gets time to follow only after the
        // first has settled and any question there has been answered.
        ASSERT_TRUE (second.settle());
        EXPECT_EQ (first.editor().getCurrentSkin().toString(), theme + "/1180");
        EXPECT_EQ (second.editor().getCurrentSkin().toString(), theme + "/1180")
            << "the other editor follows";
        EXPECT_EQ (second.editor().getSizeChangedAlert(), nullptr) << "nothing to confirm in the other one";
    }
}
