#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Merges what one instance changed in a shared XML file into what the file holds now, so
    that its write keeps what other instances wrote since (the user's settings file, its
    controller map).

    Three versions meet: base (the file as this instance last read or wrote it; null when it
    never did), ours (what this instance would write) and theirs (the file now; null when there
    is none). Each element is one of three kinds, which the rules tell:
    - ours: this instance's version is written (what the user asked it to store);
    - whole: this instance's version when it differs from base, else theirs;
    - keyed: merged part by part: each attribute as a whole part, and each child element by its
      key (its tag, or what the rules give), in theirs' order, with the children new here after
      them. A part this instance removed is removed, one it added is added, one it left as it was
      keeps their version.
    The root is keyed. Text inside elements is left to the kinds "ours" and "whole". */
namespace DocumentMerge
{
enum class Kind
{
    ours,
    whole,
    keyed
};

struct Rules
{
    /** The kind of an element at a depth below the root (1 for the root's children). */
    std::function<Kind (const juce::XmlElement& element, int depth)> kindOf;
    /** The key that tells children of one element apart; the tag when not set. */
    std::function<juce::String (const juce::XmlElement& element)> keyOf;
};

std::unique_ptr<juce::XmlElement> merge (const juce::XmlElement* base, const juce::XmlElement& ours,
                                         const juce::XmlElement* theirs, const Rules& rules);
} // namespace DocumentMerge
