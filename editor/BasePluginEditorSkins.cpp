// The editor's skins: the catalogue, the requests, the loads and their application, and the
// size and scale confirmations.

#include "editor/BasePluginEditor.h"

#include <cmath>

#include "browser/ContentBrowser.h"
#include "editor/SkinWidgets.h"
#include "skin/PackageSkin.h"
#include "plugin/BasePlugin.h"
#include "widgets/containers/Panel.h"

juce::File BasePluginEditor::getSkinsFolder() const
{
    return plugin.getFolderByAlias ("AppData").getChildFile ("Skins");
}

void BasePluginEditor::scanSkins()
{
    skinCatalogue.scan (getSkinsFolder());

    for (const auto& candidate : {SkinKey (getDefaultTheme(), juce::String (getReferenceWidth())),
                                  SkinKey (".", "_prototype_"), SkinKey (".", "_base_")})
        if (selectDefaultSkin (candidate))
            break;
}

bool BasePluginEditor::selectDefaultSkin (const SkinKey& key)
{
    const auto installed = skinCatalogue.match (key);

    if (!installed.has_value())
        return false;

    defaultSkin = *installed;
    return true;
}

void BasePluginEditor::initSkin()
{
    scanSkins();

    if (!skinCatalogue.contains (defaultSkin))
        showErrorAlert ("Skin error", "Plugin skins not found in directory:\n" +
                                          getSkinsFolder().getFullPathName() +
                                          "\nPlease reinstall to repair.");
    else
        requestSkin (defaultSkin, false, false);

    editorInitialized();
    plugin.editorStateChanged();
}

void BasePluginEditor::showErrorAlert (const juce::String& title, const juce::String& text)
{
    errorAlert.reset();
    errorAlert.reset (Kelvra::AlertWindow::showOk (this, title, text, this));
}

//==============================================================================
void BasePluginEditor::requestSkin (const SkinKey& key, bool confirmSize, bool restoring)
{
    // Only keys found on disk go any further, and in the catalogue's own spelling.
    const auto installed = skinCatalogue.match (key);

    if (!installed.has_value())
        return;

    if (*installed == currentSkin)
    {
        // A request still waiting to be loaded is withdrawn; a load that runs is followed by a
        // return to this skin.
        pendingSkin = currentSkin;
        pendingConfirmSize = false;
        pendingRestoring = false;
        plugin.editorStateChanged();
        return;
    }

    pendingSkin = *installed;
    pendingConfirmSize = confirmSize;
    pendingRestoring = restoring;
    plugin.editorStateChanged();

    if (shown)
        triggerAsyncUpdate();
}

void BasePluginEditor::changeSkin (const SkinKey& key)
{
    if (skinCatalogue.contains (key))
        requestSkin (key, true, false);
}

void BasePluginEditor::restoreSkin (const SkinKey& key)
{
    auto wanted = key;

    if (!skinCatalogue.contains (wanted))
        wanted = SkinKey (getDefaultTheme(), key.name);

    if (skinCatalogue.contains (wanted))
        requestSkin (wanted, false, false);
}

void BasePluginEditor::loadPendingSkinNow()
{
    if (shown)
        return;

    shown = true;

    SkinKey applied;
    {
        const juce::ScopedLock sl (skinKeyLock);
        applied = currentSkin;
    }

    if (applied == pendingSkin)
        return;

    // Whatever was requested before is loaded now, at once.
    const auto requested = pendingSkin;
    cancelPendingUpdate();
    reloadSkin (false);

    // The first window never stays without a skin while the default one can be loaded.
    if (rootPanel == nullptr && !skinLoader.isBusy() && skinCatalogue.contains (defaultSkin) &&
        requested != defaultSkin)
    {
        const auto* firstError = errorAlert.get();
        pendingSkin = defaultSkin;
        reloadSkin (false);

        // The reason the chosen skin failed stays in view over the default one.
        if (errorAlert != nullptr && errorAlert.get() == firstError && !errorAlert->isVisible())
            errorAlert->showIn (this);
    }
}

void BasePluginEditor::handleAsyncUpdate()
{
    reloadSkin (true);
}

void BasePluginEditor::reloadSkin (bool async)
{
    // One load at a time: the one that runs starts the next when it finishes.
    if (skinLoader.isBusy() || pendingSkin == currentSkin)
        return;

    const auto package = skinCatalogue.getPackageFile (pendingSkin);

    if (package == juce::File())
    {
        pendingSkin = currentSkin;
        return;
    }

    if (auto* browser = findContentBrowser (0))
        browser->close (true);

    // Confirmations still open are closed unanswered, and their countdowns with them.
    sizeChangedAlert.reset();
    scaleChangedAlert.reset();
    restoreDefaultConfirmation.reset();
    saveDefaultConfirmation.reset();
    closeAll();

    skinWillChange();

    loadingConfirmSize = pendingConfirmSize;
    const bool restoring = pendingRestoring;
    pendingConfirmSize = false;
    pendingRestoring = false;

    skinLoader.load (pendingSkin, package, async, restoring);
}

std::unique_ptr<Skin> BasePluginEditor::openSkinPackage (const juce::File& package)
{
    return std::make_unique<PackageSkin> (package, plugin);
}

void BasePluginEditor::skinLoaded (const SkinKey& key, const juce::File& package, std::unique_ptr<Skin>& skin,
                                   std::unique_ptr<juce::Component>& root)
{
    applySkin (key, package, skin, root);
}

void BasePluginEditor::skinLoadFinished()
{
    performDeferredCommands();

    if (shown && pendingSkin != currentSkin)
        triggerAsyncUpdate();
}

//==============================================================================
void BasePluginEditor::applySkin (const SkinKey& key, const juce::File& package, std::unique_ptr<Skin>& skin,
                                  std::unique_ptr<juce::Component>& root)
{
    if (skin == nullptr || root == nullptr)
    {
        const auto reason = skin == nullptr ? juce::String ("Internal error.") : skin->getErrorText();
        showErrorAlert ("Skin loading error", reason + "\n" + package.getFullPathName());

        // A skin that cannot be loaded is not kept as the user's choice.
        if (pendingSkin == key)
            pendingSkin = currentSkin;

        loadingConfirmSize = false;
        plugin.editorStateChanged();
        return;
    }

    {
        const juce::ScopedLock sl (skinKeyLock);
        previousSkin = currentSkin;
        currentSkin = key;
    }

    clearNamedWidgets();

    if (rootPanel != nullptr)
        removeChildComponent (rootPanel.get());

    sharedTheme->setTheme (currentSkin.theme);

    rootPanel.reset (static_cast<Panel*> (root.release()));
    addChildComponent (*rootPanel, 1);
    rootPanel->setTopLeftPosition (0, 0);

    const float factor = (float)rootPanel->getWidth() / (float)juce::jmax (1, getReferenceWidth());
    setScaleFactor (factor);
    defaultPanelBounds = {0, 0, (int)std::ceil (950.0f * getScaleFactor()),
                          (int)std::ceil (320.0f * getScaleFactor())};

    rootPanel->addListeners (this);
    rootPanel->addMouseListener (this, true);

    if (rootPanel->getWidth() > 0 && rootPanel->getHeight() > 0)
        setSize (rootPanel->getWidth(), rootPanel->getHeight());
    else
        setSize (defaultWidth, defaultHeight);

    findNamedWidgets (*skin);

    skinApplied (*skin, previousSkin, currentSkin);

    rootPanel->setVisible (true);
    skinReady();
    sendLookAndFeelChange();

    if (loadingConfirmSize)
    {
        loadingConfirmSize = false;
        sizeAlertTrigger.triggerAsyncUpdate();
    }
}

void BasePluginEditor::findNamedWidgets (Skin& skin)
{
    settingsWidget = SkinWidgets::findAnimation (skin, "Settings");
    presetNameDisplay = skin.findComponent<PresetNameDisplay> ("PresetName");

    if (presetNameDisplay != nullptr)
    {
        presetNameDisplay->addListener (static_cast<PresetNameDisplay::Listener*> (this));
        presetNameDisplay->addActionFlags (PresetAction::init | PresetAction::reload);
    }
}

void BasePluginEditor::clearNamedWidgets()
{
    settingsWidget = nullptr;
    presetNameDisplay = nullptr;
}

//==============================================================================
void BasePluginEditor::setSystemScale (float scale, bool quiet, bool fromState)
{
    const float s = std::isfinite (scale) ? juce::jlimit (1.0f, 4.0f, scale) : 1.0f;

    if (s == systemScale)
        return;

    previousSystemScale = systemScale;
    systemScale = s;
    setTransform (juce::AffineTransform::scale (1.0f / s));
    plugin.editorStateChanged();

    if (quiet || fromState)
        return;

    scaleChangedAlert.reset();
    scaleChangedAlert = std::make_unique<Kelvra::TimeLimitedAlert> (
        this, "System scale was changed",
        "Do you want to keep this settings?\n\nPrevious scale will be restored in", 15, this);
}

void BasePluginEditor::showSizeChangedAlert()
{
    sizeChangedAlert.reset();
    sizeChangedAlert = std::make_unique<Kelvra::TimeLimitedAlert> (
        this, "GUI size was changed",
        "Do you want to keep this settings?\n\nPrevious size will be restored in", 15, this);
}
