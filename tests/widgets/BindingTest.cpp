/*
 * Checks how a parameter controller binds to parameters, passes writes on to them and hears their
 * changes. A small widget logs each binding hook, so the tests can compare both the outcome and
 * the order of the calls. Writes go from the widget through the parameter to the recorded host
 * events; changes travel the other way and reach the widget once the message loop runs. The
 * recorders collect whatever happens from construction on, so tests clear them after binding and
 * before the step they measure.
 */
#include "WidgetTestSupport.h"

#include "parameters/FloatParameter.h"

#include <functional>
#include <thread>

using namespace WidgetTest;

namespace
{
// A widget that binds float parameters only and logs every hook of the binding.
struct FloatWidget : juce::Component, ParameterController
{
    // The filter that decides which parameters this widget takes. A dynamic_cast of a null pointer
    // gives null, so a null parameter is refused like one of the wrong kind.
    bool acceptsParameter (Parameter* p) override { return dynamic_cast<FloatParameter*> (p) != nullptr; }
    void parameterAdded (Parameter* p) override { log.add ("added " + p->getName()); }
    // Runs once during binding, right after parameterAdded, and again for delivered changes. It
    // logs before it calls the optional callback, because calling an empty std::function would
    // throw.
    void parameterChanged (Parameter* p) override
    {
        log.add ("changed " + p->getName());
        if (onChanged)
            onChanged (p);
    }
    void parameterRejected (Parameter* p) override
    {
        // An unknown name arrives here as a null pointer, so the name is read only when there is a
        // parameter. The text "null" lets the tables tell an unknown name from a refused kind.
        log.add ("rejected " + (p != nullptr ? p->getName() : juce::String ("null")));
    }

    using ParameterController::writeBoolState;

    juce::StringArray log;
    std::function<void (Parameter*)> onChanged;
};

// Builds one "param" child per name and keeps the order given, which decides the binding order.
// The type can be changed so that a test can pass a list element the binding ignores.
juce::ValueTree parameterList (const juce::StringArray& names, const char* type = "parameters")
{
    juce::ValueTree list (type);
    for (const auto& n : names)
        list.appendChild (element ("param", {{"name", n}}), nullptr);
    return list;
}

// Reads the names by index, so comparing the result checks the order of the bindings as well as
// which parameters are bound.
juce::StringArray boundNames (const ParameterController& c)
{
    juce::StringArray names;
    for (int i = 0; i < c.getNumParameters(); ++i)
        names.add (c.getParameter (i)->getName());
    return names;
}
} // namespace

TEST (Binding, TableOfBindings)
{
    PluginHost plugin;
    auto& m = plugin.manager();

    struct Case
    {
        const char* what;
        std::function<bool (FloatWidget&)> bind;
        bool result;
        // The names bound afterwards, and the hooks in the order they ran. Both start empty
        // because each case gets a new widget.
        juce::StringArray bound, log;
    };

    const Case cases[] = {
        {"no param attribute",
         [&] (FloatWidget& w) { return w.bindParameter (element ("ImgKnob", {}), m); },
         false,
         {},
         {}},
        {"float by name",
         [&] (FloatWidget& w) {
             return w.bindParameter (element ("ImgKnob", {{"param", "Preamp"}}), m);
         },
         true,
         {"Preamp"},
         {"added Preamp", "changed Preamp"}},
        {"kind refused",
         [&] (FloatWidget& w) {
             // Limiter exists in the manager but is no FloatParameter, so the hook gets the real
             // parameter and logs its name instead of "null".
             return w.bindParameter (element ("ImgKnob", {{"param", "Limiter"}}), m);
         },
         false,
         {},
         {"rejected Limiter"}},
        {"unknown name",
         [&] (FloatWidget& w) {
             return w.bindParameter (element ("ImgKnob", {{"param", "Drive"}}), m);
         },
         false,
         {},
         {"rejected null"}},
        {"name in other letter case",
         [&] (FloatWidget& w) {
             // Names are matched with their letter case: "preamp" does not find "Preamp" and ends
             // exactly like an unknown name.
             return w.bindParameter (element ("ImgKnob", {{"param", "preamp"}}), m);
         },
         false,
         {},
         {"rejected null"}},
        {"duplicate by name and by code",
         [&] (FloatWidget& w)
         {
             // The first call binds by name and its result is dropped. The second passes the same
             // parameter by pointer and must return false, with one rejection and no second
             // "added" or "changed".
             w.bindParameter (element ("ImgKnob", {{"param", "Shape"}}), m);
             return w.addParameter (plugin.parameter ("Shape"));
         },
         false,
         {"Shape"},
         {"added Shape", "changed Shape", "rejected Shape"}},
        {"list with an unknown entry",
         [&] (FloatWidget& w)
         {
             // A failing entry does not stop the list: "Nothing" is rejected as null, Preamp after
             // it is still bound, and Limiter is refused for its kind. The returned true is only a
             // filler for the result column.
             w.bindParameters (parameterList ({"Shape", "Nothing", "Preamp", "Limiter"}), m);
             return true;
         },
         true,
         {"Shape", "Preamp"},
         {"added Shape", "changed Shape", "rejected null", "added Preamp", "changed Preamp",
          "rejected Limiter"}},
        {"list element of another type",
         [&] (FloatWidget& w)
         {
             // With the element type "params" the entries are not even looked at, so the log stays
             // empty, without a rejection for Shape.
             w.bindParameters (parameterList ({"Shape"}, "params"), m);
             return false;
         },
         false,
         {},
         {}},
        {"skin without a manager",
         [&] (FloatWidget& w) {
             // The cast gives the null a pointer type, so the call resolves to the form that takes
             // a manager by pointer. Without a manager no hook runs, unlike an unknown name, which
             // logs "rejected null".
             return w.bindParameter (element ("ImgKnob", {{"param", "Preamp"}}), (ParameterManager*)nullptr);
         },
         false,
         {},
         {}},
    };

    for (const auto& c : cases)
    {
        FloatWidget w;
        // The binding has to run first, since the next two checks read what it left in the widget.
        EXPECT_EQ (c.bind (w), c.result) << c.what;
        EXPECT_EQ (boundNames (w), c.bound) << c.what;
        EXPECT_EQ (w.log, c.log) << c.what;
    }

    // Nothing of this reached the host: binding shows values, it writes none.
    EXPECT_TRUE (plugin.host.events.empty());
}

TEST (Binding, WritesGoToTheBoundTargetElseTheMainParameter)
{
    PluginHost plugin;
    auto* preamp = plugin.parameter ("Preamp");
    auto* shape = plugin.parameter ("Shape");
    auto* threshold = plugin.parameter ("Threshold");
    const auto preampSlot = std::to_string (plugin.slotOf ("Preamp"));
    const auto shapeSlot = std::to_string (plugin.slotOf ("Shape"));

    // The target is what the caller passes to the write; written is the parameter that must end up
    // with the value. They differ when the target is not bound to the widget.
    struct Case
    {
        const char* what;
        std::function<void (FloatWidget&, Parameter* target)> write;
        Parameter* target;
        Parameter* written;
        float normalised;
    };

    // Preamp is bound first and so is the main parameter, Shape is bound second, and Threshold is
    // never bound. A null target and the unbound Threshold therefore both end at Preamp, while
    // Shape as target takes the write itself.
    const Case cases[] = {
        {"plain value, no target", [] (FloatWidget& w, Parameter* t) { w.setParameterValue (0.25f, t); },
         nullptr, preamp, 0.25f},
        {"plain value, bound target", [] (FloatWidget& w, Parameter* t) { w.setParameterValue (0.4f, t); },
         shape, shape, 0.4f},
        {"normalised, unbound target",
         [] (FloatWidget& w, Parameter* t) { w.setParameterNormalisedValue (0.6f, t); }, threshold, preamp,
         0.6f},
        {"bool true, unbound target",
         [] (FloatWidget& w, Parameter* t) { w.setParameterBoolValue (true, t); }, threshold, preamp, 1.0f},
        {"int, bound target", [] (FloatWidget& w, Parameter* t) { w.setParameterIntValue (0, t); }, shape,
         shape, 0.0f},
    };

    for (const auto& c : cases)
    {
        // All three start at 0.5, a value no case writes, so a write that lands on the wrong
        // parameter shows up in the check of the others.
        preamp->setNormalisedValue (0.5f, false);
        shape->setNormalisedValue (0.5f, false);
        threshold->setNormalisedValue (0.5f, false);

        FloatWidget w;
        w.addParameter (preamp);
        w.addParameter (shape);
        // Cleared after the two bindings, so that the list holds only what the write under test
        // causes.
        plugin.host.events.clear();

        c.write (w, c.target);

        EXPECT_FLOAT_EQ (c.written->getNormalisedValue(), c.normalised) << c.what;
        for (auto* other : {preamp, shape, threshold})
        {
            if (other != c.written)
            {
                EXPECT_FLOAT_EQ (other->getNormalisedValue(), 0.5f) << c.what << ": " << other->getName();
            }
        }

        const auto slot = c.written == preamp ? preampSlot : shapeSlot;
        // Exactly one value event for the written slot: a plain write opens no gesture by itself.
        // This form of the events leaves out the number, which was checked above.
        ASSERT_EQ (plugin.host.shape(), std::vector<std::string> ({"value " + slot})) << c.what;
    }

    // Gestures follow the same rule; an unbound widget writes and brackets nothing.
    FloatWidget w;
    w.addParameter (preamp);
    plugin.host.events.clear();
    // Threshold is not bound to this widget, so the gesture opens on Preamp. The same target is
    // passed at the end, and it has to resolve to Preamp again for the gesture to close.
    w.beginParameterGesture (threshold);
    EXPECT_TRUE (w.isInParameterGesture());
    w.endParameterGesture (threshold);
    EXPECT_FALSE (preamp->isInGesture());

    FloatWidget unbound;
    unbound.setParameterIntValue (3);
    unbound.setParameterBoolValue (true);
    unbound.beginParameterGesture();
    unbound.endParameterGesture();
    // The events were not cleared after the bound widget's gesture, so this one list covers both
    // widgets: the begin and end of Preamp and nothing from the unbound one.
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"begin " + preampSlot, "end " + preampSlot}));
}

TEST (Binding, ManyChangesArriveAsOneUpdate)
{
    PluginHost plugin;
    auto* preamp = plugin.parameter ("Preamp");

    FloatWidget w;
    std::vector<float> seen;
    w.addParameter (preamp);
    // Set after addParameter, so the change reported during binding is not collected and the sizes
    // checked below count later deliveries only.
    w.onChanged = [&seen] (Parameter* p) { seen.push_back (p->getNormalisedValue()); };
    seen.clear();

    // Ten writes on another thread (as the audio thread's MIDI controllers make them) before the
    // message thread runs.
    std::thread writer (
        [preamp]
        {
            for (int i = 1; i <= 10; ++i)
                preamp->setNormalisedValue ((float)i / 10.0f, true);
        });
    // Joining first makes sure that all ten writes are done before the check, so an empty list
    // means that delivery waits for the message thread and not that the writer was late.
    writer.join();
    EXPECT_TRUE (seen.empty()) << "nothing arrives on the writing thread";

    ASSERT_TRUE (runMessageLoopUntil ([&] { return !seen.empty(); }));
    // Waits three more poll intervals after the first delivery, so that a second update for the
    // same burst would have time to arrive and break the count of one.
    runMessageLoopFor (3 * RealtimeUpdatePoller::intervalMs);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_FLOAT_EQ (seen[0], 1.0f) << "the update shows the newest value";

    // The same from the message thread.
    for (int i = 0; i < 10; ++i)
        preamp->setNormalisedValue ((float)i / 20.0f, true);
    // The loop above writes 0/20 up to 9/20, so the single update has to carry 0.45. The count
    // goes from one to two for all ten writes.
    runMessageLoop();
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_FLOAT_EQ (seen[1], 0.45f);
}

TEST (Binding, DestroyedWidgetsHearNothingAndCloseTheirGestures)
{
    PluginHost plugin;
    auto* preamp = plugin.parameter ("Preamp");
    const auto slot = std::to_string (plugin.slotOf ("Preamp"));

    int calls = 0;
    {
        // Held in an inner block so that the widget is gone before the message loop runs. The
        // counter lives outside the block, so a late callback could still be counted.
        auto w = std::make_unique<FloatWidget>();
        w->addParameter (preamp);
        w->onChanged = [&calls] (Parameter*) { ++calls; };

        preamp->setNormalisedValue (0.3f, true); // delivery pending
        std::thread writer ([preamp] { preamp->setNormalisedValue (0.7f, true); });
        writer.join(); // and one more raised off the message thread
    }
    // Long enough for both routes to come due: the change raised on the message thread and the one
    // raised on the writer thread.
    runMessageLoopFor (3 * RealtimeUpdatePoller::intervalMs);
    EXPECT_EQ (calls, 0);

    // A widget destroyed mid-drag closes the gesture it opened; the host never keeps one open.
    plugin.host.events.clear();
    {
        FloatWidget w;
        w.addParameter (preamp);
        w.beginParameterGesture();
        w.setParameterNormalisedValue (0.2f);
    }
    // The end comes from the destructor, since the block never calls endParameterGesture, and it
    // follows the value so that the write stays inside the gesture.
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + slot, "value " + slot, "end " + slot}));
    EXPECT_FALSE (preamp->isInGesture());

    // A closed gesture is not closed twice.
    plugin.host.events.clear();
    {
        FloatWidget w;
        w.addParameter (preamp);
        w.beginParameterGesture();
        w.endParameterGesture();
    }
    // The destructor has to see that the gesture is already closed; a second "end" would make this
    // list three entries long.
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"begin " + slot, "end " + slot}));
}

TEST (Binding, ListenersAreToldLastFirstOnceEach)
{
    juce::StringArray log;
    // All instances write to one shared log, so the order between listeners can be read from it.
    // The name is logged before the listener removes itself, so it still appears in the round in
    // which it leaves.
    struct Named : ParameterController::Listener
    {
        Named (juce::StringArray& l, const char* n)
            : log (l)
            , name (n)
        {
        }
        void controllerValueChanged (ParameterController* c) override
        {
            log.add (name);
            if (removeSelf)
                c->removeListener (this);
        }
        juce::StringArray& log;
        juce::String name;
        bool removeSelf = false;
    };

    // Declared before the widget and so destroyed after it: a and b are still registered when the
    // widget goes away, and the widget does not own them.
    Named a (log, "a"), b (log, "b"), c (log, "c");
    FloatWidget w;
    EXPECT_TRUE (w.addListener (&a));
    EXPECT_TRUE (w.addListener (&b));
    // A duplicate and a null are both refused with false and leave the count alone, so five calls
    // give three listeners.
    EXPECT_FALSE (w.addListener (&a));
    EXPECT_FALSE (w.addListener (nullptr));
    EXPECT_TRUE (w.addListener (&c));
    EXPECT_EQ (w.getNumListeners(), 3);

    w.sendValueChanged();
    EXPECT_EQ (log, juce::StringArray ({"c", "b", "a"}));

    // A listener that leaves during the call does not cost the others theirs.
    log.clear();
    c.removeSelf = true;
    w.sendValueChanged();
    w.sendValueChanged();
    // The log holds two rounds: c, b, a while c removes itself, then b, a. If the removal upset
    // the walk through the list, b would be missing from the first round.
    EXPECT_EQ (log, juce::StringArray ({"c", "b", "a", "b", "a"}));
}

TEST (Binding, ValuesFromTheParameterAreShownNeverWrittenBack)
{
    PluginHost plugin;
    auto* preamp = plugin.parameter ("Preamp");
    const auto slot = plugin.slotOf ("Preamp");

    // A widget that would echo every value it is shown, with a gesture and an edit.
    FloatWidget w;
    EditRecorder editor;
    w.addListener (&editor);
    // Tries each way of writing back from inside the change hook. The binding has to hold all of
    // them off while it shows a value, or the widget would answer every host change with an edit
    // of its own.
    w.onChanged = [&w] (Parameter*)
    {
        w.beginParameterGesture();
        w.setParameterNormalisedValue (0.9f);
        w.writeBoolState (true);
        w.sendValueChanged();
        w.endParameterGesture();
    };
    w.addParameter (preamp);

    // Changes the value from the host's side. Whatever this call records is cleared next, so the
    // events checked afterwards come from the delivery in the message loop alone.
    plugin.processor->getParameters()[slot]->setValueNotifyingHost (0.25f);
    plugin.host.events.clear();
    runMessageLoop();

    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 0.25f);
    EXPECT_TRUE (plugin.host.events.empty());
    // The edits were never cleared, so this also covers the change shown while the parameter was
    // being bound.
    EXPECT_TRUE (editor.edits.empty());
    EXPECT_FALSE (w.isInParameterGesture());
}

TEST (Binding, BoolMirrorsWriteOnlyWhatTheUserChanged)
{
    PluginHost plugin;
    auto* preamp = plugin.parameter ("Preamp");

    FloatWidget w;
    // Runs inside the change hook, where writeBoolState only remembers the state it is given. That
    // remembered state is what later calls are compared with.
    w.onChanged = [&w] (Parameter* p) { w.writeBoolState (p->getBoolValue()); };
    // Set before binding, so the change reported by addParameter makes the widget remember false,
    // which is how 0.3 reads as a bool.
    preamp->setNormalisedValue (0.3f, false);
    w.addParameter (preamp);

    // Hovering repeats the shown state: a float parameter keeps its value.
    EXPECT_FALSE (w.writeBoolState (false));
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 0.3f);

    EXPECT_TRUE (w.writeBoolState (true));
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 1.0f);
    runMessageLoop();

    // The host turns it off; the shown state is remembered, not written.
    preamp->setNormalisedValue (0.2f, true);
    runMessageLoop();
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 0.2f);
    // The remembered state is false since the last delivery, so this is a repeat and returns
    // false. Were it written, the 0.2 would drop to 0.
    EXPECT_FALSE (w.writeBoolState (false));
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 0.2f);
    EXPECT_TRUE (w.writeBoolState (true));
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 1.0f);
}
