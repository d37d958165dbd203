#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/Preset.h"
#include "editor/EmbeddedFocus.h"
#include "editor/EmbeddedSize.h"
#include "editor/ParameterPopup.h"
#include "editor/PresetBar.h"
#include "editor/SkinLoader.h"
#include "editor/WindowRoom.h"
#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/ScaledGUI.h"
#include "skin/SkinCatalogue.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/dialogs/AlertWindow.h"
#include "lookandfeel/dialogs/ModalComponent.h"
#include "lookandfeel/dialogs/TimeLimitedAlert.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/PluginEditor.h"
#include "widgets/base/GUIController.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/displays/PresetNameDisplay.h"

class AboutWindow;
class BasePlugin;
class ContentBrowser;
class EnumParameter;
class ImageStripComponent;
class Panel;
class Skin;
/** The plug-in's whole graphical user interface: one component per plug-in object that hosts the
    skin's widget tree and everything around it: skin loading, the settings menu, the value
    tooltip, the MIDI-learn pop-up, the About window, alerts and the preset browser.

    It is persistent: the plug-in object creates it once (BasePlugin::createEditor), keeps it for
    its own life and deletes it at the end; each host window only borrows it. The first window
    loads the chosen skin at once (loadPendingSkinNow); later skin changes load on the thread
    "SkinLoader" under an overlay. A 25 ms timer, started by the plug-in object, refreshes meters
    and displays (refreshGui).

    The editor is the owner of its own front-window stack (pop-ups, dialogs and overlays are its
    children, never separate windows), carries the GUI scale of its skin (ScaledGUI) and is the
    listener of every widget of the skin. Its part of the plug-in state is one element "Editor"
    (createStateXml, loadStateXml).

    Everything here runs on the message thread. Parameter changes reach the editor only through
    the parameters' asynchronous notification. */
class BasePluginEditor : public juce::Component,
                         public PluginEditor,
                         public FrontWindow,
                         public FrontWindow::Callback,
                         public ScaledGUI,
                         public juce::AsyncUpdater,
                         public Parameter::Listener,
                         public GUIController::Listener,
                         public ParameterController::Listener,
                         public ModalComponent::Desktop,
                         public juce::Timer,
                         public Kelvra::AlertWindow::Caller,
                         public ParameterInfo::Listener,
                         public juce::Button::Listener,
                         public PresetNameDisplay::Listener,
                         private SkinLoader::Owner,
                         private GlobalGuiTheme::Listener
{
public:
    explicit BasePluginEditor (BasePlugin& plugin);
    ~BasePluginEditor() override;

    BasePlugin& getPlugin() noexcept { return plugin; }
    /** The editor a plug-in object owns, or null while it has none. */
    static BasePluginEditor* of (const BasePlugin& owner) noexcept;

    /** Hooks of the settings menu for subclasses: each add hook appends items to its submenu,
        each handle hook is given the ids that the menu does not handle itself. */
    std::function<void (juce::PopupMenu&)> addDefaultStateMenuItems;
    std::function<void (int)> handleDefaultStateMenuItem;
    std::function<void (juce::PopupMenu&)> addGuiMenuItems;
    std::function<void (int)> handleGuiMenuItem;
    std::function<void (juce::PopupMenu&)> addMidiMenuItems;
    std::function<void (int)> handleMidiMenuItem;

    //==============================================================================
    // Host and plug-in glue

    /** JUCE's host type (juce::PluginHostType::HostType), read once at construction; types 1 to
        7 are Ableton Live, which is never told of changes (notifyHost). Tests set another. */
    int getHostType() const noexcept { return hostType; }
    void setHostType (int newType) noexcept { hostType = newType; }

    /** Calls hostNotifier unless the host is Ableton Live. */
    void notifyHost();

    /** The period of the refresh timer (meters and displays), which runs only while the
        editor is visible. */
    static constexpr int refreshIntervalMs = 25;
    /** Starts the refresh timer when the editor is visible, stops it when it is not. */
    void startTimerWhileShown() override;
    void stopRefreshing() override { stopTimer(); }

    /** The host-side window divides the editor's size by the system scale. */
    static bool isSystemScaleApplied() noexcept { return true; }
    float getSystemScale() const noexcept { return systemScale; }

    juce::Component& getEditorComponent() noexcept override { return *this; }
    float getHostWindowScale() const noexcept override
    {
        return isSystemScaleApplied() && systemScale > 0.0f ? systemScale : 1.0f;
    }

    //==============================================================================
    // Skins: the catalogue, requests and loading (editor/BasePluginEditorSkins.cpp)

    /** Once, by the plug-in object after construction: scans the skins, creates the preset
        browser when the plug-in has presets, requests the default skin (or shows "Skin error")
        and calls editorInitialized. */
    void initSkin() override;
    /** The host window is about to show the editor: the first call loads the pending skin before
        it returns; later calls do nothing. */
    void loadPendingSkinNow() override;

    /** "Skins" in the plug-in's shared data folder. */
    juce::File getSkinsFolder() const;
    void scanSkins();
    const SkinCatalogue& getSkinCatalogue() const noexcept { return skinCatalogue; }
    /** Makes the key the default when it is installed. */
    bool selectDefaultSkin (const SkinKey& key);

    /** Records a request (in the catalogue's spelling) and loads it once the editor has been
        shown; the key already applied does nothing. Keys that are not installed are ignored. */
    void requestSkin (const SkinKey& key, bool confirmSize, bool restoring);
    /** The settings menu's request: loads an installed key and then asks to keep the new size. */
    void changeSkin (const SkinKey& key);
    /** The state's request: a key not installed is tried with the default theme. */
    void restoreSkin (const SkinKey& key);
    /** Starts a load of the pending skin unless one runs (then it follows when that finishes). */
    void reloadSkin (bool async);

    const SkinKey& getDefaultSkin() const noexcept { return defaultSkin; }
    const SkinKey& getCurrentSkin() const noexcept { return currentSkin; }
    const SkinKey& getPendingSkin() const noexcept { return pendingSkin; }
    const SkinKey& getPreviousSkin() const noexcept { return previousSkin; }
    bool hasBeenShown() const noexcept { return shown; }
    /** True while a skin load runs on the loading thread (parameter changes and timer ticks are
        dropped meanwhile). */
    bool isLoadingSkin() const noexcept { return skinLoader.isStarted(); }
    const SkinLoader& getSkinLoader() const noexcept { return skinLoader; }

    /** The root of the applied skin's widget tree, or null. */
    Panel* getRootPanel() const noexcept { return rootPanel.get(); }

    /** Why a loaded package gave no skin, as the user is told: the file was not found, is
        damaged or not signed by the maker, or its documents cannot be used. */
    static juce::String describeSkinProblem (Skin* skin);
    /** What the window shows once it has been shown without any skin it could apply: that no
        skin can be shown, and the folder where skins are expected. */
    juce::AttributedString createNoSkinMessage();

    //==============================================================================
    // The display the editor is on: no size is chosen that its window would not fit.

    /** Where the editor's window is and how far it may grow (WindowRoom::of, unless
        windowRoomOverride answers, as tests do to play a display). */
    WindowRoom getWindowRoom();
    std::function<WindowRoom()> windowRoomOverride;

    /** The size an installed skin's editor would take on the screen: the width its name gives,
        the height in the proportions of the applied skin (the sizes of one design scale with
        their names), both divided by the system scale; 0 where that cannot be told. */
    juce::Point<int> estimateScreenSize (const SkinKey& key) const;
    /** Whether the window around the skin's editor fits the display the editor is on. */
    bool fitsScreen (const SkinKey& key);
    /** Of the theme's installed skins that fit the screen, the one nearest in size to the name
        given (the same name when it fits; of two equally near the smaller); nothing when none
        fits. */
    std::optional<SkinKey> nearestFittingSkin (const juce::String& theme, const juce::String& name);

    /** Limits the scale to 1 .. 4 (a number that is not finite counts as 1); unless quiet or
        fromState, asks within 15 seconds whether to keep it. */
    void setSystemScale (float scale, bool quiet, bool fromState);
    void showSizeChangedAlert();

    /** The alert windows the editor holds, for tests and subclasses (null when none). */
    Kelvra::AlertWindow* getErrorAlert() const noexcept { return errorAlert.get(); }
    Kelvra::TimeLimitedAlert* getSizeChangedAlert() const noexcept { return sizeChangedAlert.get(); }
    Kelvra::TimeLimitedAlert* getScaleChangedAlert() const noexcept { return scaleChangedAlert.get(); }
    Kelvra::AlertWindow* getSaveDefaultConfirmation() const noexcept { return saveDefaultConfirmation.get(); }
    Kelvra::AlertWindow* getRestoreDefaultConfirmation() const noexcept
    {
        return restoreDefaultConfirmation.get();
    }

    /** The skin's widgets the editor uses: "Settings" and "PresetName" (null when the skin has
        none of that name and kind). */
    juce::Component* getSettingsWidget() const noexcept { return settingsWidget.getComponent(); }
    PresetNameDisplay* getPresetNameDisplay() const noexcept { return presetNameDisplay.getComponent(); }
    /** Shows the browser's search text on the preset name display, which the arrows step within
        (editor/PresetBar.cpp); the editor's timer keeps it current. */
    void showPresetSearch();

    //==============================================================================
    // Settings menu (editor/SettingsMenu.cpp)

    /** The menu as it would open now; refills the theme and size lists its results refer to. */
    juce::PopupMenu createSettingsMenu();
    /** Opens the menu at the settings widget, asynchronously; returns at once. */
    void showSettingsMenu();
    /** Acts on a chosen item id (0 is never passed: the menu was dismissed). */
    void handleSettingsMenuResult (int id);

    juce::StringArray getThemes() const;
    juce::StringArray getSkinNames (const juce::String& theme) const;
    /** The themes and sizes of the last menu, which the results refer to. */
    const juce::StringArray& getMenuThemeNames() const noexcept { return menuThemeNames; }
    const juce::StringArray& getMenuSizeNames() const noexcept { return menuSizeNames; }
    void addChoiceSubmenu (juce::PopupMenu& parent, EnumParameter* parameter, const juce::String& name,
                           int baseId);

    /** The root panel drawn into an image of its size; a null image without a skin. */
    juce::Image createSnapshot();
    void saveSnapshot();

    /** A request for a file from the user. */
    struct FileRequest
    {
        juce::String title;
        juce::String pattern;
        bool forSaving = false;
    };

    /** The MIDI map and snapshot dialogs ask here first: when set, it receives the request and
        the callback to answer with the chosen file (the empty file: cancelled) instead of a
        native dialog being opened. */
    std::function<void (const FileRequest&, std::function<void (const juce::File&)>)> fileChooserOverride;

    //==============================================================================
    // Preset bar, mouse roles and the browser hooks (editor/PresetBar.cpp)

    /** The preset actions (PresetAction): served for the skin's "PresetName" display and for the
        preset command parameters, which pass that display (or null when the skin has none). */
    void presetActionRequested (PresetNameDisplay* display, int action) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** Closes the value tooltip: a control whose parameter changes without a gesture (a value
        display) would otherwise leave it waiting to show at the next automated change. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Sets the parameter of the control under the mouse back to its value in the loaded
        preset; without force only when the control allows a reset. */
    void resetParameterUnderMouse (const juce::MouseEvent& e, bool force);
    /** Opens the MIDI-learn pop-up of a parameter beside its control. */
    void showParameterInfo (Parameter* parameter, juce::Component* anchor);

    void parameterInfoLayoutChanged (ParameterInfo*) override;
    bool parameterInfoDismissed (ParameterInfo*) override;
    void frontComponentClosed (juce::Component* closed, juce::Component* cause) override;

    ParameterInfo* getParameterInfo() const noexcept { return parameterInfo.get(); }
    ParameterTooltip* getValueTooltip() const noexcept { return valueTooltip.get(); }
    AboutWindow* getAboutWindow() const noexcept { return aboutWindow.get(); }

    /** The preset browser (one for every content type), made when it is first asked for, so
        that a new instance never pays for the user's library; null for a plug-in without
        presets. */
    virtual ContentBrowser* getContentBrowser (int contentIndex);
    /** The browser once it has been made; null before. */
    ContentBrowser* findContentBrowser (int contentIndex) const;
    void createGenericPresetBrowser();
    /** The browser was just made (and given the state read before): a product places it and
        sets its hooks here. */
    virtual void browserCreated (ContentBrowser&) {}
    /** The sound captured when the browser opened; empty while it is closed. */
    const Preset& getPresetSnapshot() const noexcept { return presetSnapshot; }

    //==============================================================================
    // State element (editor/EditorState.cpp)

    virtual juce::String getStateTag() const { return "Editor"; }
    bool isStateElement (const juce::XmlElement& element) const override;
    std::unique_ptr<juce::XmlElement> createStateXml (bool forDefaultState) override;
    void loadStateXml (const juce::XmlElement& element) override;
    virtual void stateLoaded() {}

    //==============================================================================
    // Virtual operations of subclasses

    virtual juce::String getParameterText (Parameter* parameter);
    virtual void editorInitialized() {}
    virtual void refreshGui (bool visible) {}
    virtual void skinReady() {}
    virtual int getReferenceWidth() const { return 1200; }
    virtual juce::String getDefaultTheme() const { return {}; }
    virtual void skinWillChange() {}
    /** Called while the applied skin's package is still open. */
    virtual void skinApplied (Skin& skin, const SkinKey& previous, const SkinKey& current) {}
    virtual void parameterWasReset (Parameter*) {}
    virtual juce::String getTooltipText (Parameter* parameter);
    virtual bool showsValueTooltip (int parameterId) { return false; }
    virtual juce::Colour getTooltipBackgroundColour() { return juce::Colour (0xff000000); }
    virtual juce::Colour getTooltipTextColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getTooltipOutlineColour() { return juce::Colour (0xff808080); }
    virtual int getTooltipJustification (int parameterId) { return juce::Justification::centredTop; }
    virtual juce::Point<int> getTooltipOffset (int parameterId) { return {}; }
    virtual AboutWindow* createAboutWindow();
    virtual juce::Rectangle<int> getDefaultPanelBounds() { return defaultPanelBounds; }
    /** The product logo, owned by the caller; none here. */
    virtual std::unique_ptr<juce::Drawable> createLogoDrawable() { return nullptr; }

    void showAboutWindow();

    //==============================================================================
    // Listener interfaces

    void parameterValueChanged (Parameter* parameter) override;
    virtual void handleParameterChange (Parameter* parameter);
    void controllerValueChanged (GUIController*) override {}
    void controllerValueChanged (ParameterController*) override {}
    void timerCallback() override;
    void alertWindowClosed (Kelvra::AlertWindow* window, int buttonId) override;
    juce::Rectangle<int> getModalArea() override
    {
        return {0, 0, getWidth(), juce::jmax (0, modalAreaHeight)};
    }
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    void visibilityChanged() override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The keyboard and pointer of the editor's window inside a host's window. */
    const EmbeddedFocus& getEmbeddedFocus() const noexcept { return embeddedFocus; }

    /** The editor's own look-and-feel, inherited by every child that sets none. */
    DefaultLookAndFeel& getEditorLookAndFeel() noexcept { return lookAndFeel; }

    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;
    /** Each of the theme and the size menus offers at most this many entries (its id range). */
    static constexpr int maxMenuEntries = 50;

protected:
    /** Opens a skin package for the loader; by default signed with the built-in key, for the
        plug-in's parameters. On the loading thread under the message-manager lock. */
    std::unique_ptr<Skin> openSkinPackage (const juce::File& package) override;

    /** Takes a loaded skin into the editor, or shows why it could not be loaded. */
    void applySkin (const SkinKey& key, const juce::File& package, std::unique_ptr<Skin>& skin,
                    std::unique_ptr<juce::Component>& root);

    /** Asks for a file (through fileChooserOverride when set) and calls back with it. */
    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen);

    BasePlugin& plugin;
    ParameterManager* parameterManager;
    /** The applied skin's widgets that the subclasses use. */
    std::unique_ptr<Panel> rootPanel;
    Preset presetSnapshot;
    std::unique_ptr<ContentBrowser> presetBrowser;
    /** The browser's state read while it was not made yet: handed to it when it is made, and
        written back unchanged until then. */
    juce::ValueTree unbuiltBrowserState;

private:
    class SizeAlertTrigger : public juce::AsyncUpdater
    {
    public:
        explicit SizeAlertTrigger (BasePluginEditor& e)
            : editor (e)
        {
        }
        ~SizeAlertTrigger() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { editor.showSizeChangedAlert(); }

    private:
        BasePluginEditor& editor;
    };

    void skinLoaded (const SkinKey& key, const juce::File& package, std::unique_ptr<Skin>& skin,
                     std::unique_ptr<juce::Component>& root) override;
    void skinLoadFinished() override;
    /** The theme is one for the whole process: when another editor's skin chose another one,
        this editor takes it too, in its nearest size that fits, so no editor shows a skin of one
        theme over panes of the other. */
    void guiThemeChanged() override;
    void showErrorAlert (const juce::String& title, const juce::String& text);
    /** The skins tried at the first showing after the one asked for failed: the default, then
        the same theme's nearest sizes, then the other themes, those that fit the screen first. */
    std::vector<SkinKey> fallbackSkins (const SkinKey& failed);
    void paintWithoutSkin (juce::Graphics& g);
    void findNamedWidgets (Skin& skin);
    void clearNamedWidgets();
    void performDeferredCommands();
    void addMouseListenerToTree();

    // Mouse roles (editor/PresetBar.cpp)
    juce::Component* findControl (const juce::MouseEvent& e) const;
    Parameter* getParameterOfControl (juce::Component* control) const;
    bool isInsideRoot (juce::Component* control) const;

    void handleMidiMapFile (bool save);

    juce::SharedResourcePointer<GlobalGuiTheme> sharedTheme;
    juce::StringArray menuSizeNames, menuThemeNames;
    std::unique_ptr<Kelvra::AlertWindow> restoreDefaultConfirmation, saveDefaultConfirmation;
    // Made while the editor is shown: its timer asks the X server for the pointer 8 times a second.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int hostType = 0;
    float systemScale = 1.0f;
    float previousSystemScale = 1.0f;
    juce::Component::SafePointer<juce::Component> settingsWidget;
    juce::Component::SafePointer<PresetNameDisplay> presetNameDisplay;
    std::unique_ptr<Kelvra::TimeLimitedAlert> sizeChangedAlert, scaleChangedAlert;
    SizeAlertTrigger sizeAlertTrigger{*this};
    SkinCatalogue skinCatalogue;
    SkinKey defaultSkin, currentSkin, pendingSkin, previousSkin;
    /** The key the last state named, written back while no skin is pending. */
    SkinKey unmatchedStateSkin;
    bool pendingConfirmSize = false;
    bool pendingRestoring = false;
    bool loadingConfirmSize = false;
    bool shown = false;
    /** While the first showing tries one skin after another: why each failed, with its file. */
    std::optional<juce::StringArray> firstShowFailures;
    juce::CriticalSection skinKeyLock;
    std::unique_ptr<Kelvra::AlertWindow> errorAlert;
    std::unique_ptr<ParameterInfo> parameterInfo;
    std::unique_ptr<ParameterTooltip> valueTooltip;
    juce::Component::SafePointer<juce::Component> popupAnchor;
    bool parameterInfoToggle = false;
    std::unique_ptr<AboutWindow> aboutWindow;
    juce::Rectangle<int> defaultPanelBounds{0, 0, 950, 320};
    int modalAreaHeight = 0;
    /** Counts the presses of the command parameters ("About" and the preset commands) as they
        happen, on whichever thread writes them: a momentary button is often released before the
        asynchronous listener runs, and the press must still be acted on, once per press. */
    class CommandPresses : public Parameter::Listener
    {
    public:
        static constexpr int firstId = CommonParameterId::about;
        static constexpr int count = CommonParameterId::presetSave - CommonParameterId::about + 1;

        void parameterValueChanged (Parameter* parameter) override;
        /** The presses of the command counted since the last call, and forgets them. */
        int take (int parameterId) noexcept;
        static bool isCommand (int parameterId) noexcept
        {
            return parameterId >= firstId && parameterId < firstId + count;
        }

    private:
        std::array<std::atomic<int>, count> presses{};
    };

    /** Acts on the presses of a command parameter counted so far, and at least leastPresses. */
    void performCommand (Parameter& parameter, int leastPresses);

    CommandPresses commandPresses;
    /** Commands seen on while a skin load ran, acted on when it finished. */
    std::array<bool, CommandPresses::count> deferredCommands{};
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<ScaledGUI::PopupMenuTargetComponent> menuTarget;
    /** Tells a host that embeds the editor's window its size until the host's window has it. */
    EmbeddedSize embeddedSize;
    DefaultLookAndFeel lookAndFeel;
    EmbeddedFocus embeddedFocus{*this};
    // Last: its thread is stopped before anything it may touch goes.
    SkinLoader skinLoader{*this, *this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePluginEditor)
};
