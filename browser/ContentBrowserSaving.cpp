// Saving the current sound into the writable source, and importing files dropped onto the
// result list.

#include "browser/ContentBrowser.h"

#include "content/ContentSource.h"
#include "lookandfeel/CharactersInputFilter.h"
#include "plugin/BasePlugin.h"

namespace
{
// Entries are separated by semicolons and need their leading dot, since getFileExtension returns
// the dot too: a file "x.ABC" matches the entry ".abc". Entries are not trimmed, and empty ones
// are skipped, so a file without an extension never matches.
bool hasExtensionIn (const juce::File& file, const juce::String& list)
{
    const auto extension = file.getFileExtension();

    for (const auto& entry : juce::StringArray::fromTokens (list, ";", {}))
        if (entry.isNotEmpty() && extension.equalsIgnoreCase (entry))
            return true;

    return false;
}

// A name proposed for saving may come from a host project: nothing a file name cannot hold.
juce::String safeInitialName (const juce::String& name)
{
    // The filter that guards typing in the save dialog also supplies the forbidden characters
    // here, so a proposed name keeps to the same rule as a typed one.
    const FileNameInputFilter filter;
    const auto forbidden = filter.getForbiddenCharacters();
    juce::String result;

    for (auto c : name)
        if (c >= 0x20 && c != 0x7f && !forbidden.containsChar (c))
            result += juce::String::charToString (c);

    // Trimmed last, because dropping characters can leave spaces at either end. The result may be
    // empty.
    return result.trim();
}
} // namespace

void ContentBrowser::showSaveDialog (const juce::String& name)
{
    if (getTargetSource() == nullptr)
        return;

    // One leading asterisk is dropped from the proposal: "*Bass" is offered as "Bass".
    const auto initial = safeInitialName (name.startsWith ("*") ? name.substring (1) : name);
    // The old dialog is destroyed before the next is made; with the second reset alone, both would
    // exist for a moment.
    saveDialog.reset();
    saveDialog.reset (Kelvra::InputTextWindow::show (
        this, "Save " + resources.contentWord + " " + resources.itemWord, "Enter name:", initial, {},
        "File already exists.", false, std::make_unique<FileNameInputFilter>()));

    // Refused before anything is written, with the reason.
    auto* target = getTargetSource();
    // The check keeps the source pointer found now, so that source has to outlive the dialog.
    saveDialog->setTextCheck ([target] (const juce::String& text)
                              { return target->checkNewItemName (text); });
}

// True when the target source stored the sound. nameToSelect changes only after a success, so a
// failed save leaves its earlier value alone.
bool ContentBrowser::saveItem (const juce::String& name)
{
    auto* target = getTargetSource();

    if (target == nullptr)
        return false;

    if (!target->saveItem (name))
    {
        // a failure is never silent: the user's sound is not stored
        saveFailure.reset();
        saveFailure.reset (Kelvra::AlertWindow::showOk (this, "Save", "Could not save preset."));
        return false;
    }

    nameToSelect = name;
    return true;
}

// Tells the windows apart by comparing pointers with the members that own them. A save can pass
// through here twice: the save dialog closes, an existing name opens the overwrite question, and
// its answer either saves or leads back to the dialog.
void ContentBrowser::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    if (window == nullptr)
        return;

    if (window == saveDialog.get())
    {
        const auto text = saveDialog->getText();
        // The text is read first, then the window leaves its member for a local owner, which
        // deletes it on each way out of this block.
        std::unique_ptr<Kelvra::InputTextWindow> closed (saveDialog.release());
        auto* target = getTargetSource();

        // The target is fetched again since it may have changed while the dialog was open.
        if (buttonId != Kelvra::AlertWindow::okId || target == nullptr)
            return;

        if (target->findItem (text) != nullptr)
        {
            pendingOverwriteName = text;
            // Only the question shows the shortened name; pendingOverwriteName keeps it whole. 64
            // characters stay as they are, while 80 become the first 63 and three dots.
            const auto shown = text.length() <= 64 ? text : text.substring (0, 63) + "...";
            overwriteConfirmation.reset();
            overwriteConfirmation.reset (Kelvra::AlertWindow::showOkCancel (
                this, "Overwrite confirmation",
                "'" + shown + "'  already exists.\nDo you want to overwrite it?"));
        }
        else
        {
            saveItem (text);
        }
    }
    else if (window == overwriteConfirmation.get())
    {
        std::unique_ptr<Kelvra::AlertWindow> closed (overwriteConfirmation.release());

        if (getTargetSource() == nullptr)
            return;

        // Declining does not lose the name: the save dialog opens again with it, ready to be
        // altered.
        if (buttonId == Kelvra::AlertWindow::okId)
            saveItem (pendingOverwriteName);
        else
            showSaveDialog (pendingOverwriteName);
    }
    else if (window == saveFailure.get())
    {
        saveFailure.reset();
    }
    else if (window == loadFailure.get())
    {
        loadFailure.reset();
    }
}

// One usable file among those dragged is enough. The tests match those of filesDropped, so change
// both together, or a drag could be accepted and then do nothing.
bool ContentBrowser::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* target = getTargetSource();

    if (target == nullptr || !target->canImportFiles())
        return false;

    const auto temp = plugin.getTempFolder();

    for (const auto& path : files)
    {
        const juce::File file (path);

        // Files below the plugin's temp folder are passed over; with no such folder the test is
        // off.
        if (temp != juce::File() && file.isAChildOf (temp))
            continue;

        if (hasExtensionIn (file, target->getFileExtension()) || hasExtensionIn (file, extraExtensions))
            return true;
    }

    return false;
}

// Files of the target's own type are imported and counted; those with an extra extension go to
// importExtraFile and stay out of the count. Returns false only when there is no target that can
// import, so a drop with nothing usable still returns true.
bool ContentBrowser::filesDropped (const juce::StringArray& files, int, int)
{
    auto* target = getTargetSource();

    if (target == nullptr || !target->canImportFiles())
        return false;

    // These three outlive the call, as showImportResult and showImportMessage read them later, so
    // each drop starts them afresh.
    importedNames.clear();
    importFailures.clear();
    importAttempts = 0;
    const auto temp = plugin.getTempFolder();

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (temp != juce::File() && file.isAChildOf (temp))
            continue;

        // A type found in both lists goes to the target source, as this test comes first. An empty
        // name from importFile means failure, and whyNot then completes the message.
        if (hasExtensionIn (file, target->getFileExtension()))
        {
            ++importAttempts;
            juce::String whyNot;
            const auto newName = target->importFile (file, &whyNot);

            if (newName.isNotEmpty())
                importedNames.add (newName);
            else
                importFailures.add (file.getFileName() + ": " + whyNot + ".");
        }
        else if (hasExtensionIn (file, extraExtensions))
        {
            importExtraFile (file);
        }
    }

    // Nothing imported: no source announces a change, so the reasons are told now.
    if (importedNames.isEmpty() && !importFailures.isEmpty())
        showImportMessage ("Import failed");

    return true;
}

// Selects the imported items the target still finds. The message counts importedNames, not the
// items found, so the names are cleared only after it is built.
void ContentBrowser::showImportResult()
{
    auto* target = getTargetSource();
    juce::Array<ContentItem*> items;

    for (const auto& name : importedNames)
        if (auto* item = target->findItem (name))
            items.add (item);

    resultsList.selectItems (items, true);
    showImportMessage ("Import completed");
    importedNames.clear();
}

// With 3 attempts, 3 names give "3 item(s) successfully imported." and 2 names give "2 of 3
// item(s) successfully imported.", followed by the reasons.
void ContentBrowser::showImportMessage (const juce::String& title)
{
    const int n = importedNames.size();
    auto text = n == importAttempts ? juce::String (n) + " item(s) successfully imported."
                                    : juce::String (n) + " of " + juce::String (importAttempts) +
                                          " item(s) successfully imported.";

    // every file that gave nothing, and why
    if (!importFailures.isEmpty())
        text << "\n\n" << importFailures.joinIntoString ("\n");

    // Cleared once they are in the text, so that a later message does not repeat them.
    importFailures.clear();
    importMessage.reset();
    importMessage.reset (Kelvra::AlertWindow::showOk (this, title, text));
}

void ContentBrowser::loadCurrentItem()
{
    auto* current = resultsList.getCurrentItem();

    if (current == nullptr)
        return;

    // Loading goes through the live item, not the list's own. Null means it has gone, which
    // becomes the reason shown below; otherwise its source explains the failure.
    auto* live = resultsList.findLiveItem (*current);

    if (live != nullptr && live->load())
        return;

    // A sound the user asked for and did not get is never silent.
    const auto reason =
        live == nullptr ? juce::String ("it is no longer there") : live->source->explainLoadFailure (*live);
    loadFailure.reset();
    loadFailure.reset (Kelvra::AlertWindow::showOk (this, "Load " + resources.itemWord,
                                                    "The " + resources.itemWord + " \"" + current->name +
                                                        "\" could not be loaded: " + reason + "."));
}
