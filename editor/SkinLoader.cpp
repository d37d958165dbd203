#include "editor/SkinLoader.h"

#include "editor/WidgetFactory.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/FrontWindow.h"
#include "widgets/containers/Panel.h"

const char* const SkinLoader::loadingText = "LOADING SKIN";
const char* const SkinLoader::restoringText = "RESTORING SKIN";

SkinLoader::SkinLoader (juce::Component& editorComponent, Owner& loaderOwner)
    : juce::Thread ("SkinLoader")
    , editor (editorComponent)
    , owner (loaderOwner)
{
    setInterceptsMouseClicks (true, true);
}

SkinLoader::~SkinLoader()
{
    stopTimer();
    // A thread still waiting for the message-manager lock gives up and builds nothing.
    stopThread (10000);
}

bool SkinLoader::load (const SkinKey& newKey, const juce::File& package, bool async, bool restoring)
{
    if (busy)
        return false;

    busy = true;
    statusText = restoring ? restoringText : loadingText;
    started.exchange (0);
    key = newKey;
    path = package;

    setBounds (editor.getLocalBounds());
    FrontWindow::showCentredIn (editor, *this, FrontWindow::modal);

    if (async)
    {
        startTimer (tickMilliseconds);
        return true;
    }

    loadSkin (owner, path, skin, root);
    finish();
    return true;
}

void SkinLoader::timerCallback()
{
    if (started.exchange (1) == 0)
    {
        done.exchange (0);
        startThread();
    }

    if (done.exchange (0) == 1)
    {
        stopTimer();
        finish();
        return;
    }

    repaint();
}

void SkinLoader::run()
{
    // The key and the path do not change while a load runs; the thread works on its own copy.
    const auto package = path;
    const juce::MessageManagerLock messageThreadHeld (this);

    if (!messageThreadHeld.lockWasGained())
        return;

    loadSkin (owner, package, skin, root);
    done.exchange (1);
}

void SkinLoader::loadSkin (Owner& loaderOwner, const juce::File& package, std::unique_ptr<Skin>& loadedSkin,
                           std::unique_ptr<juce::Component>& loadedRoot)
{
    loadedRoot.reset();
    loadedSkin.reset();
    loadedSkin = loaderOwner.openSkinPackage (package);

    if (loadedSkin == nullptr)
        return;

    auto built = WidgetFactory::createRootComponent (*loadedSkin, {});

    if (dynamic_cast<Panel*> (built.get()) != nullptr)
        loadedRoot = std::move (built);
}

void SkinLoader::finish()
{
    // The thread has left the lock by now; let it return before the next load starts it again.
    waitForThreadToExit (-1);

    auto loadedSkin = std::move (skin);
    auto loadedRoot = std::move (root);
    owner.skinLoaded (key, path, loadedSkin, loadedRoot);

    // The widgets keep what they need of the skin; the skin itself ends here.
    loadedRoot.reset();
    loadedSkin.reset();

    FrontWindow::closeIn (editor, *this);
    started.exchange (0);
    busy = false;
    owner.skinLoadFinished();
}

void SkinLoader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.65f));
    g.setColour (juce::Colours::white);
    g.setFont (DefaultLookAndFeel::getDefaultFont (20).withHeight ((float)getWidth() * 0.05f));
    g.drawText (statusText, getLocalBounds(), juce::Justification::centred, true);
}

void SkinLoader::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    repaint();
}
