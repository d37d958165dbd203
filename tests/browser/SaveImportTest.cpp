// Saving, importing and dragging presets through the browser.

#include "browser/BrowserFixture.h"

using namespace browsertest;

namespace
{
// Works a browser's list, dialogs and alerts as a user would, then checks the messages shown, the
// items selected and the files left in the user folder. The tests build a fresh BrowserFixture,
// start a save, a drop or a load, and answer the dialogs that follow with exitWithResult. Dialogs
// are asked for from the browser again after each answer, as one answer may open the next. Where a
// result arrives later, the message loop has to run before it is checked.
juce::StringArray selectedNames (ResultsList& list)
{
    juce::StringArray names;
    for (const auto& item : list.getSelection())
        names.add (item.name);
    return names;
}

// Saves through the dialog as a user would: the typed text, then OK.
void typeAndConfirm (BrowserFixture& f, const juce::String& text)
{
    // showSaveDialog has to come first. A failed ASSERT leaves only this helper, so the calling
    // test still goes on to its own checks.
    auto* dialog = f.browser->getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor().setText (text, true);
    dialog->exitWithResult (Kelvra::AlertWindow::okId);
}
} // namespace

TEST (SaveDialog, TitleAndInitialText)
{
    struct Case
    {
        const char* current;
        const char* initial;
    };
    // Characters that a file name may not hold are dropped, not replaced: "../evil" loses its
    // slash and keeps both dots, and the tab leaves "Tabhere" without a gap. A leading "*" goes
    // the same way, and blanks at both ends are trimmed.
    const Case cases[] = {
        {"*Bright Lead", "Bright Lead"},         {"Bright Lead", "Bright Lead"}, {"../evil", "..evil"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"}, {"Tab\there", "Tabhere"},       {"  spaced  ", "spaced"},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (1, 0);
        f.browser->showSaveDialog (c.current);
        auto* dialog = f.browser->getSaveDialog();
        ASSERT_NE (dialog, nullptr) << c.current;
        EXPECT_EQ (dialog->getTitle(), "Save main preset");
        EXPECT_EQ (dialog->getMessage(), "Enter name:");
        EXPECT_EQ (dialog->getTextEditor().getText(), c.initial) << c.current;
    }
}

TEST (SaveDialog, SavesAndSelectsTheNewItem)
{
    BrowserFixture f (2, 0);
    f.browser->showSaveDialog ("*Warm Pad");
    typeAndConfirm (f, "Warm Pad");
    // The file is there as soon as the dialog is confirmed, before any message loop has run; the
    // list follows later.
    EXPECT_TRUE (f.userFolder().getChildFile ("Warm Pad.skprs2").existsAsFile());

    // The new item becomes the current one only through the message loop. The ASSERT after it
    // keeps a wait that ended without an item from becoming a null dereference.
    runMessageLoopUntil ([&] { return f.list().getCurrentItem() != nullptr; });
    ASSERT_NE (f.list().getCurrentItem(), nullptr);
    EXPECT_EQ (f.list().getCurrentItem()->name, "Warm Pad");
    EXPECT_EQ (selectedNames (f.list()), juce::StringArray ("Warm Pad"));
}

TEST (SaveDialog, OverwriteAsksFirstAndShortensLongNames)
{
    struct Case
    {
        int length;
        bool shortened;
    };
    // 64 characters is the longest name shown whole. One of 65 is cut to its first 63 plus "...",
    // so both sides of the limit are covered.
    const Case cases[] = {{10, false}, {64, false}, {65, true}, {120, true}};

    for (const auto& c : cases)
    {
        BrowserFixture f (0, 0);
        const auto name = juce::String::repeatedString ("n", c.length);
        writePreset (f.userFolder().getChildFile (name + ".skprs2"), "Dark");
        // The file was written without the source's knowledge, so the source has to read its
        // folder before it can find the name taken.
        f.user()->refresh (true);

        f.browser->showSaveDialog ("x");
        // The file's name is in small letters and the typed one in capitals, so the question comes
        // only if names are matched ignoring case. The message then shows the typed form.
        typeAndConfirm (f, name.toUpperCase());
        auto* confirmation = f.browser->getOverwriteConfirmation();
        ASSERT_NE (confirmation, nullptr) << c.length;
        EXPECT_EQ (confirmation->getTitle(), "Overwrite confirmation");
        const auto shown = c.shortened ? name.toUpperCase().substring (0, 63) + "..." : name.toUpperCase();
        // The two blanks after the closing quote are part of the expected text.
        EXPECT_EQ (confirmation->getMessage(),
                   "'" + shown + "'  already exists.\nDo you want to overwrite it?")
            << c.length;
    }
}

TEST (SaveDialog, CancelInTheConfirmationAsksForTheNameAgain)
{
    BrowserFixture f (1, 0);
    f.browser->showSaveDialog ("x");
    // "user 0" differs from the existing "User 0" in case alone, which is enough to bring up the
    // confirmation.
    typeAndConfirm (f, "user 0");
    ASSERT_NE (f.browser->getOverwriteConfirmation(), nullptr);
    f.browser->getOverwriteConfirmation()->exitWithResult (Kelvra::AlertWindow::cancelId);

    // Cancelling does not end the save: a save dialog is open again, holding the name as typed,
    // and the existing file is still there.
    auto* dialog = f.browser->getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitle(), "Save main preset");
    EXPECT_EQ (dialog->getTextEditor().getText(), "user 0");
    EXPECT_TRUE (f.userFolder().getChildFile ("User 0.skprs2").existsAsFile());
}

TEST (SaveDialog, ANameTooLongForAFileIsRefusedBeforeWriting)
{
    BrowserFixture f (0, 0);
    // The extension ".skprs2" adds 7 characters, so 254 make a file name of 261. That is 6 over
    // the limit of 255, the number the hint gives.
    f.browser->showSaveDialog (juce::String::repeatedString ("x", 254));
    auto* dialog = f.browser->getSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->isInputValid()) << "a name from a host project, already too long";
    EXPECT_TRUE (dialog->getHintLine().isVisible());
    EXPECT_EQ (dialog->getHintLine().getText(), "The name is 6 characters too long.");

    // 248 characters and the 7 of the extension make exactly 255, the longest name accepted.
    dialog->getTextEditor().setText (juce::String::repeatedString ("x", 248), true);
    // Lets the text change reach the dialog, so that the validity and the hint read next belong to
    // the new text.
    runMessageLoop();
    EXPECT_TRUE (dialog->isInputValid());
    EXPECT_FALSE (dialog->getHintLine().isVisible());
    dialog->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_TRUE (
        f.userFolder().getChildFile (juce::String::repeatedString ("x", 248) + ".skprs2").existsAsFile());
    EXPECT_EQ (f.browser->getSaveFailure(), nullptr);
}

TEST (SaveDialog, AnOverwriteDifferingInCaseKeepsOneFileInTheTypedCase)
{
    BrowserFixture f (0, 0);
    writePreset (f.userFolder().getChildFile ("Bright Lead.skprs2"), "Dark", "1");
    f.user()->refresh (true);
    f.plugin->parameterManager->setParameterValueFromText (0, "0.75");

    f.browser->showSaveDialog ("x");
    typeAndConfirm (f, "bright lead");
    ASSERT_NE (f.browser->getOverwriteConfirmation(), nullptr);
    f.browser->getOverwriteConfirmation()->exitWithResult (Kelvra::AlertWindow::okId);

    // Where file names differ by case, a plain write would leave two files; where they do not, it
    // could leave the old spelling. Comparing the whole folder listing rules out both.
    EXPECT_EQ (fileNamesIn (f.userFolder()), juce::StringArray ("bright lead.skprs2"));
    f.user()->refresh (true);
    // Read again from the folder, so the name comes from the file and not from what the save left
    // in memory.
    EXPECT_EQ (f.user()->getItemNames(), juce::StringArray ("bright lead"));
    EXPECT_EQ (f.browser->getSaveFailure(), nullptr);
}

TEST (SaveDialog, ARefusedNameWritesNothingAndSaysSo)
{
    // The escape in the last name ends before the "n", so it is the single control character 1
    // followed by "name".
    for (auto name : {"../evil", "..", ".", "sub/evil", "bad\x01name"})
    {
        BrowserFixture f (1, 0);
        // Counting everything below the parent folder, before and after, also shows a file that
        // "../" would put beside the user folder, or a stray one left inside it.
        const auto outside = f.userFolder().getParentDirectory();
        const auto before = outside.findChildFiles (juce::File::findFilesAndDirectories, true).size();

        f.browser->showSaveDialog ("x");
        // The text is typed after the dialog has opened, so it does not get the clean-up that the
        // initial name gets, and the slashes and dots arrive at the save as they are.
        typeAndConfirm (f, name);

        auto* failure = f.browser->getSaveFailure();
        ASSERT_NE (failure, nullptr) << name;
        EXPECT_EQ (failure->getMessage(), "Could not save preset.");
        EXPECT_EQ (outside.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before) << name;
        EXPECT_FALSE (outside.getChildFile ("evil.skprs2").exists());
        failure->exitWithResult (Kelvra::AlertWindow::okId);
        // Closing the alert has to clear it in the browser as well, or the pointer would still
        // tell of a failure.
        EXPECT_EQ (f.browser->getSaveFailure(), nullptr);
    }
}

TEST (Import, CountsAndSelectsTheImportedItems)
{
    BrowserFixture f (0, 0);
    TempFolder drop;
    for (auto name : {"Alpha", "Beta"})
        writePreset (drop.folder.getChildFile (juce::String (name) + ".skprs2"), "Dark");
    const auto broken = drop.folder.getChildFile ("Broken.skprs2");
    broken.replaceWithText ("not a preset at all");
    drop.folder.getChildFile ("Loop.wav").replaceWithText ("RIFF");

    juce::StringArray files;
    for (auto name : {"Alpha.skprs2", "Broken.skprs2", "Loop.wav", "Beta.skprs2"})
        files.add (drop.folder.getChildFile (name).getFullPathName());

    // The drag is welcome though it also holds a .wav file and a damaged preset; what is in the
    // files is judged at the drop.
    EXPECT_TRUE (f.list().isInterestedInFileDrag (files));
    f.list().filesDropped (files, 10, 10);
    runMessageLoopUntil ([&] { return f.browser->getImportMessage() != nullptr; });

    auto* message = f.browser->getImportMessage();
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getTitle(), "Import completed");
    // Four files are dropped but three are counted: "Loop.wav" is passed over without a word. Of
    // the three, "Broken.skprs2" fails, which leaves 2.
    EXPECT_EQ (message->getMessage(), "2 of 3 item(s) successfully imported.\n\n"
                                      "Broken.skprs2: it is not a preset file, or it is damaged.")
        << "and which file gave nothing, and why";
    EXPECT_EQ (selectedNames (f.list()), juce::StringArray ({"Alpha", "Beta"}));
    EXPECT_FALSE (f.userFolder().getChildFile ("Loop.wav").exists());
}

TEST (Import, ADropThatImportsNothingSaysWhichFilesAndWhy)
{
    BrowserFixture f (0, 0);
    TempFolder drop;
    const auto broken = drop.folder.getChildFile ("Broken.skprs2");
    broken.replaceWithText ("not a preset at all");
    // A name that a file takes, but not a preset: "|" is no character of one.
    const auto unnamed = drop.folder.getChildFile ("Back|up.skprs2");
    {
        const auto text = broken.getSiblingFile ("Good.skprs2");
        // A good preset is written under an ordinary name and its text copied to the odd one, so
        // the name is the only reason left for refusing it.
        writePreset (text, "Dark");
        juce::FileOutputStream out (unnamed);
        // On a file system that does not allow "|" in a name, the test stops here.
        ASSERT_TRUE (out.openedOk());
        out << text.loadFileAsString();
        // Gone before the drop. The end of this block also closes the output stream, so the import
        // finds the whole text on disk.
        text.deleteFile();
    }

    f.list().filesDropped ({broken.getFullPathName(), unnamed.getFullPathName()}, 0, 0);
    runMessageLoop();

    auto* message = f.browser->getImportMessage();
    ASSERT_NE (message, nullptr) << "no longer silent";
    EXPECT_EQ (message->getTitle(), "Import failed");
    EXPECT_EQ (message->getMessage(), "0 of 2 item(s) successfully imported.\n\n"
                                      "Broken.skprs2: it is not a preset file, or it is damaged.\n" +
                                          unnamed.getFileName() + ": its name cannot be a preset's name.");
    EXPECT_TRUE (fileNamesIn (f.userFolder()).isEmpty());
}

TEST (Loading, APresetThatFailsToLoadSaysWhichFileAndWhy)
{
    BrowserFixture f (2, 0);
    const auto broken = f.userFolder().getChildFile ("User 0.skprs2");
    // The fixture has already listed the item, so the damage is met when the preset is loaded, not
    // when the folder is read.
    ASSERT_TRUE (broken.replaceWithText ("<Preset"));
    const auto gone = f.userFolder().getChildFile ("User 1.skprs2");

    struct Case
    {
        int index;
        // Run at the case's own turn, so "User 1" still has its file while the first case is
        // checked.
        std::function<void()> before;
        juce::String message;
    };
    const Case cases[] = {
        {0, [] {},
         "The preset \"User 0\" could not be loaded: its file is not a preset, or it is damaged: " +
             broken.getFullPathName() + "."},
        {1, [&] { gone.deleteFile(); },
         "The preset \"User 1\" could not be loaded: its file is missing: " + gone.getFullPathName() + "."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        c.before();
        // Taken before the selection, to show that a failed load leaves the current preset's name
        // as it was.
        const auto before = f.plugin->getCurrentPresetName (0);
        f.list().selectItem (&f.shown (c.index), true, true);

        auto* alert = f.browser->getLoadFailure();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Load preset");
        EXPECT_EQ (alert->getMessage(), c.message);
        EXPECT_EQ (f.plugin->getCurrentPresetName (0), before) << "nothing was applied";
        saveSnapshot (f.editor.createComponentSnapshot (f.editor.getLocalBounds()),
                      "load-failure-" + juce::String (c.index));
        // The alert is closed before the next case, so that the next one found belongs to the next
        // load.
        alert->exitWithResult (Kelvra::AlertWindow::okId);
        EXPECT_EQ (f.browser->getLoadFailure(), nullptr);
    }
}

TEST (Import, AllImportedAndNamesUniqueIgnoringCase)
{
    BrowserFixture f (0, 0);
    writePreset (f.userFolder().getChildFile ("Bright Lead.skprs2"), "Dark");
    f.user()->refresh (true);
    // The source and the browser are both brought up to date, so that "Bright Lead" is known as
    // taken before the drop.
    f.browser->refresh();

    TempFolder drop;
    const auto file = drop.folder.getChildFile ("bright lead.skprs2");
    writePreset (file, "Dark");
    f.list().filesDropped ({file.getFullPathName()}, 0, 0);
    runMessageLoopUntil ([&] { return f.browser->getImportMessage() != nullptr; });

    ASSERT_NE (f.browser->getImportMessage(), nullptr);
    // When nothing fails, the message gives one number and no "of". The name clash counts as a
    // success, since the file is imported under a new name.
    EXPECT_EQ (f.browser->getImportMessage()->getMessage(), "1 item(s) successfully imported.");
    // "bright lead" meets "Bright Lead" ignoring case, so it gets " (1)" added and keeps its own
    // spelling.
    EXPECT_TRUE (f.userFolder().getChildFile ("bright lead (1).skprs2").existsAsFile());
    EXPECT_TRUE (f.userFolder().getChildFile ("Bright Lead.skprs2").existsAsFile()) << "the old one stays";
    EXPECT_EQ (selectedNames (f.list()), juce::StringArray ("bright lead (1)"));
}

TEST (Import, WhatIsRefused)
{
    BrowserFixture f (1, 0);
    TempFolder drop;
    const auto folder = drop.folder.getChildFile ("Folder.skprs2");
    folder.createDirectory();
    const auto bare = drop.folder.getChildFile ("NoExtension");
    bare.replaceWithText ("x");
    const auto upper = drop.folder.getChildFile ("LOUD.SKPRS2");
    writePreset (upper, "Dark");

    struct Case
    {
        const char* label;
        juce::StringArray files;
        bool interested;
    };
    // The extension decides, in any case of letters. "a.wav" is never written, so that row gives a
    // path without a file behind it.
    const Case cases[] = {
        {"a file without an extension", {bare.getFullPathName()}, false},
        {"another extension", {drop.folder.getChildFile ("a.wav").getFullPathName()}, false},
        {"extension in capitals", {upper.getFullPathName()}, true},
        {"nothing", {}, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (f.list().isInterestedInFileDrag (c.files), c.interested) << c.label;

    // what was just dragged out lies in the temporary folder and is not taken back
    f.select (0);
    const juce::DragAndDropTarget::SourceDetails details (123, &f.list(), {});
    juce::StringArray exported;
    bool canMove = true;
    // Fills in the paths that a drag from the list to outside the window would hand over; the drop
    // below gives the same paths back.
    ASSERT_TRUE (f.list().shouldDropFilesWhenDraggedExternally (details, exported, canMove));
    EXPECT_FALSE (f.list().isInterestedInFileDrag (exported));
    // The drop is answered as handled although it imports nothing. No message follows, and the
    // user folder gains no second "User 0".
    EXPECT_TRUE (f.browser->filesDropped (exported, 0, 0));
    runMessageLoop();
    EXPECT_EQ (f.browser->getImportMessage(), nullptr);
    EXPECT_EQ (f.user()->getItemNames(), juce::StringArray ("User 0"));
}

TEST (Import, NoWritableSourceRefusesDropsAndSaves)
{
    BrowserFixture f (0, 2);
    auto& sources = f.browser->getSourcesManager();
    // Saves and imports go to this source, so with none set the drag, the drop and the save dialog
    // are each refused. Here the drop answers false, unlike one of files just dragged out.
    sources.targetSource = nullptr;
    TempFolder drop;
    const auto file = drop.folder.getChildFile ("A.skprs2");
    writePreset (file, "Dark");

    EXPECT_FALSE (f.list().isInterestedInFileDrag ({file.getFullPathName()}));
    EXPECT_FALSE (f.browser->filesDropped ({file.getFullPathName()}, 0, 0));
    f.browser->showSaveDialog ("A");
    EXPECT_EQ (f.browser->getSaveDialog(), nullptr);
}

TEST (SaveDialog, ASaveThenARepaintBeforeTheRefresh)
{
    // The save replaces the source's items at the next refresh; the list paints in between.
    BrowserFixture f (3, 0);
    // Selects all three items, so the list holds a selection of items that the refresh below
    // replaces.
    f.list().selectAll();
    f.browser->showSaveDialog ("User 1");
    typeAndConfirm (f, "User 1");
    ASSERT_NE (f.browser->getOverwriteConfirmation(), nullptr);
    f.browser->getOverwriteConfirmation()->exitWithResult (Kelvra::AlertWindow::okId);
    f.user()->refresh (true); // every item object is new now
    // Paints and moves the selection before the message loop has told the list of the new items.
    // Anything the list still kept by pointer to the old ones would be used here.
    f.list().createComponentSnapshot (f.list().getLocalBounds());
    f.list().moveSelection (true, 1, false);
    runMessageLoop();
    // Once the messages have run, the saved item is the current one, whatever the move before them
    // selected.
    EXPECT_EQ (f.list().getCurrentItem()->name, "User 1");
}
