/*
 * Shows a note number as four image digits, or as boxed text where a digit has no strip. A value
 * is limited to the note range in setValue, turned into four indices by digitsFor, and handed to
 * the digits by updateDigits. Each index selects both a strip frame and a fallback text, so the
 * two must agree. The digits are built in loadFromXml; until then a value is stored but not drawn.
 */
#include "widgets/displays/PatternNumberDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "parameters/IntParameter.h"

namespace
{
// The indices are one above the digit they stand for, because 0 is blank: 7 gives "6". Indices
// outside 1 to 10 give empty text.
juce::String digitText (int index)
{
    return index >= 1 && index <= 10 ? juce::String (index - 1) : juce::String();
}
} // namespace

PatternNumberDisplay::PatternNumberDisplayDigit::PatternNumberDisplayDigit (int frames)
    : numStripFrames (frames)
{
}

void PatternNumberDisplay::PatternNumberDisplayDigit::setDigit (int index)
{
    if (index == digit)
        return;
    digit = index;
    showFrame (index);
    repaint();
}

juce::String PatternNumberDisplay::PatternNumberDisplayDigit::getText (int index) const
{
    return digitText (index);
}

void PatternNumberDisplay::PatternNumberDisplayDigit::paint (juce::Graphics& g)
{
    // The strip has priority; the box and text are drawn only without one, using the stored index.
    if (getStrip().hasImage())
    {
        paintFrame (g);
        return;
    }

    g.fillAll (juce::Colour::greyLevel (0.9f));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    g.drawText (getText (digit), getLocalBounds(), juce::Justification::centred, true);
}

juce::String PatternNumberDisplay::PatternNumberDisplayFirstDigit::getText (int index) const
{
    return index == 11 ? juce::String ("P.") : digitText (index);
}

juce::String PatternNumberDisplay::PatternNumberDisplaySecondDigit::getText (int index) const
{
    static const char* const letters[] = {"C", "D", "E", "F", "G", "A", "B"};
    // Index 14 takes letters[3], "F"; digitText handles the lower indices.
    if (index >= 11 && index <= 17)
        return letters[index - 11];
    return index == 18 ? juce::String ("-") : digitText (index);
}

juce::String PatternNumberDisplay::PatternNumberDisplayThirdDigit::getText (int index) const
{
    if (index == 11)
        return "#";
    return index == 12 ? juce::String ("-") : digitText (index);
}

juce::String PatternNumberDisplay::PatternNumberDisplayFourthDigit::getText (int index) const
{
    // The octave digit: octave 10 is written out, where its strip stops at 9.
    return index > 0 ? juce::String (index - 1) : juce::String();
}

//==============================================================================
PatternNumberDisplay::PatternNumberDisplay (const juce::String& name)
    : juce::Component (name)
{
}

PatternNumberDisplay::~PatternNumberDisplay() = default;

void PatternNumberDisplay::setValue (int newValue)
{
    // With an inverted range the upper limit wins: for 10 to 5, an input of 3 becomes 10 and then
    // 5.
    const auto before = value;
    // In this order, so an inverted range never asks for an impossible clamp.
    value = newValue < minimum ? minimum : newValue;
    value = value > maximum ? maximum : value;

    if (value != before)
        updateDigits();
}

std::array<int, PatternNumberDisplay::numDigits> PatternNumberDisplay::digitsFor (int v,
                                                                                  bool enabled) noexcept
{
    // Index 0 is blank in all four digits.
    if (!enabled)
        return {0, 0, 0, 0};
    // The letter's own index is shifted by 11 to pass the blank and the ten numerals, so letter
    // index 3 selects 14. The octave is shifted by 1 to pass the blank: 61 / 12 + 1 = 6, written
    // as "5".
    return {11, 11 + NoteNames::getLetterIndex (v), NoteNames::isSharp (v) ? 11 : 12, v / 12 + 1};
}

PatternNumberDisplay::PatternNumberDisplayDigit* PatternNumberDisplay::getDigit (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numDigits) ? digits[(size_t)index].get() : nullptr;
}

void PatternNumberDisplay::updateDigits()
{
    const auto indices = digitsFor (value, isEnabled());
    // The pointers are null until the digits are built, so early changes pass through here without
    // effect.
    for (size_t i = 0; i < digits.size(); ++i)
        if (digits[i] != nullptr)
            digits[i]->setDigit (indices[i]);
}

void PatternNumberDisplay::parameterChanged (Parameter* changed)
{
    if (changed != nullptr)
        setValue (changed->getIntValue());
}

void PatternNumberDisplay::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    // The base class reads the element whatever its tag; the rest applies to this display's own
    // tag.
    GUIController::loadFromXml (element, skin);
    if (!element.hasTagName ("PatternNumberDisplay"))
        return;

    const auto node = juce::ValueTree::fromXml (element);
    minimum = SkinElements::getInt (node, "notePatternMin", 0);
    maximum = SkinElements::getInt (node, "notePatternMax", 127);
    // Limits the value already held to the range just read.
    setValue (value);

    const auto left = SkinElements::getCoordinate (node, "left");
    const auto top = SkinElements::getCoordinate (node, "top");
    const auto width = SkinElements::getExtent (node, "width");
    const auto height = SkinElements::getExtent (node, "height");

    const auto gfx = node.getChildWithName ("gfx");
    if (gfx.isValid())
    {
        const char* const names[numDigits] = {"firstDigit", "secondDigit", "thirdDigit", "fourthDigit"};
        // Loading again replaces the digits, and a destroyed JUCE component leaves its parent by
        // itself. Without a "gfx" child no digits are built here.
        digits = {std::make_unique<PatternNumberDisplayFirstDigit>(),
                  std::make_unique<PatternNumberDisplaySecondDigit>(),
                  std::make_unique<PatternNumberDisplayThirdDigit>(),
                  std::make_unique<PatternNumberDisplayFourthDigit>()};

        int x = 0;
        for (int i = 0; i < numDigits; ++i)
        {
            auto& digit = *digits[(size_t)i];
            const auto image = skin.getImage (SkinElements::getText (gfx, names[i]));
            if (image.isValid())
                digit.setImage (image, digit.getNumStripFrames());

            // A digit with a strip takes the size of its frame, so the row can be wider or
            // narrower than the element. Otherwise it takes a quarter: a width of 102 gives 25, as
            // the division drops the remainder.
            if (digit.getStrip().hasImage())
                digit.setBounds (x, 0, digit.getStrip().getFrameWidth(), digit.getStrip().getFrameHeight());
            else
                digit.setBounds (x, 0, width / 4, height);

            x += digit.getWidth();
            addAndMakeVisible (digit);
        }
    }

    setBounds (left, top, width, height);
    // Called directly, because setValue updates the digits only on a change and newly built ones
    // start at index 0.
    updateDigits();
}

// The value is kept while the display is disabled, so enabling it brings the same digits back.
void PatternNumberDisplay::enablementChanged()
{
    updateDigits();
}
