#pragma once

#include <vector>

#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/SkinColourIds.h"
#include "widgets/base/AnimatedComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** A fixed-width digit readout of one FloatParameter or IntParameter (or, unbound, of a range
    given in the skin): a sign position when the range goes below 0, the integer digits with
    leading zeros blanked, a point and a fixed number of decimals, over an optional shadow of
    all-segment digits ("8" in every position). Its size follows the digits in its font.

    The user drags vertically over the digit to change: every 10 pixels up or down is one step of
    that digit's weight ("continous": always steps of 1); a wheel step changes the value by 1.
    Values stay inside the range. A press with Shift or the right button is the editor's; every
    other press-drag-release and every wheel step reaches the host as one change gesture, and the
    listeners are told at the press, after every change and at the release.

    Decimals of a bound FloatParameter follow its display format ("decimal.1" shows one, and so
    on); the default font is the embedded monospaced face, so the digits line up the same on every
    machine.

    Skin element "NumericDisplay": "name", "x", "y", child "font" (default monospaced, 13),
    "txtCol" (default black), "bkgCol" (the box behind the digits, default none), "shdCol" (the
    shadow digits, default none), "continous", "param", "min" and "max" (the range without a
    bindable parameter; decimals as written), child "Container". Message thread, or the
    skin-loading thread under the message-manager lock while it is built.
*/
class NumericDisplay : public juce::Component,
                       public AnimatedComponent,
                       public ParameterController,
                       public ContainedComponent
{
public:
    NumericDisplay (const juce::ValueTree& element, Skin& skin);
    ~NumericDisplay() override;

    /** Orders the range, stores the decimals (0 to 6), derives the digit count from the larger
        magnitude, builds the shadow template and lays the display out again. */
    void setRange (int decimals, double a, double b);

    /** Limits x to the range; a new value from the user is written to the parameter and
        announced. The shown text is rebuilt in every case; values that are not numbers are
        ignored. */
    void setValue (bool fromUser, double x);

    /** A font with a typeface of its own keeps it; any other is drawn on the embedded faces. */
    void setFont (const juce::Font& newFont, bool hasOwnTypeface = false);
    void setContinuous (bool shouldStepByOne) noexcept { continuous = shouldStepByOne; }

    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    int getDecimals() const noexcept { return decimals; }
    int getIntegerDigits() const noexcept { return integerDigits; }
    const juce::String& getValueText() const noexcept { return valueText; }
    const juce::String& getTemplateText() const noexcept { return templateText; }
    const juce::Font& getFont() const noexcept { return font; }

    /** Where the sign zone, the integer digits and the point end, in pixels from the left. */
    float getSignEnd() const noexcept { return signEnd; }
    float getIntegerEnd() const noexcept { return integerEnd; }
    float getPointEnd() const noexcept { return pointEnd; }

    /** The digit a press at x drags: 0 is the first integer digit, integerDigits the first
        decimal; the last integer digit with "continous". */
    int getDigitAt (float x) const;

    /** The place of each character of the value and template texts, in their order: the sign
        zone, one even share of the integer digits' zone per digit, the point, one share of the
        decimals' zone per decimal. Each character is drawn centred in its place, so a digit is
        seen over the zone a press drags, whatever the widths of the font's characters. */
    std::vector<juce::Rectangle<float>> getCharacterPlaces() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void colourChanged() override;

    /** FloatParameter, IntParameter and their kinds. */
    bool acceptsParameter (Parameter* parameter) override;
    void parameterAdded (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;
    void blinkToggled() override;

    /** The decimals a display format shows. */
    static int getDecimalsForFormat (int displayFormat);

private:
    void updateLayout();
    void updateText();

    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Font font;
    int integerDigits = 1, decimals = 0, totalDigits = 1, lastIntegerDigit = 0;
    double minimum = 0.0, maximum = 100.0, value = 0.0;
    bool continuous = false;
    double dragStartValue = 0.0, dragStep = 0.0;
    bool dragging = false;
    float signEnd = 0.0f, integerEnd = 0.0f, pointEnd = 0.0f;
    juce::String valueText, templateText;
    int justification = juce::Justification::centredLeft;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericDisplay)
};
