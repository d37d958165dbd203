#pragma once

#include <juce_core/juce_core.h>

class BasePluginEditor;
class PresetNameDisplay;
class Skin;

/** The preset actions of the preset bar: what the skin's "PresetName" display asks for, and
    what the preset command parameters ("Preset Previous" ... "Preset Save") stand for. */
namespace PresetAction
{
enum : int
{
    previous = 1,
    next = 2,
    browse = 4,
    save = 8,
    init = 16,
    reload = 32
};

/** The action of a preset command parameter's id, or 0 for any other id. */
int forCommandParameter (int parameterId) noexcept;
} // namespace PresetAction

/** Connects the editor to the skin's "PresetName" display: finds it after a skin was applied,
    listens to it and offers the Init and Reload actions on it. Message thread. */
class PresetNameDisplayLink
{
public:
    explicit PresetNameDisplayLink (BasePluginEditor& editor);
    ~PresetNameDisplayLink();

    /** Finds the display of the skin just applied (null when it has none). */
    void connect (Skin& skin);
    /** Forgets the display (its skin's widgets are about to go). */
    void clear();

    PresetNameDisplay* getDisplay() const noexcept;

private:
    struct Connection;

    BasePluginEditor& editor;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (PresetNameDisplayLink)
};
