/*
 * Drives the editor's skin loading from the first window to later changes, failures and the
 * questions that follow a change. An Instance installs a set of skins and builds a ProbeEditor,
 * which records every package opened, parameter handled and refresh made. The first window loads
 * its skin synchronously; a later request only marks a pending skin, and the message loop then
 * shows the overlay, starts the load and finally raises an alert. Tests therefore alternate
 * between running the message loop and settling the load, and the order of those calls decides
 * which stage they see. The colour theme is shared outside the editors, so some tests put it back
 * at the end.
 */
#include "EditorTestSupport.h"

#include "content/PackageTestKeys.h"

#include "skin/SkinElements.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "widgets/image/ImgAnim.h"

using namespace EditorTest;

namespace
{
// The product's editor, recording what the framework asks of it.
class ProbeEditor : public SkorvathEditor
{
public:
    using SkorvathEditor::SkorvathEditor;

    // Sees every attempt to open a package, including those that fail, which makes the recorded
    // list the exact order of loads.
    std::unique_ptr<Skin> openSkinPackage (const juce::File& package) override
    {
        // Only the nearest folder is kept: a package of the skins folder itself reads
        // "Skins/1180", one of a theme "Dark/1180".
        opened.add (package.getParentDirectory().getFileName() + "/" + package.getFileNameWithoutExtension());
        // Imitates a load that yields no package at all. It returns before the hook below, so such
        // a load does not use the hook up.
        if (package.getFileNameWithoutExtension() == withoutPackage)
            return nullptr;
        // The member is emptied before the call, so the hook cannot run a second time, even if a
        // further load starts because of what it did.
        if (auto during = std::exchange (duringLoad, nullptr))
            during();
        return SkorvathEditor::openSkinPackage (package);
    }

    void handleParameterChange (Parameter* p) override
    {
        // Recorded only when the editor really passes a change on, so a change dropped earlier
        // leaves no trace here.
        handled.push_back (p->getId());
        SkorvathEditor::handleParameterChange (p);
    }

    void refreshGui (bool visible) override
    {
        ++refreshes;
        SkorvathEditor::refreshGui (visible);
    }

    juce::StringArray opened;
    // File name, without folder or extension, of the package to be treated as unavailable.
    juce::String withoutPackage;
    std::vector<int> handled;
    int refreshes = 0;
    // Run once by the next load, on its thread, while it holds the message thread.
    std::function<void()> duringLoad;
};

// Passed to Instance so that it builds the recording editor. probeOf relies on this.
TestProduct::EditorMaker probe()
{
    return [] (TestProduct& product) { return new ProbeEditor (product); };
}

// Only for an instance made with probe(): with another editor type the cast gives null, which must
// not be dereferenced.
ProbeEditor& probeOf (Instance& instance)
{
    return *dynamic_cast<ProbeEditor*> (&instance.editor());
}

// The shipped skins and, beside them, skins that cannot be applied.
void shippedAndBroken (const juce::File& skins)
{
    copyShippedSkins (skins);
    // Well formed, but its version string marks it as older than the code accepts.
    writeSkin (skins.getChildFile ("Old.kelvraskin"), panelSkin (400, 300, {}, "10020"));
    // A readable package whose document has no panel in it.
    writeSkin (skins.getChildFile ("Empty.kelvraskin"),
               {SkinTest::text ("Main.kelvragui", SkinTest::document (""))});
    // Usable in itself. It fails only in a test that sets withoutPackage to this name.
    writeSkin (skins.getChildFile ("Nothing.kelvraskin"), panelSkin (400, 300));
}

// The mean brightness of an image's pixels, away from a central band (where overlay texts go).
double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    int n = 0;
    // Every fourth pixel in both directions is enough for a mean and keeps the test quick.
    for (int y = 0; y < image.getHeight(); y += 4)
    {
        // Skips the middle quarter of the height. For 560 rows the centre is 280 and the limit 70,
        // so rows 211 to 349 are left out.
        if (std::abs (y - image.getHeight() / 2) < image.getHeight() / 8)
            continue;
        for (int x = 0; x < image.getWidth(); x += 4, ++n)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    }
    // An image without sampled pixels gives 0 instead of a division by zero.
    return sum / juce::jmax (1, n);
}
} // namespace

TEST (SkinLoading, TheFirstWindowLoadsTheInstalledDefaultAtItsSize)
{
    // The probe must be in place from the start, as the load to be counted happens inside open().
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    auto& window = instance.open();

    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180");
    // The full list is compared, so a second load or an attempt at another skin would show.
    EXPECT_EQ (editor.opened, juce::StringArray ("Skins/1180")) << "one synchronous load";
    ASSERT_NE (editor.getRootPanel(), nullptr);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1180, 560));
    EXPECT_EQ (editor.getRootPanel()->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (window.getWrapper().getBounds(), editor.getLocalBounds())
        << "the host's window takes its size";
    EXPECT_FLOAT_EQ (editor.getScaleFactor(), 1.0f);
    // The base size of the default panel at scale 1. The same area grows with larger skins, as the
    // next test checks.
    EXPECT_EQ (editor.getDefaultPanelBounds(), juce::Rectangle<int> (0, 0, 950, 320));
    EXPECT_EQ (editor.getNumEntries(), 0) << "no overlay left";
    EXPECT_TRUE (theme->themeName == ".");
    EXPECT_NE (editor.getSettingsWidget(), nullptr);
    EXPECT_NE (editor.getPresetNameDisplay(), nullptr);
    // Masking first means that both bits must be set while any others are ignored.
    EXPECT_EQ (editor.getPresetNameDisplay()->getActionFlags() & (16 | 32), 16 | 32)
        << "init and reload offered";

    // A second window shows the same editor without loading again.
    instance.close();
    // Closing the window hides the editor but does not destroy it, so its skin is still there for
    // the next window.
    EXPECT_FALSE (editor.isVisible());
    instance.open();
    EXPECT_EQ (editor.opened.size(), 1);
    EXPECT_TRUE (editor.isVisible());

    saveSnapshot (dialogtest::snapshotOf (instance.window->getWrapper()), "first-window-1180");
}

TEST (SkinLoading, AStateReadBeforeTheFirstWindowDecidesTheSkinItLoads)
{
    struct Case
    {
        // A missing attribute and an unknown theme are separate cases, so null is kept apart from
        // any text.
        const char* theme; // null: no attribute
        const char* name;
        const char* loaded;
        int width, height;
        const char* palette;
    };

    // The fallback goes in steps. "Neon/1475" has no such theme, so the same name in the skins
    // folder itself is taken. "Neon/9999" is found in neither place and ends at the default, 1180.
    // A theme made of path steps is treated like any unknown one, and an empty name gives the
    // default even with a valid theme.
    const std::vector<Case> cases{
        {"Dark", "1475", "Dark/1475", 1475, 700, "Dark"},
        {"dark", "1475", "Dark/1475", 1475, 700, "Dark"},
        {"DARK", "2360", "Dark/2360", 2360, 1120, "Dark"},
        {".", "1475", "./1475", 1475, 700, "."},
        {nullptr, "1475", "./1475", 1475, 700, "."},
        {"Neon", "1475", "./1475", 1475, 700, "."},
        {"Neon", "9999", "./1180", 1180, 560, "."},
        {"../../..", "1180", "./1180", 1180, 560, "."},
        {"Dark", "", "./1180", 1180, 560, "."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.theme != nullptr ? c.theme : "(none)") + "/" + c.name);
        Instance instance (copyShippedSkins, probe());
        auto& editor = probeOf (instance);

        // The same shape as the editor's saved state: a Skin child carrying theme and name.
        juce::XmlElement element ("Editor");
        auto* skin = element.createNewChildElement ("Skin");
        if (c.theme != nullptr)
            skin->setAttribute ("theme", c.theme);
        skin->setAttribute ("name", c.name);
        // Has to come before open(): read now, the state only sets which skin the first load
        // takes, so no default is loaded first and then replaced.
        editor.loadStateXml (element);

        instance.open();
        EXPECT_EQ (editor.getCurrentSkin().toString(), juce::String (c.loaded));
        EXPECT_EQ (editor.opened.size(), 1) << "straight to that skin";
        ASSERT_NE (editor.getRootPanel(), nullptr) << "never an empty editor";
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
        EXPECT_EQ (theme->themeName, juce::String (c.palette));
        // The scale is relative to the reference width: 1475 / 1180 = 1.25 and 2360 / 1180 = 2.
        EXPECT_FLOAT_EQ (editor.getScaleFactor(), (float)c.width / 1180.0f);
        if (c.width == 1475)
        {
            // The base panel of 950 by 320 times 1.25 is 1187.5 by 400, and the width is rounded
            // up to 1188.
            EXPECT_EQ (editor.getDefaultPanelBounds(), juce::Rectangle<int> (0, 0, 1188, 400));
        }
    }

    // The palette belongs to a shared object, not to one editor, so it is put back for whatever
    // else still holds it.
    juce::SharedResourcePointer<GlobalGuiTheme>()->setTheme (".");
}

TEST (SkinLoading, LaterRequestsLoadUnderTheOverlayAndAskToKeepTheSize)
{
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();
    int notified = 0;
    // Counts the notifications in place of a real host.
    editor.hostNotifier = [&notified] { ++notified; };
    // Taken before the request, as the undimmed picture to compare the overlay with.
    const auto skinAlone = dialogtest::snapshotOf (editor);

    // The request is recorded as pending at once, but the applied skin changes only after the
    // message loop has run and the load has ended.
    editor.changeSkin ({".", "1475"});
    EXPECT_EQ (editor.getPendingSkin().toString(), "./1475");
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180") << "nothing happens at once";

    // One run brings up the overlay and no more, which leaves a moment to check it before the load
    // begins.
    runMessageLoop();
    ASSERT_TRUE (editor.getSkinLoader().isBusy());
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"LOADING SKIN"});
    EXPECT_FALSE (editor.isLoadingSkin()) << "the thread starts one tick later";
    const auto& overlay = editor.getSkinLoader();
    EXPECT_EQ (overlay.getBounds(), editor.getLocalBounds());
    const auto dimmed = dialogtest::snapshotOf (editor);
    saveSnapshot (dimmed, "loading-skin-overlay");
    // The text band in the middle is left out of both means, so bright overlay lettering cannot
    // hide the dimming.
    EXPECT_LT (meanBrightness (dimmed), 0.5 * meanBrightness (skinAlone))
        << "the skin is dimmed under the overlay";

    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1475");
    EXPECT_EQ (editor.getPreviousSkin().toString(), "./1180");
    EXPECT_EQ (editor.getWidth(), 1475);
    EXPECT_EQ (instance.window->getWrapper().getWidth(), 1475);

    // The question is raised by a message after the load has ended, so settling alone does not
    // show it yet.
    runMessageLoop();
    auto* keep = editor.getSizeChangedAlert();
    ASSERT_NE (keep, nullptr);
    EXPECT_EQ (keep->getTitle(), "GUI size was changed");
    EXPECT_EQ (keep->getMessage(),
               "Do you want to keep this settings?\n\nPrevious size will be restored in 15 seconds.");
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"GUI size was changed"});
    saveSnapshot (dialogtest::snapshotOf (editor), "size-changed-alert-1475");

    // Cancel: the previous size comes back under "RESTORING SKIN", and no second question.
    keep->exitWithResult (Kelvra::AlertWindow::cancelId);
    EXPECT_EQ (editor.getSizeChangedAlert(), nullptr);
    runMessageLoop();
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"RESTORING SKIN"});
    ASSERT_TRUE (instance.settle());
    runMessageLoop();
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180");
    EXPECT_EQ (editor.getWidth(), 1180);
    // The restoring load changes the size as well. Asking again here would trap the user between
    // two questions.
    EXPECT_EQ (editor.getSizeChangedAlert(), nullptr);
    EXPECT_EQ (editor.getNumEntries(), 0);
    // Neither the change, while still unconfirmed, nor taking it back reaches the host.
    EXPECT_EQ (notified, 0);

    // OK keeps the new size and tells the host.
    editor.changeSkin ({".", "2360"});
    ASSERT_TRUE (instance.settle());
    runMessageLoop();
    ASSERT_NE (editor.getSizeChangedAlert(), nullptr);
    editor.getSizeChangedAlert()->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_EQ (notified, 1);
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./2360");
    // The restore is a real load, not a cached panel, so 1180 appears twice.
    EXPECT_EQ (editor.opened, juce::StringArray ({"Skins/1180", "Skins/1475", "Skins/1180", "Skins/2360"}));
}

TEST (SkinLoading, TheSizeQuestionAnswersCancelWhenItsTimeRunsOut)
{
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();

    editor.changeSkin ({"Dark", "1180"});
    ASSERT_TRUE (instance.settle());
    runMessageLoop();
    auto* keep = editor.getSizeChangedAlert();
    ASSERT_NE (keep, nullptr);

    // Each direct call stands for one elapsed second, so the countdown runs out without waiting 15
    // seconds.
    for (int second = 15; second > 0; --second)
        keep->timerCallback();

    runMessageLoop();
    // Running out takes the same path as Cancel, with the same overlay text.
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"RESTORING SKIN"});
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180");
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    // The palette has to return together with the skin, since the tried one was from the Dark
    // theme.
    EXPECT_EQ (theme->themeName, ".");
}

TEST (SkinLoading, AnOkOnItsWayWhenTheSizeQuestionRunsOutKeepsTheChange)
{
    // The press on OK is down, or Return on it is handled, when the last second's tick arrives.
    for (const std::string way : {"press", "return"})
    {
        SCOPED_TRACE (way);
        Instance instance (copyShippedSkins, probe());
        auto& editor = probeOf (instance);
        auto& window = instance.open();
        int notified = 0;
        editor.hostNotifier = [&notified] { ++notified; };

        editor.changeSkin ({"Dark", "1475"});
        ASSERT_TRUE (instance.settle());
        runMessageLoop();
        auto* keep = editor.getSizeChangedAlert();
        ASSERT_NE (keep, nullptr);
        // Stops one tick short: 14 calls take the 15 seconds down to 1, so the next tick is the
        // one that would answer Cancel.
        for (int second = 15; second > 1; --second)
            keep->timerCallback();
        ASSERT_EQ (keep->getRemainingSeconds(), 1);

        // The alert is compared with the editor's current one before it is touched, because it may
        // have been closed by the time this runs.
        const auto lastTick = [keep, &editor]
        {
            // As the library's timer gives it: only while the countdown runs.
            if (editor.getSizeChangedAlert() == keep && keep->isTimerRunning())
                keep->timerCallback();
        };
        if (way == "press")
        {
            // The tick is handed to the press so that it arrives while the button is held, before
            // the release that completes the click.
            Mouse (window).press (*keep->getButton (1), juce::ModifierKeys::leftButtonModifier, 1, lastTick);
        }
        else
        {
            // Return goes to the focused component, so OK must have the focus itself for the key
            // to mean OK.
            ASSERT_TRUE (keep->getButton (1)->hasKeyboardFocus (false));
            // Sent through the window's peer, the way a real key press enters, so that focus and
            // key handling are part of the test.
            window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            lastTick();
        }
        // The loop runs on both sides of settling, so that a restoring load, had one been queued,
        // would have finished before the checks.
        runMessageLoop();
        ASSERT_TRUE (instance.settle());
        runMessageLoop();

        EXPECT_EQ (editor.getSizeChangedAlert(), nullptr);
        EXPECT_EQ (editor.getCurrentSkin().toString(), "Dark/1475");
        // Exactly once: the OK counts, and the expired countdown adds no second answer.
        EXPECT_EQ (notified, 1) << "the host hears of the kept change";
    }
    juce::SharedResourcePointer<GlobalGuiTheme>()->setTheme (".");
}

TEST (SkinLoading, RequestingTheAppliedSkinDoesNothing)
{
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();

    // All three name the applied skin, as an empty theme equals ".". The last repeats the first,
    // so a request made several times is covered too.
    for (const auto& key : {SkinKey (".", "1180"), SkinKey ("", "1180"), SkinKey (".", "1180")})
        editor.changeSkin (key);

    runMessageLoop();
    EXPECT_FALSE (editor.getSkinLoader().isBusy());
    EXPECT_EQ (editor.getNumEntries(), 0);
    EXPECT_EQ (editor.opened.size(), 1);
}

TEST (SkinLoading, LoadsThatFailKeepThePreviousSkinAndSayWhy)
{
    struct Case
    {
        const char* name;
        const char* reason;
    };

    // Three stages of failure: no package is returned, the package's version is refused, and the
    // document has nothing to show.
    const std::vector<Case> cases{
        {"Nothing", "Internal error."},
        {"Old", "Skin is not compatible. Skin is older than current code."},
        {"Empty", "The skin holds no GUI document with a panel to show."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance instance (shippedAndBroken, probe());
        auto& editor = probeOf (instance);
        // Set in every case, but it affects only the one that asks for the skin of that name.
        editor.withoutPackage = "Nothing";
        instance.open();
        // Kept to check identity: the old panel has to stay in place, not be rebuilt after the
        // failure.
        auto* root = editor.getRootPanel();

        editor.changeSkin ({".", c.name});
        ASSERT_TRUE (instance.settle());
        runMessageLoop();

        auto* alert = editor.getErrorAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Skin loading error");
        EXPECT_EQ (alert->getMessage(), juce::String (c.reason) + "\n" +
                                            instance.skinsFolder()
                                                .getChildFile (juce::String (c.name) + ".kelvraskin")
                                                .getFullPathName());
        EXPECT_EQ (fronts (editor), std::vector<juce::String>{"Skin loading error"});
        EXPECT_EQ (editor.getRootPanel(), root) << "the previous skin stays";
        EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180");
        // Otherwise a saved state would name a skin that cannot be loaded.
        EXPECT_EQ (editor.getPendingSkin().toString(), "./1180") << "a failed skin is not the user's choice";
        EXPECT_EQ (editor.getSizeChangedAlert(), nullptr) << "nothing to keep";
        EXPECT_EQ (editor.getWidth(), 1180);

        if (juce::String (c.name) == "Old")
            saveSnapshot (dialogtest::snapshotOf (editor), "skin-loading-error");
    }
}

TEST (SkinLoading, AFirstWindowWhoseSkinFailsShowsTheDefaultWithTheReason)
{
    Instance instance (shippedAndBroken, probe());
    auto& editor = probeOf (instance);

    juce::XmlElement element ("Editor");
    element.createNewChildElement ("Skin")->setAttribute ("name", "Old");
    element.getChildByName ("Skin")->setAttribute ("theme", ".");
    editor.loadStateXml (element);
    ASSERT_EQ (editor.getPendingSkin().toString(), "./Old");

    instance.open();
    // Both attempts happen within open(). With no previous skin to keep, the editor goes on to the
    // default.
    EXPECT_EQ (editor.opened, juce::StringArray ({"Skins/Old", "Skins/1180"}));
    EXPECT_EQ (editor.getCurrentSkin().toString(), "./1180");
    ASSERT_NE (editor.getRootPanel(), nullptr) << "the settings button is always reachable";
    EXPECT_NE (editor.getSettingsWidget(), nullptr);
    ASSERT_NE (editor.getErrorAlert(), nullptr);
    EXPECT_TRUE (editor.getErrorAlert()->isVisible());
    EXPECT_EQ (fronts (editor), std::vector<juce::String>{"Skin loading error"});

    // The state holds the skin that is shown, not the failed one it was given.
    auto state = editor.createStateXml (false);
    EXPECT_EQ (state->getChildByName ("Skin")->getStringAttribute ("name"), "1180");
}

// The default package made unusable in each way a user meets it: the first window shows the
// nearest other installed skin, so the settings button is there, and the alert says why the
// default could not be used, with its file, and what is shown instead.
TEST (SkinLoading, AnUnusableDefaultGivesWayToTheNearestOtherSkinAndSaysWhy)
{
    using Spoil = std::function<void (const juce::File& package)>;
    struct Case
    {
        const char* what;
        // The first acts on the folder before the editor exists, the second once the editor has
        // already listed the packages. Either may be empty.
        Spoil beforeStart, afterStart;
        const char* reason;
    };

    // The file keeps a genuine beginning and loses its second half, unlike one that never was a
    // package.
    const Spoil cutInHalf = [] (const juce::File& package)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (package.loadFileAsData (data));
        data.setSize (data.getSize() / 2);
        ASSERT_TRUE (package.replaceWithData (data.getData(), data.getSize()));
    };
    // A complete package of the right size, so the signing key is the only thing to object to.
    const Spoil signedByAnother = [] (const juce::File& package)
    {
        ASSERT_TRUE (
            PackageWriter::pack (package, panelSkin (1180, 560), juce::RSAKey (otherPrivateKey)).wasOk());
    };
    const Spoil removed = [] (const juce::File& package) { ASSERT_TRUE (package.deleteFile()); };
    const Spoil older = [] (const juce::File& package)
    { writeSkin (package, panelSkin (1180, 560, {}, "10020")); };

    const std::vector<Case> cases{
        {"damaged", cutInHalf, {}, "The skin file is damaged."},
        {"signed with another key", signedByAnother, {}, "The skin file is not signed by Kelvra Group."},
        {"removed after the plug-in started", {}, removed, "The skin file was not found."},
        {"made for older code", older, {}, "Skin is not compatible. Skin is older than current code."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A copy, so that the installer holds its own function and does not refer to the loop's
        // case.
        const auto beforeStart = c.beforeStart;
        Instance instance (
            [beforeStart] (const juce::File& skins)
            {
                copyShippedSkins (skins);
                if (beforeStart)
                    beforeStart (skins.getChildFile ("1180.kelvraskin"));
            },
            probe());
        auto& editor = probeOf (instance);
        const auto package = instance.skinsFolder().getChildFile ("1180.kelvraskin");
        // Deleted after the packages were listed, so the default still names a file that is gone.
        if (c.afterStart)
            c.afterStart (package);
        // Listing does not look into packages, so the spoiled one remains the default. Its fault
        // appears only when it is loaded.
        ASSERT_EQ (editor.getDefaultSkin().toString(), "./1180");

        instance.open();
        // From 1180, the size 1475 is 295 away and 2360 is 1180 away, so 1475 is tried next and no
        // further skin is opened.
        EXPECT_EQ (editor.opened, juce::StringArray ({"Skins/1180", "Skins/1475"}))
            << "the same theme's nearest size next";
        EXPECT_EQ (editor.getCurrentSkin().toString(), "./1475");
        ASSERT_NE (editor.getRootPanel(), nullptr);
        EXPECT_NE (editor.getSettingsWidget(), nullptr) << "the settings button is reachable";
        EXPECT_EQ (editor.getWidth(), 1475);

        auto* alert = editor.getErrorAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->isVisible());
        EXPECT_EQ (alert->getTitle(), "Skin loading error");
        // The path is that of the default that failed, while the last line names its replacement:
        // 1475 / 1180 is 125%, and the skins folder's own theme is called Light.
        EXPECT_EQ (alert->getMessage(), juce::String (c.reason) + "\n" + package.getFullPathName() +
                                            "\n\nShown instead: Light 125%.");
        EXPECT_EQ (fronts (editor), std::vector<juce::String>{"Skin loading error"});

        if (juce::String (c.what) == "damaged")
            saveSnapshot (dialogtest::snapshotOf (editor), "skin-default-damaged");
    }
}

// Without any skin that can be applied (none installed, as with a bundle copied to a machine
// without the shared skins folder, or every package damaged), the window says so itself and
// names the folder where skins are expected, besides the alert.
TEST (SkinLoading, WithoutAnyUsableSkinTheWindowSaysWhereSkinsAreExpected)
{
    struct Case
    {
        const char* what;
        Instance::Installer install;
        const char* title;
        // How many packages are opened in vain; 0 means that there was nothing to try.
        int failures;
    };

    const std::vector<Case> cases{
        {"no skins folder", nullptr, "Skin error", 0},
        {"every package damaged",
         [] (const juce::File& skins)
         {
             copyShippedSkins (skins);
             // The search is recursive, so the packages of the Dark folder are overwritten too and
             // no theme is left to fall back on.
             for (const auto& entry : juce::RangedDirectoryIterator (skins, true, "*.kelvraskin"))
                 ASSERT_TRUE (entry.getFile().replaceWithText ("not a skin"));
         },
         "Skin loading error", 6},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance (c.install, probe());
        auto& editor = probeOf (instance);
        instance.open();

        EXPECT_EQ (editor.getRootPanel(), nullptr);
        // With no panel to give a size, the window keeps this fixed one.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
        auto* alert = editor.getErrorAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), c.title);
        EXPECT_EQ (alert->getMessage().contains ("The skin file is damaged."), c.failures > 0);
        // The reason has to be the first line of the message, hence index 0. The value -1 means
        // that the line is absent.
        EXPECT_EQ (juce::StringArray::fromTokens (alert->getMessage(), "\n", "")
                       .indexOf ("The skin file is damaged."),
                   c.failures > 0 ? 0 : -1);
        EXPECT_EQ (editor.opened.size(), c.failures) << "each installed skin tried once";

        const auto message = editor.createNoSkinMessage().getText();
        EXPECT_TRUE (message.startsWith ("No skin can be shown"));
        // The line breaks on both sides prove that the path stands on a line of its own.
        EXPECT_TRUE (message.contains ("\n" + instance.skinsFolder().getFullPathName() + "\n"));
        EXPECT_TRUE (message.contains (c.failures > 0 ? "None of the 6 skin packages found there can be used."
                                                      : "No skin package was found there."));

        // Behind the alert, and once it is answered: the message is drawn in the window, the
        // folder's line across the middle.
        alert->exitWithResult (Kelvra::AlertWindow::okId);
        // Lets the answered alert disappear, so that the picture shows the window's own text and
        // not the dialog.
        runMessageLoop();
        const auto picture = dialogtest::snapshotOf (editor);
        // A pixel near the corner, away from the text, stands for the background.
        const auto background = picture.getPixelAt (2, 2);
        int inked = 0;
        // Counts pixels that differ clearly from the background in the central 600 by 200 area.
        // The limit of 2000 is under 2% of its 120000 pixels, so it proves that text is there
        // without depending on the font's exact shapes.
        for (int y = 200; y < 400; ++y)
            for (int x = 100; x < 700; ++x)
                inked += std::abs (picture.getPixelAt (x, y).getPerceivedBrightness() -
                                   background.getPerceivedBrightness()) > 0.4f
                             ? 1
                             : 0;
        EXPECT_GT (inked, 2000) << "text in the middle of the window";
        saveSnapshot (picture, juce::String ("skin-none-") + (c.failures > 0 ? "usable" : "installed"));
    }
}

TEST (SkinLoading, QuickRequestsEndWithTheLastOneAndNoOverlay)
{
    struct Case
    {
        const char* what;
        std::function<void (ProbeEditor&, Instance&)> ask;
        const char* final;
        // Includes the first window's load, so each list starts with "Skins/1180".
        juce::StringArray opened;
    };

    // What is opened depends on when the next request comes. Before the message loop runs, a later
    // request replaces the earlier one, so 1475 is never opened, and going back to the applied
    // skin opens nothing. Once the overlay is up, the first load is completed and the last request
    // follows as another load, even if it is for the skin applied at the start.
    const std::vector<Case> cases{
        {"two before the load starts",
         [] (ProbeEditor& e, Instance&)
         {
             e.changeSkin ({".", "1475"});
             e.changeSkin ({"Dark", "1180"});
         },
         "Dark/1180",
         {"Skins/1180", "Dark/1180"}},
        {"one while the first loads",
         [] (ProbeEditor& e, Instance&)
         {
             e.changeSkin ({".", "1475"});
             runMessageLoop();
             ASSERT_TRUE (e.getSkinLoader().isBusy());
             e.changeSkin ({"Dark", "2360"});
         },
         "Dark/2360",
         {"Skins/1180", "Skins/1475", "Dark/2360"}},
        {"back to the applied one while another loads",
         [] (ProbeEditor& e, Instance&)
         {
             e.changeSkin ({".", "1475"});
             runMessageLoop();
             e.changeSkin ({".", "1180"});
         },
         "./1180",
         {"Skins/1180", "Skins/1475", "Skins/1180"}},
        {"withdrawn before it loads",
         [] (ProbeEditor& e, Instance&)
         {
             e.changeSkin ({".", "1475"});
             e.changeSkin ({".", "1180"});
         },
         "./1180",
         {"Skins/1180"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance (copyShippedSkins, probe());
        auto& editor = probeOf (instance);
        instance.open();

        c.ask (editor, instance);
        // One settled load may be followed by another for a newer request, so this repeats until
        // the loader is idle and no update is queued.
        ASSERT_TRUE (runMessageLoopUntil (
            [&]
            {
                instance.settle();
                return !editor.getSkinLoader().isBusy() && !editor.isUpdatePending();
            }));

        EXPECT_EQ (editor.getCurrentSkin().toString(), juce::String (c.final));
        EXPECT_EQ (editor.opened, c.opened);
        EXPECT_FALSE (editor.getSkinLoader().isVisible());
        // Other fronts are allowed, since a changed size may rightly leave its question open.
        for (const auto& front : fronts (editor))
            EXPECT_NE (front, "LOADING SKIN");
    }
}

TEST (SkinLoading, WhileALoadRunsChangesAreDroppedAndCommandsWait)
{
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();
    runMessageLoop();

    // What follows lands while the load runs, as a host's changes delivered between the load's
    // start and its end do. (Watched from the message thread instead, the load could start and
    // end within one run of JUCE's queue.)
    auto* dynamics = instance.parameter ("Dynamics");
    auto* about = instance.manager().getParameterById (CommonParameterId::about);
    // Each flag starts at the value that fails the test, so a hook that never ran cannot pass
    // unnoticed.
    bool loading = false, handledNothing = false, aboutShown = true;
    int refreshesAtLoad = 0;
    // Set only after the first window has loaded, as the next load of any kind would use it up.
    // The hook just stores what it sees, and the checks follow once the load is over.
    editor.duringLoad = [&]
    {
        // Cleared here so that changes handled before the load do not count.
        editor.handled.clear();
        refreshesAtLoad = editor.refreshes;
        dynamics->setValue (0.2f, false);
        about->setBoolValue (true, false);
        // Called directly, as a notification from the host would arrive, with one ordinary
        // parameter and one that acts as a command.
        editor.parameterValueChanged (dynamics);
        editor.parameterValueChanged (about);
        loading = editor.isLoadingSkin();
        handledNothing = editor.handled.empty();
        aboutShown = editor.getAboutWindow() != nullptr;
    };
    editor.changeSkin ({"Dark", "2360"});

    ASSERT_TRUE (instance.settle());
    runMessageLoop();
    EXPECT_EQ (editor.getCurrentSkin().toString(), "Dark/2360");
    EXPECT_NE (editor.getAboutWindow(), nullptr) << "About was asked for during the load";
    EXPECT_TRUE (loading);
    EXPECT_TRUE (handledNothing) << "nothing handled during the load";
    EXPECT_FALSE (aboutShown) << "About waits for the end of the load";
    EXPECT_TRUE (editor.getAboutWindow()->isVisible());
    // The command's parameter is switched off again once it has been carried out, so it can be
    // triggered anew.
    EXPECT_FALSE (instance.manager().getParameterById (CommonParameterId::about)->getBoolValue());
    EXPECT_EQ (std::count (editor.handled.begin(), editor.handled.end(), dynamics->getId()), 0)
        << "the dropped change is not seen later either";

    // Compared with the count taken during the load, so earlier refreshes do not satisfy it.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.refreshes > refreshesAtLoad; }))
        << "the timer refreshes again";
}

TEST (SkinLoading, SystemScaleIsLimitedAndAskedFor)
{
    struct Case
    {
        float asked;
        float applied;
    };

    // The scale is limited to the range from 1 to 4. Values that are not finite give 1, so
    // infinity does not end at the upper limit as 5 does.
    const std::vector<Case> cases{
        {0.5f, 1.0f},
        {5.0f, 4.0f},
        {2.0f, 2.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {1.75f, 1.75f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        Instance instance (copyShippedSkins, probe());
        auto& editor = probeOf (instance);
        instance.open();

        // The last argument marks a scale that comes from a state. The calls further down pass
        // false there and get the question.
        editor.setSystemScale (c.asked, false, true);
        EXPECT_FLOAT_EQ (editor.getSystemScale(), c.applied);
        EXPECT_EQ (editor.getScaleChangedAlert(), nullptr) << "a state asks no question";
        // The window shrinks by the scale, cut to whole pixels: at 1.75 the width 1180 becomes 674
        // and the height 560 becomes 320.
        EXPECT_EQ (instance.window->getWrapper().getWidth(), (int)(1180.0f / c.applied));
        EXPECT_EQ (instance.window->getWrapper().getHeight(), (int)(560.0f / c.applied));
    }

    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();
    // From here on one instance is used throughout, because each step depends on the scale the
    // step before has left.
    editor.setSystemScale (1.25f, false, false);
    auto* first = editor.getScaleChangedAlert();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTitle(), "System scale was changed");
    EXPECT_EQ (first->getMessage(),
               "Do you want to keep this settings?\n\nPrevious scale will be restored in 15 seconds.");
    first->exitWithResult (Kelvra::AlertWindow::okId);

    editor.setSystemScale (1.25f, false, false);
    EXPECT_EQ (editor.getScaleChangedAlert(), nullptr) << "the same scale again asks nothing";

    editor.setSystemScale (3.5f, false, false);
    ASSERT_NE (editor.getScaleChangedAlert(), nullptr);
    editor.getScaleChangedAlert()->exitWithResult (Kelvra::AlertWindow::cancelId);
    // Cancel returns to the last confirmed scale, 1.25, and not to the initial 1.
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 1.25f);
    EXPECT_EQ (editor.getScaleChangedAlert(), nullptr) << "no second question";
}

TEST (SkinLoading, AQuestionClosedByANewLoadNeverAnswersLater)
{
    Instance instance (copyShippedSkins, probe());
    auto& editor = probeOf (instance);
    instance.open();

    // Left unanswered on purpose, so that the question is still open when the skin load begins.
    editor.setSystemScale (2.0f, false, false);
    ASSERT_NE (editor.getScaleChangedAlert(), nullptr);

    editor.changeSkin ({".", "1475"});
    ASSERT_TRUE (instance.settle());
    EXPECT_EQ (editor.getScaleChangedAlert(), nullptr) << "closed with its countdown";
    // Gives a late answer or leftover countdown message time to arrive before the scale is
    // checked.
    runMessageLoopFor (50);
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 2.0f) << "the scale is not taken back behind the user's back";
}

TEST (SkinLoading, HostsAreToldOfKeptChoicesExceptAbletonLive)
{
    struct Case
    {
        int hostType;
        int notified;
    };

    // Live is covered by its oldest and newest listed types and by the generic one, so the
    // exception applies to the family and not to a single version. An unknown host is told like
    // any other.
    const std::vector<Case> cases{
        {juce::PluginHostType::UnknownHost, 1},        {juce::PluginHostType::Reaper, 1},
        {juce::PluginHostType::AbletonLive6, 0},       {juce::PluginHostType::AbletonLive11, 0},
        {juce::PluginHostType::AbletonLiveGeneric, 0}, {juce::PluginHostType::AdobeAudition, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostType);
        Instance instance (copyShippedSkins, probe());
        auto& editor = probeOf (instance);
        instance.open();
        // Replaces the detected host, so the rule can be tested without running inside one.
        editor.setHostType (c.hostType);
        int notified = 0;
        editor.hostNotifier = [&notified] { ++notified; };

        editor.setSystemScale (1.5f, false, false);
        // Confirming the question is what makes the choice a kept one, and only then is the host
        // considered for a notification.
        editor.getScaleChangedAlert()->exitWithResult (Kelvra::AlertWindow::okId);
        EXPECT_EQ (notified, c.notified);
    }
}
