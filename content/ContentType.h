#pragma once

#include "parameters/ParameterManager.h"

#include <juce_core/juce_core.h>

#include <initializer_list>

/** A kind of content that the plug-in saves and loads as presets: the parameter ids
    that belong to it, the parameter that holds the current item's name and the
    version text stamped into captured presets. */
struct ContentType
{
    static constexpr int maxTypes = 16;

    // The framework's own types.
    static constexpr int presets = 0;
    static constexpr int notPresetable = 13;
    static constexpr int editorPreset = 14;

    static bool isValidIndex (int type) noexcept { return type >= 0 && type < maxTypes; }

    /** The parameter whose text is the current item's name; -1 while unregistered. */
    int baseId = -1;

    /** Sorted, merged, never holding an empty range. */
    juce::SparseSet<int> ranges;

    juce::String presetVersion;

    void set (const juce::SparseSet<int>& newRanges, int newBaseId, const juce::String& version);

    /** The ranges in the form the parameter manager walks (ascending). */
    ParameterManager::IdRanges getIdRanges() const;

    bool containsId (int id) const { return ranges.contains (id); }
};

/** The ranges [first, end) merged into a set; empty ranges are dropped. */
juce::SparseSet<int> makeIdRanges (std::initializer_list<juce::Range<int>> idRanges);
