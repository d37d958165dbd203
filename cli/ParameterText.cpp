#include "cli/ParameterText.h"

#include <cmath>
#include <vector>

#include "parameters/BoolParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/NumberText.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

namespace host
{

namespace
{
juce::String textAt (juce::AudioProcessorParameter& parameter, float value)
{
    return parameter.getText (value, 1024);
}

// The length of the decimal number at the start of text (sign, digits, fraction,
// exponent), or 0 when it does not start with one.
int numberLength (const juce::String& text)
{
    // Indexed as UTF-32, where the n-th character is found at once, not counted from the start.
    const auto t = text.toUTF32();
    auto digitsFrom = [&t] (int i)
    {
        while (juce::CharacterFunctions::isDigit (t[i]))
            ++i;
        return i;
    };

    int i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const int intEnd = digitsFrom (i);
    int end = intEnd;
    if (t[end] == '.')
        end = digitsFrom (end + 1);
    if (end == i || (intEnd == i && end == i + 1))
        return 0; // no digit before or after the point

    if (t[end] == 'e' || t[end] == 'E')
    {
        int e = end + 1;
        if (t[e] == '+' || t[e] == '-')
            ++e;
        if (const int expEnd = digitsFrom (e); expEnd > e)
            end = expEnd;
    }
    return end;
}

// A display text cut into its numbers and what follows the last one: "30/70% (Dry/Wet)"
// gives 30, 70 and "% (Dry/Wet)". Numbers are joined by "/"; text before the first number
// leaves no numbers.
struct NumberedText
{
    std::vector<double> numbers;
    juce::String suffix;
    bool beyondDouble = false; // a number too large for any value, such as 1e400
};

NumberedText splitNumbers (const juce::String& text)
{
    NumberedText result;
    auto rest = text.trim();
    // Display texts hold one or two numbers: past three it is no display text.
    while (const int length = result.numbers.size() < 3 ? numberLength (rest) : 0)
    {
        const auto number = rest.substring (0, length);
        result.numbers.push_back (NumberText::readDecimal (number));
        result.beyondDouble = result.beyondDouble || NumberText::isBeyondDouble (number);
        rest = rest.substring (length);
        if (!rest.startsWithChar ('/') || numberLength (rest.substring (1)) == 0)
            break;
        rest = rest.substring (1);
    }
    result.suffix = result.numbers.empty() ? text.trim() : rest.trim();
    return result;
}

// The unit in a suffix: its first word ("%" of "% (Dry/Wet)").
juce::String unitOf (const juce::String& suffix)
{
    return suffix.upToFirstOccurrenceOf (" ", false, false).trim();
}

// Texts compared as users type them: letter case, blanks and a closing full stop aside
// ("-inf" is "-Inf.", "all post" is "All POST").
juce::String comparable (const juce::String& text)
{
    return text.trim().toLowerCase().removeCharacters (" ").trimCharactersAtEnd (".");
}

Parameter* modelOf (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
{
    if (auto* p = dynamic_cast<PluginAudioProcessor*> (&processor))
        return p->getPlugin().getHostSlotParameter (parameter.getParameterIndex());
    return nullptr;
}

// The host value whose text is this one, as users type texts. Our own parameters read it
// with the plug-in's own reader, as its text entry does; another processor's values are
// probed for the text.
std::optional<float> findShownText (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                                    const juce::String& text)
{
    const auto wanted = comparable (text);
    if (auto* model = modelOf (processor, parameter))
    {
        const auto own = model->getNormalisedValueForDisplayText (text);
        if (own && comparable (textAt (parameter, *own)) == wanted)
            return own;
        return std::nullopt;
    }

    const auto direct = parameter.getValueForText (text.trim());
    if (comparable (textAt (parameter, direct)) == wanted)
        return direct;

    const int probes = 1024;
    for (int i = 0; i <= probes; ++i)
        if (comparable (textAt (parameter, (float)i / probes)) == wanted)
            return (float)i / probes;

    return std::nullopt;
}

// A text as an error message repeats it: long ones cut.
juce::String shortened (const juce::String& text)
{
    return text.length() > 40 ? text.substring (0, 40) + "..." : text;
}

juce::String quotedList (const juce::StringArray& items)
{
    juce::StringArray quoted;
    for (const auto& item : items)
        quoted.add ("\"" + item + "\"");
    return quoted.joinIntoString (", ");
}

// The host value whose text shows these numbers. Display texts are one-way, but they
// rise or fall monotonically with the value, which a bisection needs. A text with several
// numbers ("30/70% (Dry/Wet)") is matched by the one that rises with the value, unless as
// many numbers were given, then by the first.
ParameterText::Reading findNumber (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                                   const std::vector<double>& given, const juce::String& text)
{
    const auto shownAtLow = splitNumbers (textAt (parameter, 0.0f)).numbers;
    const auto shownAtHigh = splitNumbers (textAt (parameter, 1.0f)).numbers;
    size_t index = 0;
    if (given.size() < shownAtLow.size() && shownAtLow.size() == shownAtHigh.size())
        for (size_t i = 0; i < shownAtLow.size(); ++i)
            if (shownAtHigh[i] > shownAtLow[i])
            {
                index = i;
                break;
            }
    const double wanted = given.front();

    auto numberAt = [&parameter, index] (float v)
    {
        const auto numbers = splitNumbers (textAt (parameter, v)).numbers;
        // No number at all ("-Inf.") sits below every number.
        return index < numbers.size() ? numbers[index] : -HUGE_VAL;
    };
    const auto atLow = numberAt (0.0f), atHigh = numberAt (1.0f);
    const auto lowest = juce::jmin (atLow, atHigh), highest = juce::jmax (atLow, atHigh);
    const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs (wanted));
    const auto name = parameter.getName (1024);

    if (wanted < lowest - slack || wanted > highest + slack || lowest == highest)
        return {0.0f, "\"" + text + "\" is out of range for \"" + name + "\" (" +
                          textAt (parameter, atLow <= atHigh ? 0.0f : 1.0f) + " to " +
                          textAt (parameter, atLow <= atHigh ? 1.0f : 0.0f) + ")."};

    // In range: the value the text names, as the plug-in reads it.
    if (auto* model = modelOf (processor, parameter))
        if (const auto own = model->getNormalisedValueForDisplayText (text))
            return {*own, {}};

    const bool rising = atHigh > atLow;
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        if ((numberAt (mid) < wanted) == rising)
            lo = mid;
        else
            hi = mid;
    }
    // Of the two ends, the one whose text is closer to what was asked for.
    return {std::abs (numberAt (lo) - wanted) <= std::abs (numberAt (hi) - wanted) ? lo : hi, {}};
}
} // namespace

std::optional<double> ParameterText::parseNumber (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || numberLength (t) != t.length() || NumberText::isBeyondDouble (t))
        return std::nullopt;
    return NumberText::readDecimal (t);
}

juce::StringArray ParameterText::getChoices (juce::AudioProcessor& processor,
                                             juce::AudioProcessorParameter& parameter)
{
    auto* model = modelOf (processor, parameter);
    if (auto* choice = dynamic_cast<EnumParameter*> (model))
    {
        juce::StringArray items;
        for (const auto& item : choice->getItems())
            items.add (item.trim());
        return items;
    }
    if (dynamic_cast<BoolParameter*> (model) != nullptr)
        return {textAt (parameter, 0.0f), textAt (parameter, 1.0f)};
    return {};
}

juce::String ParameterText::getUnit (juce::AudioProcessorParameter& parameter)
{
    for (const float v : {1.0f, 0.0f, 0.5f})
        if (const auto split = splitNumbers (textAt (parameter, v)); !split.numbers.empty())
            return unitOf (split.suffix);
    return {};
}

ParameterText::Description ParameterText::describe (juce::AudioProcessor& processor,
                                                    juce::AudioProcessorParameter& parameter)
{
    Description d;
    d.name = parameter.getName (1024);
    d.value = parameter.getCurrentValueAsText();
    d.defaultValue = textAt (parameter, parameter.getDefaultValue());
    d.choices = getChoices (processor, parameter);

    if (d.choices.isEmpty())
    {
        d.unit = getUnit (parameter);
        // Lowest to highest, whichever way the texts run.
        const auto low = textAt (parameter, 0.0f), high = textAt (parameter, 1.0f);
        const auto lowNumbers = splitNumbers (low).numbers, highNumbers = splitNumbers (high).numbers;
        const bool falling =
            !lowNumbers.empty() && !highNumbers.empty() && highNumbers.front() < lowNumbers.front();
        d.range = (falling ? high : low) + " to " + (falling ? low : high);
    }
    return d;
}

ParameterText::Reading ParameterText::read (juce::AudioProcessor& processor,
                                            juce::AudioProcessorParameter& parameter,
                                            const juce::String& text, bool normalised)
{
    const auto name = parameter.getName (1024);

    if (normalised)
    {
        const auto number = parseNumber (text);
        if (!number)
            return {0.0f, "--value needs a number from 0 to 1 for \"" + name + "\", got \"" +
                              shortened (text) + "\"."};
        if (*number < 0.0 || *number > 1.0)
            return {0.0f, "Value " + text + " is out of range for \"" + name + "\" (0 to 1)."};
        return {(float)*number, {}};
    }

    if (const auto choices = getChoices (processor, parameter); !choices.isEmpty())
    {
        for (const auto& choice : choices)
            if (comparable (choice) == comparable (text))
                if (auto shown = findShownText (processor, parameter, choice))
                    return {*shown, {}};
        return {0.0f, "\"" + text + "\" is not a choice of \"" + name + "\". Its choices are " +
                          quotedList (choices) + "."};
    }

    const auto given = splitNumbers (text);
    if (given.beyondDouble)
        return {0.0f, "\"" + shortened (text) + "\" is out of range for \"" + name + "\" (" +
                          describe (processor, parameter).range + ")."};

    if (auto shown = findShownText (processor, parameter, text))
        return {*shown, {}};

    const auto unit = getUnit (parameter);
    const auto example = parameter.getCurrentValueAsText();

    if (given.numbers.empty())
        return {0.0f, "\"" + text + "\" is not a value of \"" + name + "\": it takes a number" +
                          (unit.isEmpty() ? juce::String() : " with its unit") + ", as in \"" + example +
                          "\"."};

    auto numbers = given.numbers;
    const auto givenUnit = given.suffix;
    if (givenUnit.isEmpty() && unit.isNotEmpty())
    {
        // Only what would be taken is proposed: the number with the unit when it is in
        // range, a host value when the number lies from 0 to 1.
        const auto withUnit = text.trim() + unit;
        const bool unitFits = findNumber (processor, parameter, numbers, withUnit).error.isEmpty();
        const bool hostValueFits = numbers.size() == 1 && numbers.front() >= 0.0 && numbers.front() <= 1.0;
        auto message = "\"" + text + "\" has no unit: \"" + name + "\" is shown in " + unit + " (as in \"" +
                       example + "\")";

        if (unitFits)
            message << ", so write \"" << withUnit << "\" if you mean " << text.trim() << " " << unit;
        else
            message << ", from " << describe (processor, parameter).range;

        if (hostValueFits)
            message << (unitFits ? ", or use" : "; or use") << " --value \"" << name << "=" << text.trim()
                    << "\" for a host value from 0 to 1";

        return {0.0f, message + "."};
    }

    const auto fullSuffix = splitNumbers (example).suffix;
    const bool unitMatches =
        givenUnit.equalsIgnoreCase (unit) || comparable (givenUnit) == comparable (fullSuffix);
    const bool kilo = unit == "Hz" && givenUnit.equalsIgnoreCase ("kHz");
    if (!unitMatches && !kilo)
        return {0.0f, "\"" + text + "\" is not a value of \"" + name + "\": it is shown in " +
                          (unit.isEmpty() ? juce::String ("plain numbers") : unit) + ", as in \"" + example +
                          "\", not in \"" + givenUnit + "\"."};
    if (kilo)
        for (auto& n : numbers)
            n *= 1000.0;

    return findNumber (processor, parameter, numbers, text.trim());
}

} // namespace host
