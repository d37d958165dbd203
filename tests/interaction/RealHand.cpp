/*
 * Plays a user's mouse and keyboard against the plugin's editor in real hosts on an X display, and
 * draws the same editor in memory to tell where its controls lie and how they should look.
 * Reference gives bounds relative to the editor; a caller adds the position a HostDriver reports
 * for the editor on the screen to get the points for press, drag and the other input functions.
 * One driver loads the VST3 into this process and pumps its message loop, the other starts jalv
 * and a JACK server as child processes and can only watch their windows. The X server is the state
 * they all share: the helpers open a short connection of their own, ask or send, and close it
 * again. A driver has to be opened before its positions, focus or parameters mean anything.
 */
#include "RealHand.h"

#include "editor/EditorTestSupport.h"
#include "editor/PresetBar.h"
#include "widgets/displays/EnumDisplay.h"
#include "widgets/displays/PresetNameDisplay.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgButton.h"
#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgSwitch.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

// After the library's headers, whose names these macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace realhand
{
//==============================================================================
struct Reference::Impl
{
    EditorTest::Instance instance;
    // Set at the very end of the constructor, so a return on the way there leaves it false.
    bool showing = false;
};

// Brings the in-memory editor to the wanted skin. A constructor has no result to give, so each way
// of failing ends with showing still false, and the caller has to ask isShowing before using the
// rest.
Reference::Reference (const SkinKey& key)
    : impl (std::make_unique<Impl>())
{
    auto& instance = impl->instance;
    auto& editor = instance.editor();
    // Without a window of its own: the library takes every window of a process for one of the
    // system's, and a window in memory beside the host's real ones is read as one (a host
    // window of this program shows the built VST3). The editor draws without one all the same.
    editor.loadPendingSkinNow();
    if (!instance.settle())
        return;
    if (editor.getCurrentSkin() != key)
    {
        // A skin change may bring up the question about the changed size. It is answered with OK
        // here, since an alert left open would lie over the editor in later snapshots.
        editor.changeSkin (key);
        if (!instance.settle())
            return;
        if (auto* alert = editor.getSizeChangedAlert())
            alert->exitWithResult (Kelvra::AlertWindow::okId);
        runMessageLoop();
    }
    // The skin is compared once more because a change that was asked for may not have taken place,
    // and a root panel is needed because size and controls start from it.
    impl->showing = editor.getCurrentSkin() == key && editor.getRootPanel() != nullptr;
}

Reference::~Reference() = default;

bool Reference::isShowing() const
{
    return impl->showing;
}

// Empty when no root panel exists, as after a failed construction.
juce::Rectangle<int> Reference::size() const
{
    auto* root = impl->instance.editor().getRootPanel();
    return root != nullptr ? root->getLocalBounds() : juce::Rectangle<int>();
}

// Walks the component tree depth first from the root panel and lists the visible controls a hand
// can use, with bounds in the editor's coordinates. A recognised visible control is a leaf: its
// inner components are not listed as controls of their own.
std::vector<Control> Reference::controls() const
{
    std::vector<Control> found;
    auto& editor = impl->instance.editor();
    auto* root = editor.getRootPanel();
    if (root == nullptr)
        return found;

    // Null both for a component that is no ParameterController and for one without a first
    // parameter; the control's parameter name then stays empty.
    const auto parameterOf = [] (juce::Component& c) -> Parameter*
    {
        auto* bound = dynamic_cast<ParameterController*> (&c);
        return bound != nullptr ? bound->getParameter (0) : nullptr;
    };

    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        Control control;
        control.name = c.getName();
        control.drawn = editor.getLocalArea (&c, c.getLocalBounds());
        auto* parameter = parameterOf (c);
        if (parameter != nullptr)
            control.parameter = parameter->getName();

        bool known = true;
        // The first matching type wins, so the order of the tests decides for a class that fits
        // more than one. A TextDisplay without a parameter is plain lettering and does not count
        // as a readout.
        if (dynamic_cast<ImgKnob*> (&c) != nullptr)
            control.kind = Control::knob;
        else if (dynamic_cast<ImgSwitch*> (&c) != nullptr)
            control.kind = Control::selector;
        else if (auto* button = dynamic_cast<ImgButton*> (&c))
            control.kind = button->isMomentary() ? Control::momentary : Control::toggle;
        else if (dynamic_cast<EnumDisplay*> (&c) != nullptr)
            control.kind = Control::choice;
        else if (dynamic_cast<PresetNameDisplay*> (&c) != nullptr)
            control.kind = Control::presetName;
        else if (dynamic_cast<TextDisplay*> (&c) != nullptr && parameter != nullptr)
            control.kind = Control::readout;
        else if (&c == editor.getSettingsWidget())
            control.kind = Control::settings;
        else
            known = false;

        // The cast of a null parameter gives null, so unbound controls simply get no items.
        if (auto* choices = dynamic_cast<EnumParameter*> (parameter))
            control.items = choices->getItems();

        // Checks the component and each parent up to the editor. JUCE's own isShowing would also
        // demand a native window, which this editor does not have, and would answer false
        // throughout. The final comparison fails for a component that does not hang below the
        // editor.
        const auto visibleInEditor = [&editor] (juce::Component* shown)
        {
            for (; shown != nullptr && shown != &editor; shown = shown->getParentComponent())
                if (!shown->isVisible())
                    return false;
            return shown == &editor;
        };
        // Containers are searched further, and so are the children of a hidden control; those then
        // fail the visibility test themselves through their hidden parent.
        if (known && visibleInEditor (&c))
            found.push_back (control);
        else
            for (auto* child : c.getChildren())
                walk (*child);
    };
    walk (*root);
    return found;
}

// Opens the settings menu, measures its entries and takes its picture, then closes it again. When
// no window fits, the returned menu is left with its default values.
Reference::Menu Reference::settingsMenu()
{
    Menu menu;
    auto& editor = impl->instance.editor();
    // Read at once: the library builds the menu's window before it returns, and closes it at its
    // first look at a process that is not in front, as this one without a real window is not.
    editor.showSettingsMenu();
    // The library's item components carry no names: they are the menu's entries top down.
    const juce::StringArray texts{"MIDI", "GUI", "Quality", "Default State", "", "About"};
    // The menu is recognised by its traits: a visible child of the editor that stays on top and
    // has at least one child for each of the six texts.
    for (auto* window : editor.getChildren())
        if (window->isAlwaysOnTop() && window->isVisible() && window->getNumChildComponents() >= texts.size())
        {
            menu.window = window->getBounds();
            // A copy, so that sorting leaves the window's own child list alone. That list is in
            // z-order, which need not be the order from top to bottom.
            auto children = window->getChildren();
            std::sort (children.begin(), children.end(),
                       [] (auto* a, auto* b) { return a->getY() < b->getY(); });
            // The empty text holds the place of a child without a name at index 4. It is skipped,
            // but it must stay in the list, or "About" at index 5 would get the bounds of the
            // child above it.
            for (int i = 0; i < texts.size(); ++i)
                if (texts[i].isNotEmpty())
                    menu.items[texts[i]] = editor.getLocalArea (children[i], children[i]->getLocalBounds());
            menu.firstItemOffset = children[0]->getPosition();
            menu.itemHeight = children[0]->getHeight();
            // Has to be taken before the menus are dismissed below.
            menu.look = editor.createComponentSnapshot (menu.window, true, 1.0f);
        }
    // Dismissing takes effect through the message loop, so the loop runs until no component is
    // modal; otherwise the menu could still cover what is looked at next.
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopUntil ([&editor] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    return menu;
}

// Opens the preset browser, measures its search field and two buttons, and closes it. Without a
// browser the parts come back with their default values.
Reference::BrowserParts Reference::browserParts()
{
    BrowserParts parts;
    auto& editor = impl->instance.editor();
    auto* browser = editor.getContentBrowser (0);
    if (browser == nullptr)
        return parts;
    editor.presetActionRequested (editor.getPresetNameDisplay(), PresetAction::browse);
    runMessageLoop();
    // Places are given from the browser's bottom left corner, so y is negative for parts inside
    // it. With the browser at (100, 50) and 400 by 300 in size, the corner is (100, 350), and a
    // button at (420, 320) is noted as (320, -30).
    const auto bottomLeft = editor.getLocalArea (browser, browser->getLocalBounds()).getBottomLeft();
    const auto place = [&] (juce::Component& c)
    { return editor.getLocalArea (&c, c.getLocalBounds()) - bottomLeft; };
    parts = {place (browser->getSearchInput()), place (browser->okButton), place (browser->cancelButton)};
    browser->close (true);
    runMessageLoop();
    return parts;
}

// Sets the control's parameter by its text, lets the editor redraw and returns the control's part
// of it. An empty text leaves the parameter as it is. The value is not put back, so the next look
// starts from it.
juce::Image Reference::look (const Control& control, const juce::String& parameterText)
{
    auto& instance = impl->instance;
    if (parameterText.isNotEmpty())
        if (auto* p = instance.manager().getParameterByName (control.parameter))
            p->setValueFromText (parameterText, true);
    // The redraw follows the parameter through the message loop; a snapshot without this could
    // show the old value.
    runMessageLoop();
    auto& editor = instance.editor();
    return editor.createComponentSnapshot (control.drawn, true, 1.0f);
}

// Takes the control's picture while the question about the changed size is open, then answers it
// so that later looks are free of it.
juce::Image Reference::lookUnderTheSizeQuestion (const Control& control)
{
    auto& editor = impl->instance.editor();
    editor.showSizeChangedAlert();
    runMessageLoop();
    auto look = editor.createComponentSnapshot (control.drawn, true, 1.0f);
    if (auto* alert = editor.getSizeChangedAlert())
        alert->exitWithResult (Kelvra::AlertWindow::okId);
    runMessageLoop();
    return look;
}

// Like look, but by normalised value, for states that have no text of their own to set. The new
// value stays in place here too.
juce::Image Reference::lookAt (const Control& control, float normalised)
{
    auto& instance = impl->instance;
    if (auto* p = instance.manager().getParameterByName (control.parameter))
        p->setNormalisedValue (normalised, true);
    runMessageLoop();
    return instance.editor().createComponentSnapshot (control.drawn, true, 1.0f);
}

//==============================================================================
bool writeSettings (const juce::File& home, const SkinKey& skin)
{
    // Writes the settings below the given home folder so that the chosen skin is in them. The
    // nodes made below belong to this root element and live as long as it does.
    juce::XmlElement state ("PluginState");
    state.setAttribute ("application", "Skorvath 2");
    auto* editor = state.createNewChildElement ("Editor");
    auto* element = editor->createNewChildElement ("Skin");
    element->setAttribute ("theme", skin.theme);
    element->setAttribute ("name", skin.name);
    const auto folder = home.getChildFile (".config/Kelvra Group/Skorvath 2");
    // The file is written only if the folder exists or could be made; false covers both failures.
    return folder.createDirectory() && state.writeTo (folder.getChildFile ("Skorvath 2.ini"));
}

namespace
{
// Shared by both drivers, which keep their user presets at the same place below the home folder.
juce::File presetsBelow (const juce::File& home)
{
    return home.getChildFile (".config/Kelvra Group/Skorvath 2/UserStore/Presets");
}

//==============================================================================
class EmbeddedVst3Host : public HostDriver
{
public:
    explicit EmbeddedVst3Host (const juce::File& homeFolder)
        : home (homeFolder)
    {
    }

    ~EmbeddedVst3Host() override
    {
        // The window holds the plugin's editor, and an editor must be gone before the processor it
        // belongs to.
        window.reset();
        instance.reset();
    }

    juce::String getName() const override { return "VST3 in an embedding host"; }

    // Loads the bundle into this process and puts its editor into a host window. The bundle's path
    // is set at compile time; a build without it reports that and fails.
    bool open (juce::String& error) override
    {
#ifdef SKORVATH_VST3_BUNDLE
        // Xlib's default handler ends the whole program on an X error, so this comes before any
        // window of the plugin exists.
        windowtest::ignoreXErrors();
        instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
        if (instance == nullptr)
            return false;
        window = std::make_unique<windowtest::HostWindow> (*instance);
        if (window->editor == nullptr)
            error = "no editor";
        return window->editor != nullptr;
#else
        error = "no VST3 built";
        return false;
#endif
    }

    juce::Rectangle<int> editorOnScreen() override
    {
        return window != nullptr ? window->getScreenBounds() : juce::Rectangle<int>();
    }

    // No value means that nothing is loaded or no parameter has that name, which differs from a
    // parameter with an empty text.
    std::optional<juce::String> parameterText (const juce::String& name) override
    {
        if (auto* p = instance != nullptr ? hosted::findParameter (*instance, name) : nullptr)
            return p->getCurrentValueAsText();
        return std::nullopt;
    }

    bool setParameterText (const juce::String& name, const juce::String& text) override
    {
        return instance != nullptr && hosted::setParameterText (*instance, name, text);
    }

    std::optional<float> parameterValue (const juce::String& name) override
    {
        if (auto* p = instance != nullptr ? hosted::findParameter (*instance, name) : nullptr)
            return p->getValue();
        return std::nullopt;
    }

    // Goes through the host's notification, so listeners hear of the change as well. The value is
    // in the normalised range 0 to 1.
    bool setParameterValue (const juce::String& name, float normalised) override
    {
        auto* p = instance != nullptr ? hosted::findParameter (*instance, name) : nullptr;
        if (p == nullptr)
            return false;
        p->setValueNotifyingHost (normalised);
        return true;
    }

    // The plugin lives in this process and needs this program's message loop, so waiting must pump
    // it; a plain sleep would freeze the editor.
    bool runUntil (const std::function<bool()>& done, int limit) override
    {
        return windowtest::pumpUntil (done, limit);
    }

    juce::File userPresets() const override
    {
        return presetsBelow (home);
    }

    // These four are defined further down, after the X helpers they call.
    bool keyboardInEditor() override;
    juce::Rectangle<int> hostWindowOnScreen() override;
    bool hostHasKeyboard() override;
    bool hostTakesKeyboard() override;

private:
    juce::File home;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<windowtest::HostWindow> window;
};

//==============================================================================
struct Display
{
    ::Display* d = XOpenDisplay (nullptr);
    // Closes the connection at the end of the scope. XOpenDisplay gives null when no display can
    // be reached, so users test d first. The struct hides Xlib's type of the same name inside this
    // namespace, which is why that one is written ::Display.
    ~Display()
    {
        if (d != nullptr)
            XCloseDisplay (d);
    }
};

// The deepest window of exactly the size given.
Window findInside (::Display* d, Window w, juce::Point<int> size, int depth = 0)
{
    XWindowAttributes a;
    // A window that is not viewable is left out with all that lies inside it, and the depth limit
    // bounds the recursion. An attribute call fails for a window that vanished meanwhile, which
    // counts as not found.
    if (depth > 10 || XGetWindowAttributes (d, w, &a) == 0 || a.map_state != IsViewable)
        return 0;
    Window root, parent, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count) != 0)
    {
        // Children are tried before the window itself, which is what makes the deepest match win.
        // For 800 by 600 in a frame of 804 by 630 holding a client and its child, both 800 by 600,
        // the child is returned. The root, at depth 0, is not accepted even if its size fits.
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findInside (d, children[i], size, depth + 1);
        if (children != nullptr)
            XFree (children);
    }
    // The deepest such window is the editor's, inside the host's frames.
    if (found == 0 && depth > 0 && a.width == size.x && a.height == size.y)
        found = w;
    return found;
}

// The programs a host driver starts end with this program, also when it is killed.
const juce::String endsWithThisProgram ("exec setpriv --pdeathsig KILL ");

// JACK keeps a machine-wide table of at most eight servers in /dev/shm, and an entry of a server
// that was killed stays there for good: runs with servers of their own names would soon find
// it full, and so would one program that starts more than eight servers in turn. This program
// runs in a mount namespace of its own (windowtest::isolatedSharedRoot), so each server gets a
// private, empty /dev/shm there, mounted over the one of the server before.
bool givePrivateShm (juce::String& error)
{
    // Without a namespace of its own, the mount below would cover the /dev/shm of the whole
    // machine.
    if (windowtest::isolatedSharedRoot() == juce::File())
    {
        error = "no mount namespace of this program's own: " + windowtest::isolationError();
        return false;
    }
    // Mode 1777 lets any user create files there but delete only their own, as is usual for
    // /dev/shm.
    if (mount ("skorvath-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
    {
        error = "no private /dev/shm: " + juce::String (std::strerror (errno));
        return false;
    }
    return true;
}

// Whether the X server's keyboard focus is the window or lies inside it.
bool focusIsInside (Window window)
{
    Display display;
    if (display.d == nullptr || window == 0)
        return false;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (display.d, &focused, &revert);
    // Climbs from the focused window towards the root and looks for the window on the way. None
    // and PointerRoot are special values and not windows, so they end the search. The step limit
    // bounds the loop.
    for (int depth = 0; focused != 0 && focused != PointerRoot && depth < 64; ++depth)
    {
        if (focused == window)
            return true;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display.d, focused, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        // The top has been reached without meeting the window, so the focus lies elsewhere.
        if (parent == root)
            return false;
        focused = parent;
    }
    return false;
}

// The application's top-level window around a window: the one the window manager marks as its
// client (WM_STATE), else the child of the root.
Window topLevelOf (::Display* d, Window window)
{
    // With True the atom is looked up but not created. None means that no client has ever used the
    // name, so there is no mark to look for and the child of the root is taken.
    const auto state = XInternAtom (d, "WM_STATE", True);
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        if (state != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The call also succeeds for a window without the property and then reports the type
            // None, so both are tested.
            const bool client = XGetWindowProperty (d, window, state, 0, 2, False, AnyPropertyType, &type,
                                                    &format, &count, &after, &data) == Success &&
                                type != None;
            if (data != nullptr)
                XFree (data);
            if (client)
                return window;
        }
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        // From an editor inside a client inside a window manager's frame, the climb stops at the
        // marked client above and does not get here. Without a window manager the client itself is
        // the root's child and is returned here.
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

// Gives the keyboard to the application around the window, not to the window itself. True means
// the request was sent; whether the focus went there is for the focus queries to tell.
bool focusTopLevelOf (Window window)
{
    Display display;
    if (display.d == nullptr || window == 0)
        return false;
    const auto topLevel = topLevelOf (display.d, window);
    if (topLevel == 0)
        return false;
    XSetInputFocus (display.d, topLevel, RevertToParent, CurrentTime);
    // Makes sure the server has handled the request before the connection closes and the caller
    // goes on.
    XSync (display.d, False);
    return true;
}

// Whether the X keyboard focus lies in the top-level window around the window.
bool focusInTopLevelOf (Window window)
{
    Display display;
    if (display.d == nullptr || window == 0)
        return false;
    // A top level of 0 is answered with false by focusIsInside.
    return focusIsInside (topLevelOf (display.d, window));
}

// The top-level window around a window, on the screen.
juce::Rectangle<int> topLevelOnScreen (Window window)
{
    Display display;
    if (display.d == nullptr || window == 0)
        return {};
    const auto topLevel = topLevelOf (display.d, window);
    XWindowAttributes a;
    if (topLevel == 0 || XGetWindowAttributes (display.d, topLevel, &a) == 0)
        return {};
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root. A client at (1, 24) in a frame at (100, 100)
    // comes out at (101, 124).
    XTranslateCoordinates (display.d, topLevel, DefaultRootWindow (display.d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// On Linux the peer's native handle is the X window's number carried in a pointer, hence the
// double cast.
juce::Rectangle<int> EmbeddedVst3Host::hostWindowOnScreen()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr ? topLevelOnScreen ((Window)(juce::pointer_sized_uint)peer->getNativeHandle())
                           : juce::Rectangle<int>();
}

// The focus must be in the host's top-level window but outside the editor, since the first test
// alone is also true while the editor has it.
bool EmbeddedVst3Host::hostHasKeyboard()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr && focusInTopLevelOf ((Window)(juce::pointer_sized_uint)peer->getNativeHandle()) &&
           !keyboardInEditor();
}

bool EmbeddedVst3Host::hostTakesKeyboard()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr && focusTopLevelOf ((Window)(juce::pointer_sized_uint)peer->getNativeHandle());
}

bool EmbeddedVst3Host::keyboardInEditor()
{
    // The editor's window is the bundle's, inside the host's own.
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return false;
    const auto hostWindow = (Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    Display display;
    Window focused = 0;
    int revert = 0;
    if (display.d == nullptr)
        return false;
    XGetInputFocus (display.d, &focused, &revert);
    // The host's own window counts as the host, so only a focused window strictly below it is the
    // editor's.
    return focused != hostWindow && focusIsInside (hostWindow);
}

// Drives the LV2 in a separate jalv process with a JACK server of its own. What is known of the
// plugin comes from its windows, so the parameter methods have nothing to give.
class JalvHost : public HostDriver
{
public:
    JalvHost (const juce::File& homeFolder, juce::Point<int> editorSize)
        : home (homeFolder)
        , size (editorSize)
    {
    }

    ~JalvHost() override
    {
        // Deleting a ChildProcess does not end its program, so both are killed here, the client
        // before its server.
        for (auto* p : {&jalv, &jack})
            if (p->isRunning())
                p->kill();
    }

    juce::String getName() const override { return "LV2 in jalv.gtk3"; }

    // Starts the server, waits until it answers, starts jalv and waits for a window of the
    // editor's size. Each step needs the one before. On failure a server already running is left
    // to the destructor.
    bool open (juce::String& error) override
    {
#ifdef SKORVATH_LV2_BUNDLE
        if (!givePrivateShm (error))
            return false;

        // A server name of this run's own, so parallel runs never meet.
        const auto server = "skorvath-" + juce::String (juce::Time::currentTimeMillis()) + "-" +
                            juce::String (juce::Random::getSystemRandom().nextInt (1000000));
        // All three commands get the same settings, so they agree on the server's name and the
        // home folder. LV2_PATH names folders that hold bundles, hence the parent of the bundle.
        // The quotes keep paths with spaces whole.
        const auto env = "HOME='" + home.getFullPathName() + "' XDG_CONFIG_HOME='" +
                         home.getChildFile (".config").getFullPathName() + "' JACK_DEFAULT_SERVER='" +
                         server + "' JACK_NO_AUDIO_RESERVATION=1 LV2_PATH='" +
                         juce::File (SKORVATH_LV2_BUNDLE).getParentDirectory().getFullPathName() + "' ";
        // With exec the shell is replaced by the program, so kill reaches jackd itself and not a
        // shell in front of it. The dummy driver needs no sound card.
        if (!jack.start (juce::StringArray{
                "/bin/sh", "-c", env + endsWithThisProgram + "jackd --no-realtime -d dummy -r 48000 -p 512"}))
        {
            error = "jackd did not start";
            return false;
        }

        // jalv gives up at once when the server is not there yet.
        juce::ChildProcess wait;
        // jack_wait gives up after 60 seconds; the outer limit of 90 lets it end by itself and
        // leave its message. The server is checked as well, since it may have ended in the
        // meantime.
        if (!wait.start (juce::StringArray{"/bin/sh", "-c", env + "exec jack_wait -w -t 60"}) ||
            !wait.waitForProcessToFinish (90000) || wait.getExitCode() != 0 || !jack.isRunning())
        {
            // Reading all output waits for the program's end, so the server's output is read only
            // when it is no longer running.
            error = "the JACK server did not come up:\n" + wait.readAllProcessOutput() +
                    (jack.isRunning() ? juce::String() : jack.readAllProcessOutput());
            return false;
        }

        if (!jalv.start (juce::StringArray{"/bin/sh", "-c",
                                           env + endsWithThisProgram + "jalv.gtk3 '" SKORVATH_LV2_URI "'"}))
        {
            error = "jalv.gtk3 did not start";
            return false;
        }
        // The window belongs to another process and sends no notice here, so it is searched for
        // again and again for up to a minute.
        const bool shown = runUntil ([this] { return findEditorWindow(); }, 60000);
        if (!shown)
        {
            // Its output is all there once it has ended.
            jalv.kill();
            error = "jalv showed no editor of " + size.toString() + ":\n" + jalv.readAllProcessOutput();
        }
        return shown;
#else
        error = "no LV2 built";
        return false;
#endif
    }

    // Asks the server anew each time, so a moved window is followed. Empty when jalv has ended or
    // no editor window was found.
    juce::Rectangle<int> editorOnScreen() override
    {
        Display display;
        XWindowAttributes a;
        if (display.d == nullptr || !jalv.isRunning() || editorWindow == 0 ||
            XGetWindowAttributes (display.d, editorWindow, &a) == 0)
            return {};
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display.d, editorWindow, DefaultRootWindow (display.d), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    juce::Rectangle<int> hostWindowOnScreen() override
    {
        return jalv.isRunning() ? topLevelOnScreen (editorWindow) : juce::Rectangle<int>();
    }

    /** The editor's window: the deepest one of exactly the editor's size. */
    bool findEditorWindow()
    {
        Display display;
        if (display.d == nullptr || !jalv.isRunning())
            return false;
        // Windows of other programs may vanish between being listed and being asked about; the
        // resulting X error must not end this program.
        windowtest::ignoreXErrors();
        // Kept for the position and focus methods. A search that finds nothing sets it back to 0.
        editorWindow = findInside (display.d, DefaultRootWindow (display.d), size);
        return editorWindow != 0;
    }

    // The parameters live in jalv's process. No value here, and false from the setters, mean that
    // this host cannot tell or set them, so callers need another way, such as the editor's
    // picture.
    std::optional<juce::String> parameterText (const juce::String&) override
    {
        return std::nullopt;
    }
    bool setParameterText (const juce::String&, const juce::String&) override
    {
        return false;
    }
    std::optional<float> parameterValue (const juce::String&) override
    {
        return std::nullopt;
    }
    bool setParameterValue (const juce::String&, float) override
    {
        return false;
    }

    bool runUntil (const std::function<bool()>& done, int limit) override
    {
        // jalv runs on its own: this program only waits and looks.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)limit;
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the limit in milliseconds.
        while (!done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (10);
        }
        return true;
    }

    juce::File userPresets() const override
    {
        return presetsBelow (home);
    }

    // Unlike in the VST3 host, the window kept here is the editor's own, so focus on it or on
    // anything inside it counts.
    bool keyboardInEditor() override
    {
        return focusIsInside (editorWindow);
    }

    bool hostTakesKeyboard() override
    {
        return focusTopLevelOf (editorWindow);
    }

    bool hostHasKeyboard() override
    {
        return focusInTopLevelOf (editorWindow) && !keyboardInEditor();
    }

private:
    juce::File home;
    juce::Point<int> size;
    Window editorWindow = 0;
    juce::ChildProcess jack, jalv;
};
} // namespace

//==============================================================================
struct OtherApplication::Impl
{
    // Stays open as long as the object lives: the X server destroys a client's windows when its
    // connection closes.
    Display display;
    Window window = 0;
};

// Puts up a plain second window, which stands for some other program beside the host. Without a
// display the window stays 0 and the other methods report nothing shown.
OtherApplication::OtherApplication()
    : impl (std::make_unique<Impl>())
{
    auto* d = impl->display.d;
    if (d == nullptr)
        return;
    const auto screen = DefaultScreen (d);
    impl->window =
        XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, 320, 200, 0, BlackPixel (d, screen), 0x3060a0);
    XStoreName (d, impl->window, "Another application");
    // Placed where asked, as a user moved it there.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    XSetWMNormalHints (d, impl->window, &hints);
    XMapRaised (d, impl->window);
    // Sends the requests out, but a window manager may map the window later, so wait for isShown
    // before relying on it.
    XSync (d, False);
}

OtherApplication::~OtherApplication()
{
    if (impl->window != 0)
    {
        XDestroyWindow (impl->display.d, impl->window);
        XSync (impl->display.d, False);
    }
}

bool OtherApplication::isShown() const
{
    XWindowAttributes a;
    return impl->window != 0 && XGetWindowAttributes (impl->display.d, impl->window, &a) != 0 &&
           a.map_state == IsViewable;
}

// The area of the window itself in screen coordinates, without a frame the window manager may add.
juce::Rectangle<int> OtherApplication::bounds() const
{
    XWindowAttributes a;
    if (impl->window == 0 || XGetWindowAttributes (impl->display.d, impl->window, &a) == 0)
        return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (impl->display.d, impl->window, DefaultRootWindow (impl->display.d), 0, 0, &x, &y,
                           &child);
    return {x, y, a.width, a.height};
}

bool OtherApplication::hasKeyboard() const
{
    // Asked over another connection, which works because window numbers hold for the whole server.
    return focusIsInside (impl->window);
}

// Starts openbox and returns once it manages the display. The process belongs to the caller, who
// also has to end it, since deleting the object does not.
bool startWindowManager (juce::ChildProcess& process, juce::String& error)
{
    if (!process.start (juce::StringArray{"/bin/sh", "-c", endsWithThisProgram + "openbox"}))
    {
        error = "openbox did not start (scripts/setup.sh installs it)";
        return false;
    }

    // Managing once it names itself on the root window.
    const auto managing = []
    {
        Display display;
        if (display.d == nullptr)
            return false;
        // None means that no window manager has named itself on this server yet.
        const auto check = XInternAtom (display.d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named = XGetWindowProperty (display.d, DefaultRootWindow (display.d), check, 0, 1, False,
                                               XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr)
            XFree (data);
        return named;
    };
    // The wait also ends when openbox dies, so a failed start does not cost the full minute. The
    // second call to managing then tells success from such an early end.
    if (!windowtest::pumpUntil ([&] { return managing() || !process.isRunning(); }, 60000) || !managing())
    {
        // Killed first, because reading all the output of a running program would not return.
        if (process.isRunning())
            process.kill();
        error = "openbox does not manage the display:\n" + process.readAllProcessOutput();
        return false;
    }
    return true;
}

std::unique_ptr<HostDriver> makeEmbeddedVst3Host (const juce::File& home)
{
    return std::make_unique<EmbeddedVst3Host> (home);
}

// Looks for the shared AddressSanitizer library among the files mapped into this process, so it
// answers for the running program and not for build settings.
bool runsSanitized()
{
    return juce::File ("/proc/self/maps").loadFileAsString().contains ("/libasan.so");
}

// Returns null and the reason in whyNot when a needed program is missing, before anything is
// started.
std::unique_ptr<HostDriver> makeJalvHost (const juce::File& home, juce::Point<int> editorSize,
                                          juce::String& whyNot)
{
    const auto installed = [] (const juce::String& program)
    {
        // Searches the folders of PATH as a shell would, with a usual default when the variable is
        // not set.
        for (const auto& folder : juce::StringArray::fromTokens (
                 juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", ""))
            if (juce::File (folder).getChildFile (program).existsAsFile())
                return true;
        return false;
    };
    for (const auto* program : {"jalv.gtk3", "jackd"})
        if (!installed (program))
        {
            whyNot = juce::String (program) + " is not installed (scripts/setup.sh installs it)";
            return nullptr;
        }
    return std::make_unique<JalvHost> (home, editorSize);
}

//==============================================================================
namespace
{
// Sends a batch of events over one connection, in the order they are made. False means no display
// or no XTEST extension. True means the server has taken them, not that the host has reacted, so
// callers let the host run afterwards.
bool send (const std::function<void (::Display*)>& events)
{
    Display display;
    int event, error, major, minor;
    if (display.d == nullptr || !XTestQueryExtension (display.d, &event, &error, &major, &minor))
        return false;
    events (display.d);
    XSync (display.d, False);
    return true;
}
} // namespace

// The point is in screen coordinates; -1 stands for the screen the pointer is on.
bool moveTo (juce::Point<int> at)
{
    return send ([&] (::Display* d) { XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime); });
}

// Without a hold, press and release go out in one batch. With one, the release follows in a second
// batch after the host has run for that time.
bool press (HostDriver& host, juce::Point<int> at, int holdMilliseconds)
{
    if (!send (
            [&] (::Display* d)
            {
                XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
                XTestFakeButtonEvent (d, Button1, True, CurrentTime);
                if (holdMilliseconds <= 0)
                    XTestFakeButtonEvent (d, Button1, False, CurrentTime);
            }))
        return false;

    if (holdMilliseconds <= 0)
        return true;

    // The hold is the slow press itself: the host runs meanwhile.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)holdMilliseconds;
    // The limit lies a second above the hold, so the condition ends the wait and not the limit:
    // for 500 ms it is met at 500, while the limit is 1500.
    host.runUntil ([until] { return juce::Time::getMillisecondCounter() >= until; }, holdMilliseconds + 1000);
    return send ([] (::Display* d) { XTestFakeButtonEvent (d, Button1, False, CurrentTime); });
}

// The button stays down on the server, even after the connection closes, until buttonUp is called
// with the same button.
bool buttonDown (juce::Point<int> at, unsigned int button)
{
    return send (
        [&] (::Display* d)
        {
            XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
            XTestFakeButtonEvent (d, button, True, CurrentTime);
        });
}

bool buttonUp (unsigned int button)
{
    return send ([&] (::Display* d) { XTestFakeButtonEvent (d, button, False, CurrentTime); });
}

bool rightClick (juce::Point<int> at)
{
    return buttonDown (at, Button3) && buttonUp (Button3);
}

// Holds the left shift key around a click. The flag is needed because send succeeds even when the
// keyboard map has no such key and nothing was sent; it is read after send has run, as && goes
// from left to right.
bool shiftClick (juce::Point<int> at)
{
    bool shift = false;
    return send (
               [&] (::Display* d)
               {
                   const auto code = XKeysymToKeycode (d, XK_Shift_L);
                   shift = code != 0;
                   if (!shift)
                       return;
                   XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
                   XTestFakeKeyEvent (d, code, True, CurrentTime);
                   XTestFakeButtonEvent (d, Button1, True, CurrentTime);
                   XTestFakeButtonEvent (d, Button1, False, CurrentTime);
                   // Released in the same batch, so shift does not stay down for later input.
                   XTestFakeKeyEvent (d, code, False, CurrentTime);
               }) &&
           shift;
}

// Presses at the start, moves in eight steps and releases at the end, with the host running
// between the steps so that it can follow the motion instead of seeing one jump.
bool drag (HostDriver& host, juce::Point<int> from, juce::Point<int> to)
{
    if (!send (
            [&] (::Display* d)
            {
                XTestFakeMotionEvent (d, -1, from.x, from.y, CurrentTime);
                XTestFakeButtonEvent (d, Button1, True, CurrentTime);
            }))
        return false;

    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplied before dividing, as i / steps alone would be 0 up to the last step. From (10,
        // 10) to (50, 30) the first point is (15, 12), with the half cut off, and the eighth is
        // exactly (50, 30).
        const auto at = from + (to - from) * i / steps;
        moveTo (at);
        int seen = 0;
        // The condition counts its own calls and holds at the fourth, which gives the host a few
        // turns for each step. In the jalv driver that is three sleeps of 10 ms.
        host.runUntil ([&seen] { return ++seen > 3; }, 1000);
    }
    return send ([] (::Display* d) { XTestFakeButtonEvent (d, Button1, False, CurrentTime); });
}

bool wheel (juce::Point<int> at, int steps)
{
    return send (
        [&] (::Display* d)
        {
            XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
            // X reports the wheel as buttons, 4 for up and 5 for down. So 2 steps are two clicks
            // of button 4, -3 are three of button 5, and 0 only moves the pointer.
            const unsigned int button = steps > 0 ? Button4 : Button5;
            for (int i = 0; i < std::abs (steps); ++i)
            {
                XTestFakeButtonEvent (d, button, True, CurrentTime);
                XTestFakeButtonEvent (d, button, False, CurrentTime);
            }
        });
}

} // namespace realhand
