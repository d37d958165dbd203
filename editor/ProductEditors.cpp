/*
 * Creates the plug-in editors and gives the product ones their level meters, clip lights and a
 * preset browser that unfolds below the skin. Applying a skin comes first: it records the skin's
 * height, finds the animated widgets and works out the browser's area. Opening the browser places
 * it again, possibly raising the window, and enlarges the editor; closing returns the editor to
 * the skin's height and moves the window back. Refreshing carries levels from the processing core
 * to the widgets, and the Skorvath editor extends each of these steps by calling its base class
 * first.
 */
#include "editor/ProductEditors.h"

#include <cmath>

#include "SkorvathBinaryData.h"
#include "browser/ContentBrowser.h"
#include "dsp/SkorvathCore.h"
#include "dsp/VelquorEffectCore.h"
#include "editor/SkinWidgets.h"
#include "plugin/Skorvath.h"
#include "plugin/VelquorEffect.h"
#include "widgets/base/ImageStripComponent.h"

namespace
{
// A widget without frames is skipped, so a skin may leave out a meter or light.
void showLevel (juce::Component* widget, float level)
{
    if (auto* frames = SkinWidgets::framesOf (widget))
        frames->setFrameFromValue (level);
}
} // namespace

PluginEditor* createBasePluginEditor (BasePlugin& plugin)
{
    return new BasePluginEditor (plugin);
}

PluginEditor* createVelquorEffectEditor (VelquorEffect& effect)
{
    return new VelquorEffectEditor (effect);
}

PluginEditor* createSkorvathEditor (Skorvath& product)
{
    return new SkorvathEditor (product);
}

//==============================================================================
VelquorEffectEditor::VelquorEffectEditor (VelquorEffect& effectObject)
    : BasePluginEditor (effectObject)
    , effect (effectObject)
{
}

float VelquorEffectEditor::decayed (float level) noexcept
{
    // Each step keeps 67.5 percent: 1, 0.675, 0.456 and so on. Levels of 0.01 or less become
    // exactly 0, so a full meter is at rest after 13 steps instead of creeping on.
    return level > 0.01f ? 0.675f * level : 0.0f;
}

void VelquorEffectEditor::skinApplied (Skin& skin, const SkinKey&, const SkinKey&)
{
    // Taken while the editor has the skin's size; placing and closing the browser both rely on it.
    skinHeight = getHeight();
    leftMeter = SkinWidgets::findAnimation (skin, "LeftVUMeter");
    rightMeter = SkinWidgets::findAnimation (skin, "RightVUMeter");
    placeBrowser();
}

void VelquorEffectEditor::placeBrowser (bool mayMoveWindow)
{
    // Below the skin, as high as the skin in steps of 20 pixels, but never past the bottom of
    // the display. Opening with too little room below moves the window up as far as the display
    // allows, so the browser does not cover the skin; only a display too small for both makes it
    // cover the skin's lower part, its buttons on screen.
    const int preferred = (skinHeight / 20) * 20;
    // Capped at the preferred height, because the limiting below needs a lower bound that does not
    // exceed the upper one.
    const int least = juce::jmin (preferred, juce::roundToInt (minimumBrowserHeight * getScaleFactor()));
    const auto room = getWindowRoom();
    int height = preferred, top = skinHeight;

    if (room.isKnown() && !room.editor.isEmpty())
    {
        // The room below the editor as it is now, in screen pixels and then the editor's own.
        int below =
            room.roomBelow() - juce::roundToInt ((float)(getHeight() - skinHeight) / getSystemScale());
        // Dividing by the system scale gives screen pixels, rounded up so the full height fits:
        // 500 at scale 1.5 needs 334.
        const int wanted = (int)std::ceil ((float)preferred / getSystemScale());

        if (mayMoveWindow && below < wanted && room.roomAbove() > 0)
        {
            // With 200 pixels below, 600 wanted and 300 above, the window rises by 300 and the
            // room below becomes 500.
            const int shift = juce::jmin (room.roomAbove(), wanted - juce::jmax (0, below));
            if (WindowRoom::moveWindowUp (*this, shift))
            {
                below += shift;
                // Added up only after a successful move, so that closing can undo exactly what was
                // moved.
                windowRaised += shift;
            }
        }

        const int available = (int)((float)juce::jmax (0, below) * getSystemScale());
        height = juce::jlimit (least, preferred, (available / 20) * 20);
        // The browser overlaps the skin only when the least height exceeds the room. With 90
        // available and a least height of 200, it starts 110 above the skin's lower edge.
        top = skinHeight - juce::jmax (0, height - available);
    }

    // Stored even when there is no browser yet; browserCreated uses it later.
    browserArea = {0, juce::jmax (0, top), getWidth(), height};

    if (presetBrowser != nullptr)
        ScaledGUI::setScaledBounds (*presetBrowser, browserArea, this);
}

void VelquorEffectEditor::browserCreated (ContentBrowser& made)
{
    // Made after the skin: it goes where the skin left room for it.
    if (!browserArea.isEmpty())
        ScaledGUI::setScaledBounds (made, browserArea, this);

    // Replaces the callback from createGenericPresetBrowser, so the snapshot has to be taken here
    // as well.
    made.onOpen = [this] (ContentBrowser&)
    {
        // Must precede setSize, which reads the area chosen here. The editor never becomes lower
        // than the skin, even if the browser ends above its edge.
        placeBrowser (true);
        setSize (getWidth(), juce::jmax (skinHeight, browserArea.getBottom()));
        // Above the skin, which it may cover in part.
        if (presetBrowser != nullptr)
            presetBrowser->toFront (false);
        presetSnapshot = Preset();
        plugin.capturePreset (&presetSnapshot, 0);
    };

    made.onClose = [this] (ContentBrowser& browser, bool accepted)
    {
        if (!accepted)
        {
            plugin.loadPreset (&presetSnapshot, 0, true);
            presetSnapshot = Preset();
        }

        // The editor shrinks only once the browser is really closed; if it is still open at this
        // call, the layout stays.
        if (!browser.isOpen())
        {
            setSize (getWidth(), skinHeight);
            // The window goes back to where it was before the browser moved it up.
            if (windowRaised != 0 && WindowRoom::moveWindowUp (*this, -windowRaised))
                windowRaised = 0;
            juce::Component::unfocusAllComponents();
        }
    };
}

void VelquorEffectEditor::presetActionRequested (PresetNameDisplay* display, int action)
{
    // Browse is handled here because this editor passes a different first argument to open. Other
    // actions, and browse without a browser, go to the base class.
    if (action == PresetAction::browse && display == getPresetNameDisplay())
    {
        if (auto* browser = getContentBrowser (0))
        {
            if (browser->isOpen())
                browser->close (true);
            else
                browser->open (false, this);

            return;
        }
    }

    BasePluginEditor::presetActionRequested (display, action);
}

void VelquorEffectEditor::refreshGui (bool visible)
{
    BasePluginEditor::refreshGui (visible);

    // Read once, so that both branches below act on the same answer.
    const bool prepared = effect.prepared.load() == 1;

    if (prepared)
    {
        // If the core is of another type, the meters keep their last levels.
        if (auto* core = dynamic_cast<VelquorEffectCore*> (effect.getCore()))
        {
            leftLevel = core->getMeterLevelLeft();
            rightLevel = core->getMeterLevelRight();
        }
    }

    showLevel (leftMeter.getComponent(), leftLevel);
    showLevel (rightMeter.getComponent(), rightLevel);

    // Without a prepared effect no new levels arrive, so the last ones fall a step per refresh,
    // after being shown.
    if (!prepared)
    {
        leftLevel = decayed (leftLevel);
        rightLevel = decayed (rightLevel);
    }
}

//==============================================================================
SkorvathEditor::SkorvathEditor (Skorvath& productObject)
    : VelquorEffectEditor (productObject)
    , product (productObject)
{
}

void SkorvathEditor::skinApplied (Skin& skin, const SkinKey& previous, const SkinKey& current)
{
    VelquorEffectEditor::skinApplied (skin, previous, current);
    leftClipLed = SkinWidgets::findAnimation (skin, "LeftClipLed");
    rightClipLed = SkinWidgets::findAnimation (skin, "RightClipLed");
}

void SkorvathEditor::refreshGui (bool visible)
{
    VelquorEffectEditor::refreshGui (visible);

    // Unlike the meters, the clip lights do not decay; they hold their last frame until the
    // product is prepared again.
    if (product.prepared.load() != 1)
        return;

    if (auto* core = dynamic_cast<SkorvathCore*> (product.getCore()))
    {
        // The two lights stand for the positive and negative clip levels, not for the left and
        // right channels.
        showLevel (leftClipLed.getComponent(), core->getPositiveClipLevel());
        showLevel (rightClipLed.getComponent(), core->getNegativeClipLevel());
    }
}

std::unique_ptr<juce::Drawable> SkorvathEditor::createLogoDrawable()
{
    return DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                      (size_t)SkorvathBinaryData::logo_svgSize);
}
