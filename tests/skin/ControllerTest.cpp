/*
 * Checks how the two controller bases behind the skin's widgets bind to parameters, take their
 * geometry from skin markup and notify their listeners. Small subclasses record each callback in
 * an array, a counter or a string log, and the tests compare these with the exact expected
 * sequence. Parameter changes reach the controllers asynchronously, so a test has to run the
 * message loop between changing a value and looking at the record.
 */
#include "skin/SkinElements.h"
#include "parameters/FloatParameter.h"
#include "support/MessageLoop.h"
#include "widgets/base/BaseGFXController.h"
#include "lookandfeel/controls/ParameterController.h"

#include "SkinTestSupport.h"

using namespace SkinTest;

namespace
{
// Keeps one entry per callback, repeats included, so the array's size is the number of
// notifications and its last entry tells which parameter came last.
struct Controller : public juce::Component, public GUIController
{
    void parameterChanged (Parameter* p) override { changes.add (p); }
    juce::Array<Parameter*> changes;
};

// Counts the callbacks, to show that a size or position is applied once per load rather than once
// per attribute.
struct GFX : public juce::Component, public BaseGFXController
{
    void sizeChanged() override { ++sizeChanges; }
    void positionChanged() override { ++positionChanges; }
    int sizeChanges = 0, positionChanges = 0;
};

// Listens to either kind of controller. The two controllerValueChanged overloads differ only in
// their argument type, so they log different words, "value" and "edit", to show which one ran.
struct Recorder : public GUIController::Listener, public ParameterController::Listener
{
    explicit Recorder (juce::StringArray& l, const juce::String& n)
        : log (l)
        , name (n)
    {
    }
    void controllerGestureBegan (GUIController*) override { log.add (name + ":began"); }
    void controllerGestureEnded (GUIController*) override { log.add (name + ":ended"); }
    void controllerValueChanged (GUIController*) override { log.add (name + ":value"); }
    void controllerActionPerformed (GUIController*, int id) override
    {
        log.add (name + ":action" + juce::String (id));
    }
    void controllerValueChanged (ParameterController*) override { log.add (name + ":edit"); }

    // A reference, so several recorders can write to one list and the order between them shows.
    // The list must outlive them.
    juce::StringArray& log;
    juce::String name;
};

struct Bound : public ParameterController
{
    // A null parameter fails the cast too, so it is refused in the same way as one of another
    // type.
    bool acceptsParameter (Parameter* p) override { return dynamic_cast<FloatParameter*> (p) != nullptr; }
    void parameterAdded (Parameter* p) override { log.add ("added " + p->getName()); }
    void parameterChanged (Parameter* p) override { log.add ("changed " + p->getName()); }
    // The refused parameter can be null, hence the check before its name is read.
    void parameterRejected (Parameter* p) override { log.add ("rejected " + (p ? p->getName() : "null")); }
    juce::StringArray log;
};

// Gives null for malformed text, and the callers dereference the result at once, so the literals
// passed in must be well formed.
std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
{
    return juce::parseXML (text);
}
} // namespace

TEST (GUIController, LinksBindTheLastConnectedParameter)
{
    Parameters parameters;
    Packages packages;
    auto skin = packages.skin ("S", {text ("a.txt", "-")}, &parameters.manager);
    auto& manager = parameters.manager;

    // Only the first and fourth links bind. The second differs in the case of its "as" value, the
    // third names no known parameter, and the last is not a link element. That leaves two changes,
    // Preamp and then Threshold.
    Controller c;
    c.loadFromXml (*xml (R"(<Display name="D"><links>
        <link as="connectedTo" param="Preamp"/>
        <link as="connectedto" param="Shape"/>
        <link as="connectedTo" param="No Such Parameter"/>
        <link as="connectedTo" param="Threshold"/>
        <other as="connectedTo" param="FX"/>
      </links></Display>)"),
                   *skin);

    EXPECT_EQ (c.getParameter(), manager.getParameterByName ("Threshold"));
    EXPECT_EQ (c.changes.size(), 2);
    EXPECT_TRUE (c.resetOnDoubleClick);

    // Binding the parameter already bound runs nothing.
    c.setParameter (manager.getParameterByName ("Threshold"));
    EXPECT_EQ (c.changes.size(), 2);

    // A change reaches the widget on the message thread.
    manager.getParameterByName ("Threshold")->setNormalisedValue (0.25f, true);
    // Preamp was bound for a moment while loading. Its change must not arrive any more, so the
    // count goes from 2 to 3 and not to 4.
    manager.getParameterByName ("Preamp")->setNormalisedValue (0.75f, true);
    runMessageLoop();
    ASSERT_EQ (c.changes.size(), 3);
    EXPECT_EQ (c.changes.getLast(), manager.getParameterByName ("Threshold"));

    // Each attribute text is pasted into the element, with the expected flag beside it. Leaving
    // the attribute out keeps the reset on, while "0" and "no" turn it off.
    const std::pair<const char*, bool> resets[] = {
        {"", true}, {"paramReset=\"0\"", false}, {"paramReset=\"no\"", false}, {"paramReset=\"yes\"", true}};
    for (const auto& r : resets)
    {
        Controller d;
        d.loadFromXml (*xml (juce::String ("<Display ") + r.first + "/>"), *skin);
        EXPECT_EQ (d.resetOnDoubleClick, r.second) << r.first;
        EXPECT_EQ (d.getParameter(), nullptr);
        // With no parameter bound, an update must not call parameterChanged with null.
        d.updateFromParameter();
        EXPECT_TRUE (d.changes.isEmpty());
    }
}

TEST (GUIController, ListenersAreCalledOnceEachLastFirst)
{
    juce::StringArray log;
    Recorder first (log, "first"), second (log, "second");
    Controller c;
    c.addListener (&first);
    c.addListener (&second);
    // Adding a listener again neither duplicates it nor moves it: "second" is still called before
    // "first" below. The null added next is ignored, so the count stays at 2.
    c.addListener (&first);
    c.addListener (nullptr);
    EXPECT_EQ (c.getNumListeners(), 2);

    c.sendGestureBegan();
    c.sendValueChanged();
    c.sendAction (7);
    c.sendGestureEnded();
    EXPECT_EQ (log, juce::StringArray ({"second:began", "first:began", "second:value", "first:value",
                                        "second:action7", "first:action7", "second:ended", "first:ended"}));
}

TEST (GUIController, GraphicsElementSetsStripSizeAndPosition)
{
    Packages packages;
    auto skin = packages.skin ("G", {image ("Rocker.png", filled (40, 90, juce::Colours::green))});

    GFX withImage;
    withImage.loadFromXml (
        *xml (R"(<Rocker x="12" y="-4" w="300" h="300"><gfx framesNum="3" resource="Rocker.png"/></Rocker>)"),
        *skin);
    EXPECT_EQ (withImage.getStoredNumFrames(), 3);
    EXPECT_EQ (withImage.getStoredWidth(), 40);
    // The strip is 90 pixels high with 3 frames, so one frame is 90 / 3 = 30 high. The frame size,
    // 40 by 30, wins over the 300 by 300 in the markup.
    EXPECT_EQ (withImage.getStoredHeight(), 30);
    EXPECT_EQ (withImage.getStoredX(), 12);
    EXPECT_EQ (withImage.getStoredY(), -4);
    EXPECT_EQ (withImage.sizeChanges, 1);
    EXPECT_EQ (withImage.positionChanges, 1);

    // Without an image the size falls back to w and h, with the huge height held to the limit. The
    // element has no x or y, so the position callback does not run.
    GFX missing;
    missing.loadFromXml (
        *xml (R"(<Rocker w="25" h="999999999"><gfx framesNum="5" resource="Nothing.png"/></Rocker>)"), *skin);
    EXPECT_EQ (missing.getStoredNumFrames(), 5);
    EXPECT_EQ (missing.getStoredWidth(), 25);
    EXPECT_EQ (missing.getStoredHeight(), SkinElements::maxExtent);
    EXPECT_FALSE (missing.getStrip().hasImage());
    EXPECT_EQ (missing.positionChanges, 0);

    // More frames than rows, or none: no strip, no division by zero.
    GFX hostile;
    hostile.loadFromXml (*xml (R"(<Rocker><gfx framesNum="-2" resource="Rocker.png"/></Rocker>)"), *skin);
    EXPECT_FALSE (hostile.getStrip().hasImage());
    // 90 rows shared among 1000 frames come to 0 whole rows each, which leaves nothing to draw.
    hostile.loadFromXml (*xml (R"(<Rocker><gfx framesNum="1000" resource="Rocker.png"/></Rocker>)"), *skin);
    EXPECT_FALSE (hostile.getStrip().hasImage());
    EXPECT_EQ (hostile.getFrame(), 0);

    GFX fromTree;
    juce::ValueTree node ("Rocker");
    node.setProperty ("x", 3, nullptr);
    node.setProperty ("y", 4, nullptr);
    node.setProperty ("w", 50, nullptr);
    node.setProperty ("h", 60, nullptr);
    juce::ValueTree gfx ("gfx");
    gfx.setProperty ("resource", "Rocker.png", nullptr);
    gfx.setProperty ("framesNum", 2, nullptr);
    node.appendChild (gfx, nullptr);
    fromTree.loadFromValueTree (node, *skin);
    // Loading from a tree sets the component's own bounds, and here w and h are kept: the size is
    // 50 by 60, not the 40 by 45 of one frame.
    EXPECT_EQ (fromTree.getBounds(), juce::Rectangle<int> (3, 4, 50, 60));
    EXPECT_EQ (fromTree.getNumFrames(), 2);
}

TEST (ParameterController, BindsAcceptedParametersOnceAndWritesTheMainOne)
{
    Parameters parameters;
    auto& manager = parameters.manager;
    auto* preamp = manager.getParameterByName ("Preamp");
    auto* shape = manager.getParameterByName ("Shape");
    auto* type = manager.getParameterByName ("Filter 1 Type");

    Bound bound;
    juce::ValueTree node ("ImgKnob");
    // A node without a "param" property is not a refusal: nothing is bound and nothing is logged.
    EXPECT_FALSE (bound.bindParameter (node, manager));
    EXPECT_TRUE (bound.log.isEmpty());

    node.setProperty ("param", "Preamp", nullptr);
    EXPECT_TRUE (bound.bindParameter (node, manager));
    // A second binding of the same parameter is reported as rejected, which is the third entry in
    // the log below. The unknown name "Nothing" ends as a rejected null, just like the null passed
    // directly.
    EXPECT_FALSE (bound.bindParameter (node, manager));
    EXPECT_FALSE (bound.addParameter (type));
    EXPECT_FALSE (bound.addParameter (nullptr));
    node.setProperty ("param", "Nothing", nullptr);
    EXPECT_FALSE (bound.bindParameter (node, manager));
    EXPECT_EQ (bound.log, juce::StringArray ({"added Preamp", "changed Preamp", "rejected Preamp",
                                              "rejected Filter 1 Type", "rejected null", "rejected null"}));

    juce::ValueTree list ("parameters");
    for (auto* name : {"Shape", "Preamp", "Filter 1 Type"})
    {
        juce::ValueTree p ("param");
        p.setProperty ("name", name, nullptr);
        list.appendChild (p, nullptr);
    }
    bound.bindParameters (list, manager);
    // Preamp was bound earlier and keeps index 0 as the main parameter although the list names
    // Shape first. Its repeat and the filter type are refused, so two remain.
    ASSERT_EQ (bound.getNumParameters(), 2);
    EXPECT_EQ (bound.getParameter (0), preamp);
    EXPECT_EQ (bound.getParameter (1), shape);
    EXPECT_EQ (bound.getParameter (2), nullptr);
    EXPECT_EQ (bound.getParameter (-1), nullptr);
    EXPECT_TRUE (bound.isBoundTo (shape));
    EXPECT_FALSE (bound.isBoundTo (type));

    // Writes go to the given bound target, else to the main parameter.
    bound.setParameterValue (0.4f);
    bound.setParameterValue (0.6f, shape);
    // The filter type is not bound, so this write falls back to Preamp and replaces the 0.4 from
    // above with 0.9, while the type itself stays at 0.
    bound.setParameterValue (0.9f, type);
    EXPECT_FLOAT_EQ (preamp->getNormalisedValue(), 0.9f);
    EXPECT_FLOAT_EQ (shape->getNormalisedValue(), 0.6f);
    EXPECT_EQ (type->getIntValue(), 0);

    bound.beginParameterGesture();
    EXPECT_TRUE (preamp->isInGesture());
    bound.endParameterGesture();
    EXPECT_FALSE (preamp->isInGesture());

    juce::StringArray log;
    Recorder first (log, "first"), second (log, "second");
    EXPECT_TRUE (bound.addListener (&first));
    EXPECT_TRUE (bound.addListener (&second));
    // The return value tells whether the listener was new; a repeat changes nothing, so each
    // recorder logs once below.
    EXPECT_FALSE (bound.addListener (&first));
    bound.sendValueChanged();
    EXPECT_EQ (log, juce::StringArray ({"second:edit", "first:edit"}));

    // Later changes arrive asynchronously; a destroyed controller hears nothing.
    runMessageLoop();
    // The writes above left notifications pending. They are delivered and dropped first, so the
    // log then holds nothing but the change to Shape.
    bound.log.clear();
    shape->setNormalisedValue (0.1f, true);
    runMessageLoop();
    EXPECT_EQ (bound.log, juce::StringArray ({"changed Shape"}));

    {
        // Destroyed at the end of this block while Shape lives on, so the change made afterwards
        // must not reach the dead controller when the message loop runs.
        Bound shortLived;
        shortLived.addParameter (shape);
    }
    shape->setNormalisedValue (0.2f, true);
    runMessageLoop();
}
