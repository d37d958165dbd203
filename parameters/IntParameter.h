#pragma once

#include "parameters/Parameter.h"

/** A stepped value: an integer between a minimum and a maximum. */
class IntParameter : public Parameter
{
public:
    IntParameter();
    IntParameter (int id, const juce::String& name, int min, int max, int value);
    IntParameter& operator= (const IntParameter& other);

    Parameter* clone (int newId, const juce::String& newName) const override;

    float getValue() const override { return (float)value.load(); }
    float getNormalisedValue() const override;
    int getIntValue() const override { return value.load(); }
    bool getBoolValue() const override { return value.load() != minimum; }
    juce::String getText() const override;
    juce::var getVarValue() const override { return value.load(); }

    void setValue (float newValue, bool notify) override;
    void setNormalisedValue (float newNormalised, bool notify) override;
    void setIntValue (int newValue, bool notify) override;
    void setBoolValue (bool newValue, bool notify) override;
    void setValueFromText (const juce::String& text, bool notify) override;
    void setValueFrom (const Parameter& other, bool notify) override;

    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }
    /** Moves a bound; a value pushed out of range follows and listeners are told. */
    void setMinimum (int newMinimum);
    void setMaximum (int newMaximum);

protected:
    IntParameter (const IntParameter& other, int newId, const juce::String& newName);

    int clamp (juce::int64 x) const noexcept;
    void store (int newValue, bool notify);

private:
    int minimum = 0;
    int maximum = 0;
    std::atomic<int> value{0};
};

/** An integer that names each step with an item of a ";"-separated list. */
class EnumParameter : public IntParameter
{
public:
    EnumParameter (int id, const juce::String& name, const juce::String& items,
                   const juce::String& valueText);

    Parameter* clone (int newId, const juce::String& newName) const override;
    juce::String getText() const override;
    /** An item name selects its item (exact); other text is read as a normalised number. */
    void setValueFromText (const juce::String& text, bool notify) override;

    void setItems (const juce::String& itemsText);
    const juce::StringArray& getItems() const noexcept { return items; }
    const juce::String& getItemsText() const noexcept { return itemsText; }

    /** Splits at every ";" keeping blanks and empty pieces; empty text gives no items. */
    static juce::StringArray splitItems (const juce::String& itemsText);

protected:
    /** An item by name, exactly or ignoring case and the blanks around it; else the stored
        texts' reading of a plain number, a normalised value. */
    std::optional<float> readOwnText (const juce::String& text) const override;

private:
    EnumParameter (const EnumParameter& other, int newId, const juce::String& newName);

    juce::StringArray items;
    juce::String itemsText;
};

/** A MIDI note number 0 to 127, shown as a note name such as C-5 or C#5. */
class NoteParameter : public IntParameter
{
public:
    NoteParameter (int id, const juce::String& name, const juce::String& valueText);

    Parameter* clone (int newId, const juce::String& newName) const override;
    juce::String getText() const override;
    void setValueFromText (const juce::String& text, bool notify) override;

protected:
    /** A note name in either letter case, else a normalised number. */
    std::optional<float> readOwnText (const juce::String& text) const override;

private:
    NoteParameter (const NoteParameter& other, int newId, const juce::String& newName);
};

/** Conversion between note numbers and three-character note names (octave 10 is "H"). */
namespace NoteNames
{
juce::String toText (int note);
juce::String getLetter (int note);
juce::String getOctaveText (int note);
int getOctave (int note);
bool isNatural (int note);
bool isSharp (int note);
int getLetterIndex (int note);
/** The note a name gives, or -1 when the text is no note name. */
int fromText (const juce::String& text);
} // namespace NoteNames
