#pragma once

#include "editor/BasePluginEditor.h"

class Skorvath;
class VelquorEffect;

/** The editor of the effect plug-ins: drives the skin's two level meters ("LeftVUMeter",
    "RightVUMeter") from the DSP core, takes 1180 pixels as GUI scale 1, and docks the preset
    browser below the skin, growing the window by the browser's height while it is open.
    Message thread. */
class VelquorEffectEditor : public BasePluginEditor
{
public:
    explicit VelquorEffectEditor (VelquorEffect& effect);

    void browserCreated (ContentBrowser& made) override;
    void presetActionRequested (PresetNameDisplay* display, int action) override;
    void refreshGui (bool visible) override;
    int getReferenceWidth() const override { return 1180; }
    void skinApplied (Skin& skin, const SkinKey& previous, const SkinKey& current) override;

    /** Where the docked browser goes: below the skin, as wide as the editor, as high as the
        largest multiple of 20 pixels within the skin's height, and within the room the display
        leaves below the editor's window (getWindowRoom), which opening the browser first makes
        by moving the window up as far as the display allows (and back on closing): never less
        than minimumBrowserHeight at the GUI scale, covering the skin's lower part only when the
        display is too small for both. */
    juce::Rectangle<int> getBrowserArea() const noexcept { return browserArea; }

    /** The least height of the docked browser at GUI scale 1. */
    static constexpr float minimumBrowserHeight = 240.0f;
    int getSkinHeight() const noexcept { return skinHeight; }
    float getLeftLevel() const noexcept { return leftLevel; }
    float getRightLevel() const noexcept { return rightLevel; }

    /** A level once the plug-in was released: 0.675 of it, until it is at or below 0.01, and 0
        then. */
    static float decayed (float level) noexcept;

protected:
    VelquorEffect& effect;

private:
    /** Sets browserArea by the room the display leaves now, and the browser's bounds; with
        mayMoveWindow the window moves up first when the room below is too small. */
    void placeBrowser (bool mayMoveWindow = false);

    juce::Rectangle<int> browserArea;
    int skinHeight = 0;
    /** How far opening the browser moved the window up, in screen pixels. */
    int windowRaised = 0;
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    juce::Component::SafePointer<juce::Component> leftMeter, rightMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelquorEffectEditor)
};

/** The product's editor: adds the two clip indicators ("LeftClipLed", "RightClipLed"), which
    show the core's positive and negative clip levels, and the product logo of the About window.
    Message thread. */
class SkorvathEditor : public VelquorEffectEditor
{
public:
    explicit SkorvathEditor (Skorvath& product);

    void refreshGui (bool visible) override;
    void skinApplied (Skin& skin, const SkinKey& previous, const SkinKey& current) override;
    std::unique_ptr<juce::Drawable> createLogoDrawable() override;

protected:
    Skorvath& product;

private:
    juce::Component::SafePointer<juce::Component> leftClipLed, rightClipLed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkorvathEditor)
};
