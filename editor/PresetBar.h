#pragma once

#include <juce_core/juce_core.h>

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
