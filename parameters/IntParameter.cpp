/*
 * Keeps a whole number between two inclusive bounds and builds two kinds on it: one whose value is
 * an index into a list of names, and one whose value is a note from 0 to 127. Setters limit their
 * input and pass it to store, which notifies on a change when asked to. In the two derived kinds a
 * text is tried as a name first and then as a number, which is taken as a normalised position.
 * NoteNames converts between notes and three-character texts such as "C#5" and holds no changing
 * state.
 */
#include "parameters/IntParameter.h"

#include "parameters/DisplayTextReader.h"
#include "parameters/FloatParameter.h"
#include "parameters/NumberText.h"

#include <cmath>

IntParameter::IntParameter() = default;

IntParameter::IntParameter (int newId, const juce::String& newName, int min, int max, int initialValue)
    : Parameter (newId, newName)
    , minimum (min)
    , maximum (max)
    , value (initialValue < min ? min : (initialValue > max ? max : initialValue))
{
}

IntParameter::IntParameter (const IntParameter& other, int newId, const juce::String& newName)
    : Parameter (other, newId, newName)
    , minimum (other.minimum)
    , maximum (other.maximum)
    , value (other.value.load())
{
}

// Written out by hand because std::atomic cannot be copy-assigned. The value goes straight into
// the atomic and not through store, so this step notifies nobody.
IntParameter& IntParameter::operator= (const IntParameter& other)
{
    Parameter::operator= (other);
    minimum = other.minimum;
    maximum = other.maximum;
    value.store (other.value.load());
    return *this;
}

Parameter* IntParameter::clone (int newId, const juce::String& newName) const
{
    return new IntParameter (*this, newId, newName);
}

float IntParameter::getNormalisedValue() const
{
    // Spans are 64-bit, so the full int range does not overflow.
    const auto span = (juce::int64)maximum - (juce::int64)minimum;
    if (span <= 0)
        return 0.0f;
    return (float)((juce::int64)value.load() - (juce::int64)minimum) / (float)span;
}

juce::String IntParameter::getText() const
{
    return juce::String (value.load());
}

int IntParameter::clamp (juce::int64 x) const noexcept
{
    if (x < minimum)
        return minimum;
    if (x > maximum)
        return maximum;
    return (int)x;
}

void IntParameter::store (int newValue, bool notify)
{
    if (value.exchange (newValue) != newValue && notify)
        notifyValueChanged();
}

void IntParameter::setValue (float newValue, bool notify)
{
    if (!std::isfinite (newValue))
    {
        store (minimum, notify);
        return;
    }
    // Limit before truncating: a float far outside the int range has no int.
    const double limited = juce::jlimit ((double)minimum, (double)maximum, (double)newValue);
    store (clamp ((juce::int64)std::trunc (limited)), notify);
}

void IntParameter::setNormalisedValue (float newNormalised, bool notify)
{
    const float n = FloatParameter::clamp01 (newNormalised);
    const auto span = (juce::int64)maximum - (juce::int64)minimum;
    const float scaled = n * (float)span;
    // Rounds to the nearest step: with bounds 0 and 4, n = 0.4 gives 1.6, and floor (2.1) is 2.
    // The limit is needed because the full int span, 2^32 - 1, becomes 2^32 as a float and would
    // end one past the maximum.
    const double position = (double)minimum + std::floor ((double)scaled + 0.5);
    store (clamp ((juce::int64)juce::jlimit ((double)minimum, (double)maximum, position)), notify);
}

void IntParameter::setIntValue (int newValue, bool notify)
{
    store (clamp (newValue), notify);
}

void IntParameter::setBoolValue (bool newValue, bool notify)
{
    store (newValue ? maximum : minimum, notify);
}

void IntParameter::setValueFromText (const juce::String& text, bool notify)
{
    store (clamp (NumberText::readInteger (text)), notify);
}

void IntParameter::setValueFrom (const Parameter& other, bool notify)
{
    // Takes the other parameter's whole-number reading, not its position: a FloatParameter at 2.7
    // arrives as 2.
    store (clamp (other.getIntValue()), notify);
}

void IntParameter::setMinimum (int newMinimum)
{
    // A minimum above the maximum is ignored. An accepted one must be stored before clamp reads
    // it; a value now below it moves up to it, and that change notifies.
    if (newMinimum > maximum || newMinimum == minimum)
        return;
    minimum = newMinimum;
    const int current = value.load();
    store (clamp (current), true);
}

void IntParameter::setMaximum (int newMaximum)
{
    if (newMaximum < minimum || newMaximum == maximum)
        return;
    maximum = newMaximum;
    const int current = value.load();
    store (clamp (current), true);
}

//==============================================================================
EnumParameter::EnumParameter (int newId, const juce::String& newName, const juce::String& itemList,
                              const juce::String& valueText)
    : IntParameter (newId, newName, 0, 1, 0)
{
    // The list comes first: it sets the bounds and the names in which valueText is looked up.
    setItems (itemList);
    setValueFromText (valueText, true);
}

Parameter* EnumParameter::clone (int newId, const juce::String& newName) const
{
    return new EnumParameter (*this, newId, newName);
}

EnumParameter::EnumParameter (const EnumParameter& other, int newId, const juce::String& newName)
    : IntParameter (other, newId, newName)
    , items (other.items)
    , itemsText (other.itemsText)
{
}

// Empty pieces are kept, because a name's position is its value: "a;;b" gives three items and "a;"
// gives two. Only an empty text gives none.
juce::StringArray EnumParameter::splitItems (const juce::String& text)
{
    juce::StringArray result;
    if (text.isEmpty())
        return result;

    int start = 0;
    for (;;)
    {
        const int separator = text.indexOfChar (start, ';');
        if (separator < 0)
        {
            result.add (text.substring (start));
            return result;
        }
        result.add (text.substring (start, separator));
        start = separator + 1;
    }
}

void EnumParameter::setItems (const juce::String& newItemsText)
{
    if (newItemsText == itemsText)
        return;
    itemsText = newItemsText;
    items = splitItems (newItemsText);
    setMinimum (0);
    // Three items give the range 0 to 2, and a higher value is pulled down with a notification. An
    // empty list asks for -1, which setMaximum refuses, so the previous maximum stays.
    setMaximum (items.size() - 1);
}

juce::String EnumParameter::getText() const
{
    return items[getIntValue()];
}

void EnumParameter::setValueFromText (const juce::String& text, bool notify)
{
    // The match is case-sensitive, and among equal names the first wins. Any other text is read as
    // a normalised position, not an index: with five items, "0.5" selects index 2 unless an item
    // has that name.
    const int position = items.indexOf (text, false);
    if (position >= 0)
        setIntValue (position, notify);
    else
        setNormalisedValue ((float)NumberText::readDecimal (text), notify);
}

std::optional<float> EnumParameter::readOwnText (const juce::String& text) const
{
    // The text is tried whole before its unit is cut off, so an item whose name ends with the unit
    // label can still match. For each form an exact match goes before one that ignores letter case
    // and the blanks around the item.
    for (const auto& candidate : {text, DisplayTextReader::beforeUnit (text, getUnit())})
    {
        int position = items.indexOf (candidate, false);

        for (int i = 0; i < items.size() && position < 0; ++i)
            if (items[i].trim().equalsIgnoreCase (candidate))
                position = i;

        if (position >= 0)
            return normalisedAfter ([position] (Parameter& p) { p.setIntValue (position, false); });
    }

    if (const auto number = DisplayTextReader::readNumberWithUnit (text, getUnit(), false))
    {
        const auto n = (float)number->value;
        return normalisedAfter ([n] (Parameter& p) { p.setNormalisedValue (n, false); });
    }

    return std::nullopt;
}

//==============================================================================
NoteParameter::NoteParameter (int newId, const juce::String& newName, const juce::String& valueText)
    : IntParameter (newId, newName, 0, 127, juce::jlimit (0, 127, NoteNames::fromText (valueText)))
{
}

NoteParameter::NoteParameter (const NoteParameter& other, int newId, const juce::String& newName)
    : IntParameter (other, newId, newName)
{
}

Parameter* NoteParameter::clone (int newId, const juce::String& newName) const
{
    return new NoteParameter (*this, newId, newName);
}

juce::String NoteParameter::getText() const
{
    return NoteNames::toText (getIntValue());
}

void NoteParameter::setValueFromText (const juce::String& text, bool notify)
{
    const int note = NoteNames::fromText (text);
    if (note != -1)
        setIntValue (note, notify);
    else
        setNormalisedValue ((float)NumberText::readDecimal (text), notify);
}

std::optional<float> NoteParameter::readOwnText (const juce::String& text) const
{
    // fromText knows only capitals, so "c#5" is raised to "C#5" and gives 61.
    const int note = NoteNames::fromText (DisplayTextReader::beforeUnit (text, getUnit()).toUpperCase());

    if (note != -1)
        return normalisedAfter ([note] (Parameter& p) { p.setIntValue (note, false); });

    if (const auto number = DisplayTextReader::readNumberWithUnit (text, getUnit(), false))
    {
        const auto n = (float)number->value;
        return normalisedAfter ([n] (Parameter& p) { p.setNormalisedValue (n, false); });
    }

    return std::nullopt;
}

//==============================================================================
namespace NoteNames
{
namespace
{
// Like C's %: the pitch class takes the sign of the note.
int pitchClass (int note)
{
    return note % 12;
}
} // namespace

juce::String toText (int note)
{
    if (note < 0 || note > 127)
        return {};
    // Indexed by pitch class, with "-" for the naturals, so each note in range gets the three
    // characters that fromText requires: 61 gives "C#5" and 127 gives "G-H".
    static const char accidentals[] = "-#-#--#-#-#-";
    return getLetter (note) + juce::String::charToString ((juce::juce_wchar)accidentals[pitchClass (note)]) +
           getOctaveText (note);
}

juce::String getLetter (int note)
{
    static const char* const letters[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    const int pc = pitchClass (note);
    return pc < 0 ? juce::String() : juce::String (letters[pc]);
}

juce::String getOctaveText (int note)
{
    const int octave = getOctave (note);
    if (octave >= 0 && octave <= 9)
        return juce::String (octave);
    // Octave 10 is written "H" so that the octave stays one character wide.
    return octave == 10 ? "H" : "";
}

int getOctave (int note)
{
    return note / 12;
}

bool isNatural (int note)
{
    const int pc = pitchClass (note);
    // 2741 is 101010110101 in binary: bits 0, 2, 4, 5, 7, 9 and 11 are set, the pitch classes of
    // C, D, E, F, G, A and B.
    return pc >= 0 && ((2741 >> pc) & 1) != 0;
}

bool isSharp (int note)
{
    // The mask is over pitch class - 1; pitch class 0 (C) is never sharp.
    const int pc = pitchClass (note);
    // 677 has bits 0, 2, 5, 7 and 9 set, which with the shift by one stand for the pitch classes
    // 1, 3, 6, 8 and 10.
    return pc >= 1 && ((677 >> (pc - 1)) & 1) != 0;
}

int getLetterIndex (int note)
{
    static const int indices[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const int pc = pitchClass (note);
    return pc < 0 ? 0 : indices[pc];
}

int fromText (const juce::String& text)
{
    if (text.length() != 3)
        return -1;

    const auto letter = text[0];
    const auto accidental = text[1];
    const auto octave = text[2];

    if (accidental != '-' && accidental != '#')
        return -1;
    const bool sharp = accidental == '#';

    int pc;
    switch (letter)
    {
    case 'C':
        pc = sharp ? 1 : 0;
        break;
    case 'D':
        pc = sharp ? 3 : 2;
        break;
    case 'E':
        // E and B take either accidental without a change of pitch, so "E#4" gives 4 + 48 = 52, as
        // "E-4" does.
        pc = 4;
        break;
    case 'F':
        pc = sharp ? 6 : 5;
        break;
    case 'G':
        pc = sharp ? 8 : 7;
        break;
    case 'A':
        pc = sharp ? 10 : 9;
        break;
    case 'B':
        pc = 11;
        break;
    default:
        return -1;
    }

    int offset;
    if (octave >= '0' && octave <= '9')
        offset = (int)(octave - '0') * 12;
    else if (octave == 'H')
        offset = 120;
    else
        return -1;

    // "C#5" gives 1 + 5 * 12 = 61. Octave "H" can reach past the range, as "B-H" adds up to 131,
    // so the sum is capped at 127.
    return juce::jmin (127, pc + offset);
}
} // namespace NoteNames
