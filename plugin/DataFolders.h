#pragma once

#include <memory>

#include <juce_core/juce_core.h>

/** Where the plug-in keeps its files: the maker's folder below the user's and the shared
    application data folders, a private folder per instance, and the developer mode's key
    file and log. BasePlugin turns these into its folders and aliases. */
namespace DataFolders
{
/** "Kelvra Group". */
const juce::String& makerFolderName();

/** The maker's folder below the user's (or the shared) application data folder, with the
    given name below it. */
juce::File userBaseFolder (const juce::String& name);
juce::File sharedBaseFolder (const juce::String& name);

/** Moves both roots for every folder asked for after the call; an empty file keeps the
    system's. For programs that host the plug-in themselves. */
void setRoots (const juce::File& userRoot, const juce::File& sharedRoot);

/** A new folder that only this user can enter, with a random name, below the maker's and
    the product's folders in the user's runtime (or the system's temporary) folder; the
    empty file when none could be made. */
juce::File makePrivateTempFolder (const juce::String& productName);

/** Whether the key file holds exactly the expected text (compared as bytes, read only when
    small); false for an empty expectation. */
bool keyFileMatches (const juce::File& keyFile, const juce::String& expected);

/** The hex digest that the developer key file must hold; empty when the build sets none. */
juce::String developerKeyDigest();

/** The dated developer log in the user's log folder, opened with its welcome line. */
std::unique_ptr<juce::FileLogger> openDeveloperLog (const juce::String& productName,
                                                    const juce::String& buildId,
                                                    const juce::String& buildDate, const juce::String& branch,
                                                    const juce::String& fullVersion);
} // namespace DataFolders
