#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "parameters/RealtimeAsyncUpdater.h"

#include <atomic>
#include <memory>
#include <optional>

class Parameter;

/** Turns a parameter's value into the text users see (display format 0), and such a text
    back into a value. */
class ParameterFormatter
{
public:
    virtual ~ParameterFormatter() = default;
    virtual juce::String formatValue (const Parameter& parameter) = 0;

    /** The normalised value whose text formatValue would write, read from a text in that
        form (signs, units and blanks as users type them); nothing when the text is not in
        it, and the parameter then tries its own text form. Never changes the parameter. */
    virtual std::optional<float> readValue (const Parameter& parameter, const juce::String& text)
    {
        juce::ignoreUnused (parameter, text);
        return std::nullopt;
    }
};

/** Abstract base of every value the plug-in exposes.

    A write that really changes the value calls the synchronous listeners at once, on the
    writing thread (last registered first), then schedules one coalesced delivery to the
    asynchronous listeners on the message thread. A parameter attached to a poller (its
    manager's) schedules from other threads without locking or allocating: the delivery
    then follows the poller's next tick. Listener lists are not locked: add and remove
    listeners on the message thread, synchronous ones before other threads write.
*/
class Parameter : public RealtimeAsyncUpdater
{
public:
    /** Display-format codes, chosen by the definition attribute "format". */
    enum DisplayFormat
    {
        formatDefault = 0,
        formatInteger,
        formatDecimalNoSign1,
        formatDecimalNoSign2,
        formatDecimal,
        formatDecimal1,
        formatDecimal2,
        formatDecimal3,
        formatDecimal1Inf,
        formatDecimalKilo1,
        formatDecimalKilo2,
        formatDecimalOrKilo,
        formatDecimalOrKilo1,
        formatDecimalOrKilo2,
        formatSignificantPlaces2,
        formatSignificantPlaces3,
        formatSignificantPlaces4,
        formatCrossfade,
        formatNanosMillis,
        formatNanosMillisShort,
        numDisplayFormats
    };

    /** The "format" attribute value of a code (empty for 0 and unknown codes). */
    static juce::String getDisplayFormatName (int code);
    /** The code a "format" attribute value selects; 0 when it names none (exact match). */
    static int getDisplayFormatCode (const juce::String& name);

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterValueChanged (Parameter* changed) = 0;
        virtual void parameterGestureBegan (Parameter*) {}
        virtual void parameterGestureEnded (Parameter*) {}
    };

    Parameter();
    Parameter (int id, const juce::String& name);
    /** Copy of other's presentation under a new identity; no listeners, no gesture. */
    Parameter (const Parameter& other, int newId, const juce::String& newName);
    ~Parameter() override;

    /** Copies identity and presentation; listeners and pending state stay. */
    Parameter& operator= (const Parameter& other);

    virtual Parameter* clone (int newId, const juce::String& newName) const = 0;

    virtual float getValue() const = 0;
    virtual float getNormalisedValue() const = 0;
    virtual int getIntValue() const = 0;
    virtual bool getBoolValue() const = 0;
    virtual juce::String getText() const = 0;
    /** The text that presets and states store: getText, unless that loses digits of the
        value; read back by setValueFromText, it gives the value again. */
    virtual juce::String getStoredText() const { return getText(); }
    virtual juce::var getVarValue() const = 0;

    virtual void setValue (float value, bool notify) = 0;
    virtual void setNormalisedValue (float normalised, bool notify) = 0;
    virtual void setIntValue (int value, bool notify) = 0;
    virtual void setBoolValue (bool value, bool notify) = 0;
    virtual void setValueFromText (const juce::String& text, bool notify) = 0;
    virtual void setValueFrom (const Parameter& other, bool notify) = 0;

    int getId() const noexcept { return id; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getUnit() const noexcept { return unit; }
    bool isAutomatable() const noexcept { return automatable; }
    bool isMetaParameter() const noexcept { return meta; }
    bool affectsLatency() const noexcept { return affectLatency; }
    int getDisplayFormat() const noexcept { return displayFormat; }
    ParameterFormatter* getFormatter() const noexcept { return formatter; }

    void setFormatter (ParameterFormatter* newFormatter) noexcept { formatter = newFormatter; }
    void setUnit (const juce::String& newUnit) { unit = newUnit; }
    void setAutomatable (bool shouldBe) noexcept { automatable = shouldBe; }
    void setMetaParameter (bool shouldBe) noexcept { meta = shouldBe; }
    void setAffectsLatency (bool shouldBe) noexcept { affectLatency = shouldBe; }
    void setDisplayFormat (int code) noexcept { displayFormat = code; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void addAsyncListener (Listener* listener);
    void removeAsyncListener (Listener* listener);

    void beginChangeGesture();
    void endChangeGesture();
    bool isInGesture() const noexcept { return inGesture.load() != 0; }

    /** The text followed directly by the unit label. */
    juce::String getTextWithUnit() const;
    /** The current value rendered by the display format. */
    juce::String getDisplayText() const;

    /** The normalised value that a display text stands for: what a host's text field holds
        after the user typed into it. Reads the display format's numbers (sign, unit and
        the "k" of thousands optional, "-inf" where the format shows it), then the kind's
        own text (item names and switch words ignoring case and surrounding blanks, else a
        plain number). Nothing for a text it cannot read. Never changes the parameter. */
    std::optional<float> getNormalisedValueForDisplayText (const juce::String& text) const;

protected:
    /** Called by the kinds' setters after a real change with notify set. */
    void notifyValueChanged();

    /** The kind's own text form, as getTextWithUnit shows it, read back; the text comes
        without surrounding blanks. The base reads a plain number, the unit optional. */
    virtual std::optional<float> readOwnText (const juce::String& text) const;

    /** The normalised value this parameter would have at the plain value (clamped like a
        setter does); nothing for a number that is not finite. */
    std::optional<float> normalisedForValue (double plainValue) const;

    /** The normalised value a copy of this parameter has after the write. */
    template <typename Write> float normalisedAfter (Write&& write) const
    {
        std::unique_ptr<Parameter> probe (clone (id, name));
        write (*probe);
        return probe->getNormalisedValue();
    }

private:
    void handleAsyncUpdate() override;

    enum class Event
    {
        valueChanged,
        gestureBegan,
        gestureEnded
    };
    static void callList (juce::Array<Listener*>& list, Parameter* parameter, Event event);

    std::optional<float> readDisplayFormatText (const juce::String& text) const;
    /** The normalised value nearest the plain value's whose value, as a host setting it
        gets, lies in [low, high] and shows the text, with a normalised value of at least
        lowestNormalised; the plain value's own when none nearby does. */
    std::optional<float> normalisedWithin (double plain, double low, double high, float lowestNormalised,
                                           const juce::String& text) const;

    juce::String name;
    juce::String unit;
    ParameterFormatter* formatter = nullptr;
    int id = -1;
    bool automatable = false;
    bool meta = false;
    bool affectLatency = false;
    int displayFormat = 0;
    juce::Array<Listener*> syncListeners;
    juce::Array<Listener*> asyncListeners;
    std::atomic<int> inGesture{0};
    std::atomic<int> valueChangedPending{0};
    std::atomic<int> gestureBeganPending{0};
    std::atomic<int> gestureEndedPending{0};
};
