#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

class Parameter;
class ParameterManager;

/** Assigns at most one parameter to each of the 128 MIDI controllers and
    applies incoming controller messages to them.

    handleController runs on the audio thread; everything else on the message
    thread. Slots and the learn target are atomic pointers, so the audio thread
    always sees either null or a parameter that the manager keeps alive.
*/
class MidiCcMap
{
public:
    static constexpr int numControllers = 128;

    explicit MidiCcMap (ParameterManager* manager);

    /** Files and documents of another product are ignored; an empty name accepts any. */
    void setProductName (const juce::String& name) { productName = name; }
    const juce::String& getProductName() const noexcept { return productName; }

    /** Moves the parameter to controller cc (-1 removes it). Whatever held cc
        loses it. Returns the controller the parameter held before, or -1. */
    int assign (Parameter* parameter, int cc);

    /** The lowest controller holding the parameter, or -1. */
    int ccOfParameter (const Parameter* parameter) const;

    /** The parameter on controller cc, or null (also for a cc out of range). */
    Parameter* getParameterForController (int cc) const;

    /** While learning, the target moves to whichever controller arrives next;
        each controller it leaves gets back the parameter it had pushed out. */
    void startLearn (Parameter* parameter);

    /** Ends learning; unless keep, every slot returns to how it was when
        learning began. */
    void stopLearn (bool keep);

    Parameter* getLearnTarget() const noexcept { return learnTarget.load(); }
    bool isLearning() const noexcept { return getLearnTarget() != nullptr; }

    /** Audio thread: moves the parameter on the message's controller to value / 127. */
    void handleController (const juce::MidiMessage& message);

    bool isMapXml (const juce::XmlElement* element) const;

    /** Replaces every assignment with the element's, when the element is a
        map of this product; otherwise the map is left as it is. */
    void fromXml (const juce::XmlElement* element);

    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Returns true when the file held a map of this product and it was read. */
    bool loadFile (const juce::File& file);

    /** Returns false when the file could not be written; a previous file is
        then left as it was. */
    bool saveFile (const juce::File& file) const;

    /** "." + the product's short code in lower case + "ccmap". */
    static juce::String getFileExtension (const juce::String& shortCode);

    static constexpr const char* tagName = "MidiControlMap";
    static constexpr const char* olderTagName = "MidiCCMap";

private:
    void clearAll();

    ParameterManager* manager;
    juce::String productName;

    std::array<std::atomic<Parameter*>, numControllers> slots;
    std::atomic<Parameter*> learnTarget{nullptr};

    // Bumped when learning starts, so the audio thread begins each session
    // with fresh bookkeeping even when it never saw the previous one end.
    std::atomic<juce::uint32> learnSession{0};

    // Audio thread only.
    Parameter* lastSeenTarget = nullptr;
    juce::uint32 lastSeenSession = 0;
    int learnSlot = -1;
    Parameter* displaced = nullptr;

    // Message thread only.
    std::array<Parameter*, numControllers> backup{};

    JUCE_DECLARE_NON_COPYABLE (MidiCcMap)
};
