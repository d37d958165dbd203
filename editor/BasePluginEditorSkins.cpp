// The editor's skins: the catalogue, the requests, the loads and their application, and the
// size and scale confirmations.

#include "editor/BasePluginEditor.h"

#include <algorithm>
#include <cmath>

#include "browser/ContentBrowser.h"
#include "editor/SettingsMenu.h"
#include "editor/SkinWidgets.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "skin/PackageSkin.h"
#include "plugin/BasePlugin.h"
#include "widgets/containers/Panel.h"

namespace
{
// A skin name that is a whole decimal number: its value; otherwise nothing.
std::optional<int> widthOfName (const juce::String& name)
{
    // getIntValue reads only the leading digits, so the number is turned back into text and
    // compared with the name. "1200" gives 1200, while "1200b" and "01200" both read as 1200 but
    // differ from "1200" and give nothing. Zero and negative numbers give nothing either.
    const int value = name.getIntValue();
    return value > 0 && juce::String (value) == name ? std::optional<int> (value) : std::nullopt;
}
} // namespace

juce::File BasePluginEditor::getSkinsFolder() const
{
    return plugin.getFolderByAlias ("AppData").getChildFile ("Skins");
}

// Fills the catalogue, then tries the candidates in order and keeps the first installed one as the
// default. When none is installed defaultSkin keeps its old value, so a caller has to check it
// against the catalogue, as initSkin does.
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

    // The catalogue's own key is stored rather than the one passed in, so later comparisons with
    // catalogue keys, as in fallbackSkins, see the same spelling.
    defaultSkin = *installed;
    return true;
}

// The scan has to come first, because requestSkin drops every key the catalogue does not hold.
// While shown is still false the request is only recorded; loadPendingSkinNow carries it out.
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
    // The old alert is destroyed before the next one is created. With a single reset both would
    // exist for a moment.
    errorAlert.reset();
    errorAlert.reset (Kelvra::AlertWindow::showOk (this, title, text, this));
}

//==============================================================================
void BasePluginEditor::requestSkin (const SkinKey& key, bool confirmSize, bool restoring)
{
    // Only keys found on disk go any further, and in the catalogue's own spelling.
    const auto installed = skinCatalogue.match (key);

    // An unknown key is dropped silently and leaves an earlier request untouched.
    if (!installed.has_value())
        return;

    if (*installed == currentSkin)
    {
        // A request still waiting to be loaded is withdrawn; a load that runs is followed by a
        // return to this skin.
        pendingSkin = currentSkin;
        // The flags belong to the withdrawn request and must not carry over to a later load.
        pendingConfirmSize = false;
        pendingRestoring = false;
        plugin.editorStateChanged();
        return;
    }

    // Only the latest request is kept. Each call overwrites the key and both flags together, so
    // several requests made before the update runs lead to one load, of the last skin asked for.
    pendingSkin = *installed;
    pendingConfirmSize = confirmSize;
    pendingRestoring = restoring;
    plugin.editorStateChanged();

    // Before the first show nothing is queued; loadPendingSkinNow picks up whatever is pending
    // then.
    if (shown)
        triggerAsyncUpdate();
}

void BasePluginEditor::changeSkin (const SkinKey& key)
{
    if (!skinCatalogue.contains (key))
        return;

    // The window never grows past the display: a size too large gives the nearest that fits.
    if (!fitsScreen (key))
    {
        // The search stays within the requested theme. If no size of that theme fits, the request
        // ends here and the current skin stays.
        if (const auto fitting = nearestFittingSkin (key.theme, key.name))
            requestSkin (*fitting, true, false);
        return;
    }

    requestSkin (key, true, false);
}

void BasePluginEditor::guiThemeChanged()
{
    const auto theme = sharedTheme->themeName;

    // This editor's own skin, or one it waits for, set the theme.
    if (rootPanel == nullptr || theme.equalsIgnoreCase (currentSkin.theme) ||
        theme.equalsIgnoreCase (pendingSkin.theme))
        return;

    // Looks in the new theme for the size closest to the present one. If that theme has no fitting
    // skin, the editor keeps the skin it shows.
    if (const auto key = nearestFittingSkin (theme, currentSkin.name))
        requestSkin (*key, false, false);
}

// Tries the saved key first, then the same size name in the default theme, and gives up without a
// request if neither is installed. The restored size is applied without asking for confirmation.
void BasePluginEditor::restoreSkin (const SkinKey& key)
{
    auto wanted = key;

    if (!skinCatalogue.contains (wanted))
        wanted = SkinKey (getDefaultTheme(), key.name);

    if (!skinCatalogue.contains (wanted))
        return;

    // A project saved on a larger display opens in the largest size that fits this one.
    if (!fitsScreen (wanted))
        if (const auto fitting = nearestFittingSkin (wanted.theme, wanted.name))
            wanted = *fitting;

    requestSkin (wanted, false, false);
}

//==============================================================================
WindowRoom BasePluginEditor::getWindowRoom()
{
    return windowRoomOverride ? windowRoomOverride() : WindowRoom::of (*this);
}

// Takes the width from the skin's name and the height from the proportions of the panel now shown,
// without opening the package. With a panel of 1000 x 400 and a system scale of 1.5, the name
// "1500" gives 1500 x 600 and then 1000 x 400 on screen. A name that is no width gives 0 x 0, and
// without a panel the height stays 0, so only the width counts.
juce::Point<int> BasePluginEditor::estimateScreenSize (const SkinKey& key) const
{
    const auto width = widthOfName (key.name);

    if (!width.has_value())
        return {};

    int height = 0;

    if (rootPanel != nullptr && rootPanel->getWidth() > 0)
        height = juce::roundToInt ((double)rootPanel->getHeight() * *width / rootPanel->getWidth());

    // The division matches the transform of 1 / systemScale that setSystemScale puts on the
    // editor.
    return {juce::roundToInt ((float)*width / systemScale), juce::roundToInt ((float)height / systemScale)};
}

bool BasePluginEditor::fitsScreen (const SkinKey& key)
{
    const auto room = getWindowRoom();

    if (!room.isKnown())
        return true;

    // What cannot be told is taken to fit; the applied skin's window shows that it does.
    const auto size = estimateScreenSize (key);
    return room.fits (size.x, size.y);
}

// Goes through the fitting skins of one theme and keeps the one whose width is closest to the
// wanted name. Returns nothing when the theme has no skin that fits.
std::optional<SkinKey> BasePluginEditor::nearestFittingSkin (const juce::String& theme,
                                                             const juce::String& name)
{
    const auto wanted = widthOfName (name);
    std::optional<SkinKey> best;
    juce::int64 bestDistance = 0;
    int bestWidth = 0;

    for (const auto& key : skinCatalogue.getKeys())
    {
        if (!key.theme.equalsIgnoreCase (theme) || !fitsScreen (key))
            continue;

        // The same name ends the search at once, also when it is not a number.
        if (key.name.equalsIgnoreCase (name))
            return key;

        // Names that are no widths come last, in catalogue order.
        const auto width = widthOfName (key.name);
        const auto distance = width.has_value() && wanted.has_value()
                                  ? (juce::int64)std::abs (*width - *wanted)
                                  : std::numeric_limits<juce::int64>::max();

        // On equal distance the narrower skin wins: for a wanted 1000 with 800 and 1200 installed,
        // both are 200 away and 800 is chosen.
        if (!best.has_value() || distance < bestDistance ||
            (distance == bestDistance && width.value_or (0) < bestWidth))
        {
            best = key;
            bestDistance = distance;
            bestWidth = width.value_or (0);
        }
    }

    return best;
}

void BasePluginEditor::loadPendingSkinNow()
{
    // Only the first call does any work; later skin changes go through the asynchronous update.
    if (shown)
        return;

    shown = true;

    SkinKey applied;
    {
        // applySkin writes currentSkin under this lock, so the copy is taken under it too.
        const juce::ScopedLock sl (skinKeyLock);
        applied = currentSkin;
    }

    if (applied == pendingSkin)
        return;

    // Whatever was requested before is loaded now, at once.
    const auto requested = pendingSkin;
    // An update still queued would call reloadSkin a second time after this load.
    cancelPendingUpdate();
    // While this list exists, applySkin adds its failure texts to it instead of opening an alert
    // for each skin, so that one alert can report them all.
    firstShowFailures.emplace();
    reloadSkin (false);

    // The first window never stays without a skin while another installed one can be shown, so
    // that the settings button is always there.
    if (rootPanel == nullptr && !skinLoader.isBusy())
    {
        for (const auto& fallback : fallbackSkins (requested))
        {
            // Set directly, because requestSkin would queue an asynchronous load now that shown is
            // true. A failed load sets pendingSkin back to currentSkin, so it has to be set anew
            // for each attempt.
            pendingSkin = fallback;
            reloadSkin (false);

            if (rootPanel != nullptr || skinLoader.isBusy())
                break;
        }
    }

    // The list is taken out and the optional emptied, so that later failures open their own alert
    // again.
    const auto failures = std::move (*firstShowFailures);
    firstShowFailures.reset();

    // Why each skin tried could not be used stays in view over the one shown, or over the
    // panel that says where skins are expected.
    if (!failures.isEmpty())
        showErrorAlert (
            "Skin loading error",
            failures.joinIntoString ("\n\n") +
                (rootPanel != nullptr
                     ? "\n\nShown instead: " + SettingsMenuItem::themeText (currentSkin.theme) + " " +
                           SettingsMenuItem::sizeText (currentSkin.name, getReferenceWidth()) + "."
                     : juce::String ("\n\nNo other installed skin can be shown.")));

    repaint();
}

// Gives the order in which replacements are tried: the default skin, then the failed skin's theme,
// then the other themes, each group by closeness in width. For a failed 1000, the widths 1400, 900
// and 1200 are tried as 900, 1200, 1400.
std::vector<SkinKey> BasePluginEditor::fallbackSkins (const SkinKey& failed)
{
    const auto failedWidth = widthOfName (failed.name);
    const auto distance = [failedWidth] (const SkinKey& key)
    {
        const auto width = widthOfName (key.name);
        return width.has_value() && failedWidth.has_value() ? (juce::int64)std::abs (*width - *failedWidth)
                                                            : std::numeric_limits<juce::int64>::max();
    };

    std::vector<SkinKey> sameTheme, otherThemes;

    // The failed skin is not tried again, and the default is left out here because it is put in
    // front below.
    for (const auto& key : skinCatalogue.getKeys())
        if (key != failed && key != defaultSkin)
            (key.theme.equalsIgnoreCase (failed.theme) ? sameTheme : otherThemes).push_back (key);

    const auto nearestFirst = [&distance] (const SkinKey& a, const SkinKey& b)
    { return distance (a) < distance (b); };
    // The sort is stable, so skins at equal distance, including those whose names are no widths,
    // stay in catalogue order.
    std::stable_sort (sameTheme.begin(), sameTheme.end(), nearestFirst);
    std::stable_sort (otherThemes.begin(), otherThemes.end(), nearestFirst);

    std::vector<SkinKey> order;

    if (skinCatalogue.contains (defaultSkin) && defaultSkin != failed)
        order.push_back (defaultSkin);

    order.insert (order.end(), sameTheme.begin(), sameTheme.end());
    order.insert (order.end(), otherThemes.begin(), otherThemes.end());

    // Skins too large for the display move behind all that fit, the default included, but stay in
    // the list as a last resort. Within both halves the order above is kept.
    std::stable_partition (order.begin(), order.end(),
                           [this] (const SkinKey& key) { return fitsScreen (key); });
    return order;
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

    // A key without a package file cancels the request, so pendingSkin does not keep pointing at
    // something that cannot be loaded.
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

    // The flags move from the request to the load before it starts. applySkin reads
    // loadingConfirmSize, which a synchronous load may reach before load returns, and a request
    // made while this load runs can set its own pending flags.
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

// Starts the load for a request that arrived while the loader was busy, when reloadSkin had
// returned without doing anything. After a failure applySkin has set pendingSkin back, so the same
// skin is not retried endlessly.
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
    // Both parts are needed. On failure the skin on screen stays as it is, since nothing has been
    // replaced yet.
    if (skin == nullptr || root == nullptr)
    {
        const auto text = describeSkinProblem (skin.get()) + "\n" + package.getFullPathName();

        if (firstShowFailures.has_value())
            firstShowFailures->add (text);
        else
            showErrorAlert ("Skin loading error", text);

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

    // The named widgets were found in the outgoing skin, so the pointers are cleared before its
    // panel is destroyed below.
    clearNamedWidgets();

    if (rootPanel != nullptr)
        removeChildComponent (rootPanel.get());

    // currentSkin already holds the new key here, so guiThemeChanged sees its own theme and makes
    // no further request.
    sharedTheme->setTheme (currentSkin.theme);

    // Takes over ownership from the caller, whose pointer is null afterwards. The cast is not
    // checked at run time, so the root has to be a Panel.
    rootPanel.reset (static_cast<Panel*> (root.release()));
    // addChildComponent leaves the panel's visibility alone; it is made visible only after sizing,
    // widget lookup and skinApplied are done.
    addChildComponent (*rootPanel, 1);
    rootPanel->setTopLeftPosition (0, 0);

    // The scale follows from the panel's width: 1425 against a reference width of 950 gives 1.5,
    // and the default panel bounds become 1425 x 480. jmax keeps the divisor from being zero.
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
        // Cleared so that one request asks once. The trigger defers the question until this call
        // has returned.
        loadingConfirmSize = false;
        sizeAlertTrigger.triggerAsyncUpdate();
    }
}

// Goes from the most specific cause to the most general: the package's problem, then the skin's
// own error text, then a fixed sentence. A null skin is allowed and gets its own text.
juce::String BasePluginEditor::describeSkinProblem (Skin* skin)
{
    if (skin == nullptr)
        return "Internal error.";

    if (auto* packaged = dynamic_cast<PackageSkin*> (skin))
    {
        switch (packaged->getPackageProblem())
        {
        case Package::Problem::notFound:
            return "The skin file was not found.";
        case Package::Problem::unreadable:
            return "The skin file cannot be read: " + packaged->getPackageError() + ".";
        case Package::Problem::damaged:
            return "The skin file is damaged.";
        case Package::Problem::notSigned:
            return juce::String ("The skin file is not signed by ") + AboutWindow::makerName + ".";
        case Package::Problem::none:
            break;
        }
    }

    if (skin->getErrorText().isNotEmpty())
        return skin->getErrorText();

    return "The skin holds no GUI document with a panel to show.";
}

juce::AttributedString BasePluginEditor::createNoSkinMessage()
{
    const auto text = lookAndFeel.findColour (juce::Label::textColourId);
    const auto product = plugin.getProductName();

    juce::AttributedString message;
    message.setJustification (juce::Justification::centred);
    message.setWordWrap (juce::AttributedString::byWord);
    message.append ("No skin can be shown\n\n", DefaultLookAndFeel::getDefaultFont (24).boldened(), text);
    message.append (product + " draws its window with a skin package (*" + SkinCatalogue::packageExtension +
                        "). Skins are expected in the folder\n\n",
                    DefaultLookAndFeel::getDefaultFont (16), text);
    message.append (getSkinsFolder().getFullPathName() + "\n\n",
                    DefaultLookAndFeel::getDefaultFont (16).boldened(), text);
    // Tells an empty skins folder apart from one whose packages were found but could not be used,
    // and gives their number in the second case.
    message.append ("and in its sub-folders, one for each theme. " +
                        (skinCatalogue.isEmpty() ? juce::String ("No skin package was found there.")
                                                 : "None of the " + juce::String (skinCatalogue.size()) +
                                                       " skin packages found there can be used.") +
                        "\n\nPlease reinstall " + product + " to repair.",
                    DefaultLookAndFeel::getDefaultFont (16), text);
    return message;
}

void BasePluginEditor::paintWithoutSkin (juce::Graphics& g)
{
    // Without any usable skin there is no settings button to reach: the window itself says
    // what is missing and where it belongs.
    createNoSkinMessage().draw (g, getLocalBounds().reduced (40).toFloat());
}

void BasePluginEditor::findNamedWidgets (Skin& skin)
{
    settingsWidget = SkinWidgets::findAnimation (skin, "Settings");
    presetNameDisplay = skin.findComponent<PresetNameDisplay> ("PresetName");

    // A skin may lack this widget, in which case the pointer stays null.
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
    // Limits the scale to 1 to 4: 0.5 becomes 1, 6 becomes 4, and NaN or infinity becomes 1. The
    // divisions by systemScale rely on it never being zero.
    const float s = std::isfinite (scale) ? juce::jlimit (1.0f, 4.0f, scale) : 1.0f;

    if (s == systemScale)
        return;

    // Saved before it is overwritten, because the confirmation below promises a return to the
    // previous scale.
    previousSystemScale = systemScale;
    systemScale = s;
    setTransform (juce::AffineTransform::scale (1.0f / s));
    plugin.editorStateChanged();

    // The new scale is already in effect and reported here; only the question to the user is left
    // out.
    if (quiet || fromState)
        return;

    scaleChangedAlert.reset();
    scaleChangedAlert = std::make_unique<Kelvra::TimeLimitedAlert> (
        this, "System scale was changed",
        "Do you want to keep this settings?\n\nPrevious scale will be restored in", 15, this);
}

void BasePluginEditor::showSizeChangedAlert()
{
    // An earlier question is removed first, so two countdowns never run side by side.
    sizeChangedAlert.reset();
    sizeChangedAlert = std::make_unique<Kelvra::TimeLimitedAlert> (
        this, "GUI size was changed",
        "Do you want to keep this settings?\n\nPrevious size will be restored in", 15, this);
}
