#include "editor/ProductEditors.h"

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
    return level > 0.01f ? 0.675f * level : 0.0f;
}

void VelquorEffectEditor::skinApplied (Skin& skin, const SkinKey&, const SkinKey&)
{
    skinHeight = getHeight();
    leftMeter = SkinWidgets::findAnimation (skin, "LeftVUMeter");
    rightMeter = SkinWidgets::findAnimation (skin, "RightVUMeter");
    placeBrowser();
}

void VelquorEffectEditor::placeBrowser()
{
    // Below the skin, as high as the skin in steps of 20 pixels, but never past the bottom of
    // the display: the window stays where it is, so the browser gets the room below the skin.
    // With too little room it covers the skin's lower part instead, its buttons on screen.
    const int preferred = (skinHeight / 20) * 20;
    const int least = juce::jmin (preferred, juce::roundToInt (minimumBrowserHeight * getScaleFactor()));
    const auto room = getWindowRoom();
    int height = preferred, top = skinHeight;

    if (room.isKnown() && !room.editor.isEmpty())
    {
        // The room below the editor as it is now, in the editor's own pixels.
        const int below =
            room.roomBelow() - juce::roundToInt ((float)(getHeight() - skinHeight) / getSystemScale());
        const int available = (int)((float)juce::jmax (0, below) * getSystemScale());
        height = juce::jlimit (least, preferred, (available / 20) * 20);
        top = skinHeight - juce::jmax (0, height - available);
    }

    browserArea = {0, juce::jmax (0, top), getWidth(), height};

    if (presetBrowser != nullptr)
        ScaledGUI::setScaledBounds (*presetBrowser, browserArea, this);
}

void VelquorEffectEditor::browserCreated (ContentBrowser& made)
{
    // Made after the skin: it goes where the skin left room for it.
    if (!browserArea.isEmpty())
        ScaledGUI::setScaledBounds (made, browserArea, this);

    made.onOpen = [this] (ContentBrowser&)
    {
        placeBrowser();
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

        if (!browser.isOpen())
        {
            setSize (getWidth(), skinHeight);
            juce::Component::unfocusAllComponents();
        }
    };
}

void VelquorEffectEditor::presetActionRequested (PresetNameDisplay* display, int action)
{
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

    const bool prepared = effect.prepared.load() == 1;

    if (prepared)
    {
        if (auto* core = dynamic_cast<VelquorEffectCore*> (effect.getCore()))
        {
            leftLevel = core->getMeterLevelLeft();
            rightLevel = core->getMeterLevelRight();
        }
    }

    showLevel (leftMeter.getComponent(), leftLevel);
    showLevel (rightMeter.getComponent(), rightLevel);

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

    if (product.prepared.load() != 1)
        return;

    if (auto* core = dynamic_cast<SkorvathCore*> (product.getCore()))
    {
        showLevel (leftClipLed.getComponent(), core->getPositiveClipLevel());
        showLevel (rightClipLed.getComponent(), core->getNegativeClipLevel());
    }
}

std::unique_ptr<juce::Drawable> SkorvathEditor::createLogoDrawable()
{
    return DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::logo_svg,
                                                      (size_t)SkorvathBinaryData::logo_svgSize);
}
