#pragma once

#include "widgets/base/GUIController.h"
#include "widgets/base/ImageStripComponent.h"

#include <array>
#include <memory>

/** The skin element "PatternNumberDisplay": a pattern number shown on four image digits as a
    note name, "P.", the letter, a sharp sign or "-", and the octave, in the style of a
    seven-segment read-out. Its parameter's integer value is kept inside the element's note range.
    Display only; a disabled display shows every digit blank.

    Digit strips (frame 0 blank, frames 1 to 10 the digits 0 to 9): first 12 frames (11 "P."),
    second 19 (11 to 17 the letters C D E F G A B, 18 "-"), third 13 (11 "#", 12 "-"), fourth 11.
    A digit without its strip draws its text in a grey box a quarter of the display wide.

    Element: "notePatternMin", "notePatternMax" (0, 127), "left", "top", "width", "height",
    child "gfx" with "firstDigit", "secondDigit", "thirdDigit", "fourthDigit"; "links" binds the
    parameter. Message thread only.
*/
class PatternNumberDisplay : public GUIController, public juce::Component
{
public:
    /** One digit: the frame asked for last (before clamping to the strip) and its fallback text. */
    class PatternNumberDisplayDigit : public juce::Component, public ImageStripComponent
    {
    public:
        explicit PatternNumberDisplayDigit (int numFrames);

        /** Stores the index and shows its frame; repaints when it changed. */
        void setDigit (int index);
        int getDigit() const noexcept { return digit; }
        int getNumStripFrames() const noexcept { return numStripFrames; }

        /** What the digit writes for an index without a strip; empty for none. */
        virtual juce::String getText (int index) const;

        void paint (juce::Graphics& g) override;

    private:
        int numStripFrames;
        int digit = 0;
    };

    class PatternNumberDisplayFirstDigit : public PatternNumberDisplayDigit
    {
    public:
        PatternNumberDisplayFirstDigit()
            : PatternNumberDisplayDigit (12)
        {
        }
        juce::String getText (int index) const override;
    };

    class PatternNumberDisplaySecondDigit : public PatternNumberDisplayDigit
    {
    public:
        PatternNumberDisplaySecondDigit()
            : PatternNumberDisplayDigit (19)
        {
        }
        juce::String getText (int index) const override;
    };

    class PatternNumberDisplayThirdDigit : public PatternNumberDisplayDigit
    {
    public:
        PatternNumberDisplayThirdDigit()
            : PatternNumberDisplayDigit (13)
        {
        }
        juce::String getText (int index) const override;
    };

    class PatternNumberDisplayFourthDigit : public PatternNumberDisplayDigit
    {
    public:
        PatternNumberDisplayFourthDigit()
            : PatternNumberDisplayDigit (11)
        {
        }
        juce::String getText (int index) const override;
    };

    static constexpr int numDigits = 4;

    explicit PatternNumberDisplay (const juce::String& name);
    ~PatternNumberDisplay() override;

    /** Stores the value inside the note range; the digits follow when it changed. */
    void setValue (int newValue);
    int getValue() const noexcept { return value; }
    juce::Range<int> getNoteRange() const noexcept { return {minimum, maximum}; }

    /** The digit indices for a value; all 0 when disabled. */
    static std::array<int, numDigits> digitsFor (int value, bool enabled) noexcept;

    /** Null before loadFromXml built the digits. */
    PatternNumberDisplayDigit* getDigit (int index) const noexcept;

    void parameterChanged (Parameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    void enablementChanged() override;

private:
    void updateDigits();

    std::array<std::unique_ptr<PatternNumberDisplayDigit>, numDigits> digits;
    int value = 0;
    int minimum = 0, maximum = 127;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternNumberDisplay)
};
