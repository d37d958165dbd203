/*
 * Shows a number in fixed character places and changes it by the weight of the digit the user
 * drags. setRange settles the limits and digit counts, updateLayout turns them into zone edges in
 * pixels, and updateText writes the value with one character per place. Painting and hit testing
 * share those edges, so a digit is drawn over the zone that drags it. Mouse input reaches setValue
 * with fromUser true, which writes the bound parameter, while changes arriving from the parameter
 * use false and are not written back.
 */
#include "widgets/displays/NumericDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "widgets/displays/TextDisplay.h"

#include <cmath>
#include <sstream>

namespace
{
// Digits a double can carry exactly enough for the readout; more would only be noise.
constexpr int maxIntegerDigits = 12;
// Together with the 12 integer digits this gives at most 18 positions, so the largest digit weight
// is 10^17 and fits a 64-bit integer in updateText.
constexpr int maxDecimals = 6;

// The digits before the point of a magnitude, as its shortest plain text writes them (six
// significant digits); a magnitude that text would write with an exponent counts its digits.
int integerDigitsOf (double magnitude)
{
    // The text of infinity or NaN has no digits to count, so one position is returned.
    if (!std::isfinite (magnitude))
        return 1;

    std::ostringstream out;
    // The default precision also rounds: 999.9999 is written "1000" and gets four positions, one
    // more than its own integer part.
    out << magnitude;
    const auto text = out.str();

    int digits = 1;
    // 1000000 is written "1e+06", so its digits come from the logarithm: 6 + 1 = 7. A small
    // magnitude such as 0.00001 also has an exponent but needs only the one zero. In plain text
    // without a point, find returns npos and jmin falls back to the full length, so "20000" gives
    // 5.
    if (text.find_first_of ("eE") != std::string::npos)
        digits = magnitude >= 1.0 ? (int)std::floor (std::log10 (magnitude)) + 1 : 1;
    else
        digits = (int)juce::jmin (text.find ('.'), text.size());

    return juce::jlimit (1, maxIntegerDigits, digits);
}

int decimalsOfText (const juce::String& text)
{
    // Counts the characters as written, trailing zeros included: "0.50" asks for two decimals,
    // "10" for none.
    return text.containsChar ('.') ? text.fromFirstOccurrenceOf (".", false, false).length() : 0;
}

double power10 (int exponent)
{
    return std::pow (10.0, (double)exponent);
}

juce::Font defaultFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain);
}
} // namespace

NumericDisplay::NumericDisplay (const juce::ValueTree& element, Skin& skin)
    : juce::Component (SkinElements::getText (element, "name"))
{
    // Defaults come first, because the skin loop below sets just the colours whose attributes are
    // present.
    setColour (SkinColourIds::backgroundColourId, juce::Colour (0x00000000));
    setColour (SkinColourIds::textColourId, juce::Colour (0xff000000));
    setColour (SkinColourIds::shadowColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));

    if (const auto skinFont = TextDisplay::readFont (element, skin))
        setFont (skinFont->font, skinFont->ownTypeface);
    else
        setFont (defaultFont());

    const std::pair<const char*, int> colours[] = {{"txtCol", SkinColourIds::textColourId},
                                                   {"bkgCol", SkinColourIds::backgroundColourId},
                                                   {"shdCol", SkinColourIds::shadowColourId}};
    for (const auto& c : colours)
        if (element.hasProperty (c.first))
            setColour (c.second, SkinElements::getColour (element, c.first, {}));

    // The attribute is looked up under exactly this spelling; changing it here would stop skins
    // that use it from being recognised.
    setContinuous (SkinElements::getFlag (element, "continous"));

    // Without a bound parameter the range comes from the skin, with the finer of the two texts
    // deciding the decimals: "0" and "10.25" give two. The value then starts at the lower end,
    // with fromUser false so nothing is announced.
    if (!bindParameter (element, skin.getParameterManager()))
    {
        const auto low = SkinElements::getText (element, "min");
        const auto high = SkinElements::getText (element, "max");
        setRange (juce::jmax (decimalsOfText (low), decimalsOfText (high)), low.getDoubleValue(),
                  high.getDoubleValue());
        setValue (false, minimum);
    }

    createContainer (element, *this);
}

NumericDisplay::~NumericDisplay() = default;

//==============================================================================
int NumericDisplay::getDecimalsForFormat (int displayFormat)
{
    // A format not listed here is shown as whole numbers.
    switch (displayFormat)
    {
    case Parameter::formatDecimalNoSign1:
    case Parameter::formatDecimal1:
        return 1;
    case Parameter::formatDecimalNoSign2:
    case Parameter::formatDecimal2:
        return 2;
    case Parameter::formatDecimal3:
        return 3;
    default:
        return 0;
    }
}

void NumericDisplay::setRange (int newDecimals, double a, double b)
{
    // The limits must be finite and in order before anything is derived from them, since jlimit
    // expects its lower bound first. A non-finite end becomes 0.
    a = std::isfinite (a) ? a : 0.0;
    b = std::isfinite (b) ? b : 0.0;
    minimum = juce::jmin (a, b);
    maximum = juce::jmax (a, b);
    decimals = juce::jlimit (0, maxDecimals, newDecimals);

    // The end with the larger magnitude decides: -60 to 6 needs two integer digits, and with one
    // decimal totalDigits is 3.
    integerDigits = integerDigitsOf (juce::jmax (std::abs (minimum), std::abs (maximum)));
    lastIntegerDigit = integerDigits - 1;
    totalDigits = integerDigits + decimals;

    // The sign place gets an "8" as well, so the template has as many characters as the value
    // text: -60 to 6 with one decimal gives "888.8".
    templateText = juce::String::repeatedString ("8", minimum < 0.0 ? integerDigits + 1 : integerDigits);
    if (decimals > 0)
        templateText << "." << juce::String::repeatedString ("8", decimals);

    // The old value is pulled into the new range silently; neither the parameter nor the listeners
    // hear of it here.
    value = juce::jlimit (minimum, maximum, value);
    updateLayout();
    updateText();
}

void NumericDisplay::setFont (const juce::Font& newFont, bool hasOwnTypeface)
{
    // The comparison uses the resolved font, so giving the same font again does not lay the
    // display out anew.
    const auto resolved = hasOwnTypeface ? newFont : fonts->toEmbedded (newFont);
    if (resolved == font)
        return;

    font = resolved;
    updateLayout();
}

// Each edge adds the width of the text before it. If every character is 8 pixels wide, a range of
// -60 to 6 with one decimal has signEnd 8, integerEnd 24, pointEnd 32 and a width of 40.
void NumericDisplay::updateLayout()
{
    const auto widthOf = [this] (const juce::String& text) { return font.getStringWidthFloat (text); };

    signEnd = minimum < 0.0 ? widthOf ("-") : 0.0f;
    integerEnd = signEnd + widthOf (juce::String::repeatedString ("9", integerDigits));
    pointEnd = integerEnd + widthOf (".");
    const auto width =
        decimals > 0 ? pointEnd + widthOf (juce::String::repeatedString ("9", decimals)) : integerEnd;

    setSize ((int)std::ceil (width), (int)std::ceil (font.getHeight()));
    // setSize does nothing when the size stays the same, yet the font or the zones may have
    // changed.
    repaint();
}

void NumericDisplay::setValue (bool fromUser, double x)
{
    // Infinity is dropped too, not limited to an end of the range.
    if (!std::isfinite (x))
        return;

    const auto v = juce::jlimit (minimum, maximum, x);
    // Compared after limiting, so dragging on beyond an end of the range sends nothing more.
    if (v != value)
    {
        // Stored before the parameter is written, so a parameterChanged call arriving during that
        // write already meets the new value.
        value = v;
        if (fromUser)
        {
            setParameterValue ((float)v);
            sendValueChanged();
        }
        repaint();
    }

    updateText();
}

// Cuts the scaled value into digits from the highest weight down. With a range of 0 to 100 and two
// decimals, 3.14 becomes rest 314 and weight 10000; the digits are 0, 0, 3, 1, 4, and the text is
// two blanks followed by "3.14". The cap of 9.0e17 keeps the conversion inside 64 bits and the
// leading digit at 9 or below, even with 18 positions.
void NumericDisplay::updateText()
{
    // Whole numbers of the last decimal's weight, so the digits come out exactly.
    auto rest = (juce::int64)std::round (juce::jmin (std::abs (value) * power10 (decimals), 9.0e17));
    auto weight = (juce::int64)std::round (power10 (totalDigits - 1));

    juce::String text;
    // A value that is not negative still fills the sign place with a blank, so the digits keep
    // their positions.
    if (minimum < 0.0)
        text << (value < 0.0 ? "-" : " ");

    bool shown = false;
    for (int i = 0; i < totalDigits; ++i)
    {
        if (decimals > 0 && i == integerDigits)
            text << ".";

        const auto digit = weight > 0 ? rest / weight : 0;
        // Blanking stops at the first digit above 0 or at the units digit, so 0.05 keeps the zero
        // before its point.
        shown = shown || digit > 0 || i >= lastIntegerDigit;
        text << (shown ? juce::String (digit) : juce::String (" "));
        rest -= digit * weight;
        weight /= 10;
    }

    if (text != valueText)
    {
        valueText = text;
        repaint();
    }
}

//==============================================================================
int NumericDisplay::getDigitAt (float x) const
{
    // The units digit makes the drag step 10^0 = 1 wherever the press lands.
    if (continuous)
        return lastIntegerDigit;

    const auto width = (float)getWidth();
    // A press on the sign stays at 0 and drags the highest digit.
    int digit = 0;

    // With edges at 8 and 24 and two digits, x = 17 gives 2 * 9 / 16 = 1.125, which is digit 1,
    // the units.
    if (x >= signEnd && x < integerEnd)
        digit = (int)((float)integerDigits * (x - signEnd) / (integerEnd - signEnd));
    else if (x >= integerEnd && x < pointEnd)
        digit = integerDigits;
    else if (x >= pointEnd && width > pointEnd)
        digit = (int)((float)decimals * (x - pointEnd) / (width - pointEnd)) + integerDigits;

    // A press on the point counts as the first decimal; without decimals, this limit brings it
    // back to the units digit. It also catches positions past the right edge.
    return juce::jlimit (0, totalDigits - 1, digit);
}

void NumericDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled() || !gate.press (e))
        return;

    dragging = true;
    beginParameterGesture();
    sendValueChanged();
    // Read after the listeners were told, so a value one of them sets at the press becomes the
    // start of the drag.
    dragStartValue = value;
    // The step stays fixed for the whole drag. With three integer digits, digit 0 gives 10^2 = 100
    // and digit 3, the first decimal, gives 10^-1 = 0.1.
    dragStep = power10 (lastIntegerDigit - getDigitAt (e.position.x));
}

void NumericDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || !gate.isTaken() || !isEnabled())
        return;

    // Whole pixels, down positive; each 10 up is one step more.
    const auto dy = e.getDistanceFromDragStartY();
    // Counted from the value at the press rather than added up, so moving back to the start
    // restores it. 25 pixels up is 2.5, cut to 2 steps; fewer than 10 pixels either way changes
    // nothing.
    setValue (true, dragStartValue + std::trunc ((double)dy / -10.0) * dragStep);
}

void NumericDisplay::mouseUp (const juce::MouseEvent&)
{
    // The gate is asked first, so it hears of the release even when no drag was begun.
    if (!gate.release() || !dragging)
        return;

    // A display disabled mid-drag still closes the gesture it opened.
    dragging = false;
    endParameterGesture();
    sendValueChanged();
}

void NumericDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // While a button is held a drag may have its gesture open, and a wheel step would begin a
    // second one inside it. A deltaY of 0 must stop here, or it would count as a step down.
    if (!isEnabled() || e.mods.isAnyMouseButtonDown() || wheel.deltaY == 0.0f)
        return;

    beginParameterGesture();
    setValue (true, value + (wheel.deltaY > 0.0f ? 1.0 : -1.0));
    endParameterGesture();
    sendValueChanged();
}

void NumericDisplay::enablementChanged()
{
    repaint();
}

void NumericDisplay::colourChanged()
{
    repaint();
}

void NumericDisplay::blinkToggled()
{
    repaint();
}

void NumericDisplay::paint (juce::Graphics& g)
{
    g.setFont (font);
    const auto bounds = getLocalBounds();

    // The skin's "bkgCol" is the box behind the digits; the text-editor colours serve owners
    // that give the display an editor's look.
    const auto box = findColour (SkinColourIds::backgroundColourId);
    const auto editorBackground = findColour (juce::TextEditor::backgroundColourId);
    if (!box.isTransparent())
        DefaultLookAndFeel::fillRoundedRect (g, bounds, box, 4.0f);
    else if (!editorBackground.isTransparent())
        DefaultLookAndFeel::fillRoundedRect (g, bounds, editorBackground, 4.0f);

    if (const auto outline = findColour (juce::TextEditor::outlineColourId); !outline.isTransparent())
        DefaultLookAndFeel::drawRoundedOutline (g, bounds, outline, 4.0f, 1.0f);

    // Character by character in their places: blanks and digits of a proportional font would
    // otherwise shift the digits away from the zones the presses go by.
    const auto places = getCharacterPlaces();
    // Just the vertical part of the justification is kept; horizontally each character is centred
    // in its place.
    const juce::Justification placement (
        juce::Justification::horizontallyCentred |
        (justification &
         (juce::Justification::top | juce::Justification::bottom | juce::Justification::verticallyCentred)));
    const auto drawInPlaces = [&g, &places, placement] (const juce::String& text)
    {
        for (int i = 0; i < juce::jmin (text.length(), (int)places.size()); ++i)
            if (text[i] != ' ')
                g.drawText (juce::String::charToString (text[i]), places[(size_t)i], placement, false);
    };

    // The shadow is drawn before the value so that the digits lie on top of it.
    if (const auto shadow = findColour (SkinColourIds::shadowColourId); !shadow.isTransparent())
    {
        g.setColour (shadow);
        drawInPlaces (templateText);
    }

    g.setColour (findColour (SkinColourIds::textColourId));
    drawInPlaces (valueText);
}

std::vector<juce::Rectangle<float>> NumericDisplay::getCharacterPlaces() const
{
    std::vector<juce::Rectangle<float>> places;
    const auto height = (float)getHeight();

    if (minimum < 0.0)
        places.emplace_back (0.0f, 0.0f, signEnd, height);

    // The same even split getDigitAt divides by; the two must change together.
    const auto digitWidth = (integerEnd - signEnd) / (float)juce::jmax (1, integerDigits);
    for (int i = 0; i < integerDigits; ++i)
        places.emplace_back (signEnd + digitWidth * (float)i, 0.0f, digitWidth, height);

    if (decimals > 0)
    {
        places.emplace_back (integerEnd, 0.0f, pointEnd - integerEnd, height);
        // The decimals share the space up to the component's real width, which was rounded up from
        // the measured text. The limit at 0 covers a display made narrower than its digits.
        const auto decimalWidth = juce::jmax (0.0f, (float)getWidth() - pointEnd) / (float)decimals;
        for (int i = 0; i < decimals; ++i)
            places.emplace_back (pointEnd + decimalWidth * (float)i, 0.0f, decimalWidth, height);
    }

    return places;
}

//==============================================================================
bool NumericDisplay::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr ||
           dynamic_cast<IntParameter*> (parameter) != nullptr;
}

void NumericDisplay::parameterAdded (Parameter* parameter)
{
    // The readout follows the first parameter alone; others leave its range as it is.
    if (parameter != getParameter (0))
        return;

    if (auto* continuousParameter = dynamic_cast<FloatParameter*> (parameter))
        setRange (getDecimalsForFormat (parameter->getDisplayFormat()), continuousParameter->getMinimum(),
                  continuousParameter->getMaximum());
    else if (auto* stepped = dynamic_cast<IntParameter*> (parameter))
        setRange (0, stepped->getMinimum(), stepped->getMaximum());
}

void NumericDisplay::parameterChanged (Parameter* parameter)
{
    if (parameter == getParameter (0))
        setValue (false, parameter->getValue());
}
