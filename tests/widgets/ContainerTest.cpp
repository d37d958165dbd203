/*
 * Checks how a widget is wrapped in a label or frame container, and how position, size, visibility
 * and parent pass between the two. A test gives the widget its bounds, lets createContainer build
 * the decoration from an element, then adds the widget to a parent, which receives the container
 * in its place. The widget then lives inside the container at an offset given by the border. Moves
 * of the container wait for the message loop, so checks made before and after runMessageLoop
 * expect different positions. The last test paints real pixels to confirm the geometry.
 */
#include "WidgetTestSupport.h"

#include "widgets/containers/FrameComponent.h"
#include "widgets/containers/LabelContainer.h"
#include "widgets/containers/Panel.h"

using namespace WidgetTest;

namespace
{
// A decoratable widget that paints itself in one colour.
struct Block : juce::Component, ParameterController, ContainedComponent
{
    // The snapshot test looks for this default colour in the middle of each widget, so the two
    // values have to change together.
    explicit Block (juce::Colour c = juce::Colour (0xff3366cc))
        : colour (c)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

using Attributes = std::initializer_list<std::pair<const char*, juce::var>>;

// Builds an ImgKnob element with one Container child of type Label. The attributes go on the
// child, not on the ImgKnob, and a "type" among them would replace Label.
juce::ValueTree labelled (Attributes attributes)
{
    auto e = element ("ImgKnob", {});
    auto c = element ("Container", {{"type", "Label"}});
    for (const auto& a : attributes)
        c.setProperty (a.first, a.second, nullptr);
    e.appendChild (c, nullptr);
    return e;
}

class Containers : public ::testing::Test
{
protected:
    juce::Component parent;
};
} // namespace

TEST_F (Containers, LabelLayouts)
{
    struct Case
    {
        const char* what;
        int w, h;
        // An initializer_list does not own its elements. They live as long as the table below, so
        // a copy of a Case must not outlive it.
        Attributes attributes;
        // In the order top, left, bottom, right, as BorderSize takes them.
        juce::BorderSize<int> border;
        juce::Rectangle<int> label; // in the container; empty: never placed
        bool labelVisible;
        // The text is aligned towards the widget: a label below uses centredTop, one above
        // centredBottom, one on the left centredRight.
        int textJustification;
    };

    using J = juce::Justification;
    // A line is 16 high, the gap is 4 and a label is at least 120 wide. Below a 60 wide widget
    // that gives side borders of (120 - 60) / 2 = 30 and a bottom of 16 + 4 = 20. The offset adds
    // to the gap but pulls in by no more than the widget's width in the "right" row: -100 acts as
    // -40, so 120 + 4 - 40 = 84. Width 51 rounds 34.5 down to 34. Beside the widget, three lines
    // need 48, so a height of 20 gets 14 above and below. Text as offset counts as 0.
    const Case cases[] = {
        {"no label text", 60, 60, {}, {0, 0, 0, 0}, {}, false, J::centredTop},
        {"one line below a knob",
         60,
         60,
         {{"label", "DRIVE"}},
         {0, 30, 20, 30},
         {0, 64, 120, 16},
         true,
         J::centredTop},
        {"two lines", 60, 60, {{"label", "IN;GAIN"}}, {0, 30, 36, 30}, {0, 64, 120, 32}, true, J::centredTop},
        {"above, pulled in by the offset",
         60,
         60,
         {{"label", "DRIVE"}, {"justification", "centredTop"}, {"offset", -10}},
         {10, 30, 0, 30},
         {0, 0, 120, 16},
         true,
         J::centredBottom},
        {"left of a low slider, three lines",
         40,
         20,
         {{"label", "A;B;C"}, {"justification", "centredLeft"}},
         {14, 124, 14, 0},
         {0, 0, 120, 48},
         true,
         J::centredRight},
        {"right, offset past the widget's width",
         40,
         20,
         {{"label", "MIX"}, {"justification", "centredRight"}, {"offset", -100}},
         {0, 0, 0, 84},
         {4, 0, 120, 20},
         true,
         J::centredLeft},
        {"odd width below",
         51,
         20,
         {{"label", "FX"}},
         {0, 34, 20, 34},
         {0, 24, 120, 16},
         true,
         J::centredTop},
        {"wide widget below",
         200,
         30,
         {{"label", "RATE"}, {"offset", 6}},
         {0, 0, 26, 0},
         {0, 40, 200, 16},
         true,
         J::centredTop},
        {"centred: no room",
         60,
         60,
         {{"label", "X"}, {"justification", "centred"}},
         {0, 0, 0, 0},
         {},
         true,
         J::centredLeft},
        {"unknown side name",
         60,
         60,
         {{"label", "X"}, {"justification", "middle"}},
         {0, 0, 0, 0},
         {},
         true,
         J::centredLeft},
        {"offset that is no number",
         60,
         60,
         {{"label", "X"}, {"offset", "far"}},
         {0, 30, 20, 30},
         {0, 64, 120, 16},
         true,
         J::centredTop},
    };

    for (const auto& c : cases)
    {
        Block widget;
        // The position is set before the container exists. It has to be remembered, because
        // createContainer then moves the widget to its place inside the border.
        widget.setBounds (10, 20, c.w, c.h);
        widget.createContainer (labelled (c.attributes), widget);
        auto* container = dynamic_cast<LabelContainer*> (widget.getContainer());
        ASSERT_NE (container, nullptr) << c.what;

        juce::Component host;
        host.addAndMakeVisible (widget);

        EXPECT_EQ (container->getBorder(), c.border) << c.what;
        EXPECT_EQ (container->getWidth(), c.w + c.border.getLeftAndRight()) << c.what;
        EXPECT_EQ (container->getHeight(), c.h + c.border.getTopAndBottom()) << c.what;
        // Relative to the container, which is now the parent, so this is the border's top left
        // corner and no longer 10, 20.
        EXPECT_EQ (widget.getPosition(), juce::Point<int> (c.border.getLeft(), c.border.getTop())) << c.what;
        EXPECT_EQ (container->getLabel().getBounds(), c.label) << c.what;
        EXPECT_EQ (container->getLabel().isVisible(), c.labelVisible) << c.what;
        EXPECT_EQ (container->getLabel().getJustificationType().getFlags(), c.textJustification) << c.what;

        // Now the container moves so that the border lies outside the requested place. For "DRIVE"
        // below the knob it goes to x = 10 - 30 = -20, which puts the widget back at 10.
        runMessageLoop();
        EXPECT_EQ (host.getLocalArea (&widget, widget.getLocalBounds()),
                   juce::Rectangle<int> (10, 20, c.w, c.h))
            << c.what << ": the widget shows where its owner put it";
    }
}

TEST_F (Containers, LabelTextColourAndFont)
{
    Block widget;
    widget.setSize (60, 60);
    // Semicolons separate lines, and the colour is written as hex with the alpha first.
    widget.createContainer (labelled ({{"label", "DRIVE;AMOUNT;"}, {"txtCol", "ff102030"}}), widget);
    auto* container = dynamic_cast<LabelContainer*> (widget.getContainer());
    ASSERT_NE (container, nullptr);

    EXPECT_EQ (container->getNumLines(), 3) << "a trailing separator adds an empty line";
    EXPECT_EQ (container->getLabel().getText(), "DRIVE\nAMOUNT\n");
    EXPECT_EQ (container->getLabel().findColour (juce::Label::textColourId), juce::Colour (0xff102030));

    // The cast to a reference throws if the label has some other look and feel, so the font checks
    // cannot run on the wrong one.
    auto& lf = dynamic_cast<LabelContainer::LF&> (container->getLabel().getLookAndFeel());
    const auto font = lf.getLabelFont (container->getLabel());
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.935f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), -0.06f);
    // SharedResourcePointer gives access to one shared instance, so equal pointers prove that the
    // label uses the embedded bold typeface itself and not a similar font found by name.
    EXPECT_EQ (font.getTypefacePtr(), juce::SharedResourcePointer<EmbeddedFonts>()->boldTypeface);
}

TEST_F (Containers, ChoiceOfContainerType)
{
    struct Case
    {
        const char* what;
        juce::ValueTree element;
        bool isLabel, isFrame;
    };

    // Both elements with two children hold one Label and one Frame in opposite order, so the
    // result shows that position decides and not a preference for one type.
    auto twoChildren = labelled ({{"label", "A"}});
    twoChildren.appendChild (element ("Container", {{"type", "Frame"}}), nullptr);
    auto frameFirst = element ("ImgKnob", {});
    frameFirst.appendChild (element ("Container", {{"type", "Frame"}, {"border", "3"}}), nullptr);
    frameFirst.appendChild (element ("Container", {{"type", "Label"}}), nullptr);

    // The type name is matched exactly, including case, and without a known type the widget stays
    // undecorated.
    const Case cases[] = {
        {"no Container child", element ("ImgKnob", {}), false, false},
        {"no type", withContainer (element ("ImgKnob", {}), {{"label", "A"}}), false, false},
        {"type in lower case", withContainer (element ("ImgKnob", {}), {{"type", "label"}}), false, false},
        {"unknown type", withContainer (element ("ImgKnob", {}), {{"type", "Badge"}}), false, false},
        {"Label", labelled ({}), true, false},
        {"only the first child counts (Label)", twoChildren, true, false},
        {"only the first child counts (Frame)", frameFirst, false, true},
    };

    for (const auto& c : cases)
    {
        Block widget;
        widget.setBounds (5, 5, 30, 30);
        widget.createContainer (c.element, widget);
        EXPECT_EQ (dynamic_cast<LabelContainer*> (widget.getContainer()) != nullptr, c.isLabel) << c.what;
        EXPECT_EQ (dynamic_cast<FrameContainer*> (widget.getContainer()) != nullptr, c.isFrame) << c.what;

        juce::Component host;
        host.addAndMakeVisible (widget);
        // An undecorated widget becomes a child of the host itself; otherwise the container stands
        // between them.
        const auto direct = !c.isLabel && !c.isFrame;
        EXPECT_EQ (widget.getParentComponent() == &host, direct) << c.what;
    }

    // A known type replaces the decoration built before; an unknown one keeps it.
    Block widget;
    widget.createContainer (labelled ({{"label", "A"}}), widget);
    // Kept only for the comparison after the unknown type. The Frame below replaces this
    // container, so the pointer must not be used after that.
    auto* first = widget.getContainer();
    widget.createContainer (withContainer (element ("ImgKnob", {}), {{"type", "Badge"}}), widget);
    EXPECT_EQ (widget.getContainer(), first);
    widget.createContainer (withContainer (element ("ImgKnob", {}), {{"type", "Frame"}}), widget);
    EXPECT_NE (dynamic_cast<FrameContainer*> (widget.getContainer()), nullptr);
}

TEST_F (Containers, ContainerTakesTheWidgetsPlaceAndFollowsIt)
{
    parent.setSize (400, 300);
    // A parent does not own components added by reference or pointer like this, so the test
    // removes and deletes this one at the end. An ASSERT in between would return early and leak
    // it.
    auto* other = new juce::Component();
    parent.addAndMakeVisible (other);

    Block widget;
    widget.setBounds (100, 50, 60, 60);
    widget.createContainer (labelled ({{"label", "DRIVE"}}), widget);
    auto* container = widget.getContainer();

    // Given as a hidden child: the insertion makes both visible, the container on top.
    widget.setVisible (false);
    parent.addChildComponent (widget);
    EXPECT_EQ (widget.getParentComponent(), container);
    EXPECT_EQ (container->getParentComponent(), &parent);
    // Index 0 is the component added first, so 1 means on top of it.
    EXPECT_EQ (parent.getIndexOfChildComponent (container), 1);
    EXPECT_TRUE (widget.isVisible());
    EXPECT_TRUE (container->isVisible());

    // Until the message loop runs the container sits where it was made.
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (0, 0, 120, 80));
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (30, 0));
    runMessageLoop();
    // The requested 100, 50 less the border's left 30 and top 0.
    EXPECT_EQ (container->getPosition(), juce::Point<int> (70, 50));

    // Moved by its owner: the container follows one cycle later.
    widget.setTopLeftPosition (200, 150);
    // The widget is back at its offset at once, so its own position never shows the request. The
    // container carries it out on the next run of the loop, at 200 - 30 = 170.
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (30, 0));
    runMessageLoop();
    EXPECT_EQ (parent.getLocalArea (&widget, widget.getLocalBounds()),
               juce::Rectangle<int> (200, 150, 60, 60));

    // Resized without a move: a new border and size, nothing moves though the left band shrank.
    widget.setSize (100, 40);
    // The sides shrink to (120 - 100) / 2 = 10, and the container's height becomes 40 + 20 = 60.
    // The widget stays at x = 30 although the border's left is now 10.
    EXPECT_EQ (container->getBorder(), juce::BorderSize<int> (0, 10, 20, 10));
    EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (170, 150, 120, 60));
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (30, 0));
    runMessageLoop();
    EXPECT_EQ (container->getPosition(), juce::Point<int> (170, 150));

    // Hidden and shown with the widget.
    widget.setVisible (false);
    EXPECT_FALSE (container->isVisible());
    widget.setVisible (true);
    EXPECT_TRUE (container->isVisible());

    // Added again: back on top, no second initial placement.
    other->toFront (false);
    // After toFront the other component is at index 1 and the container at 0, so this call has to
    // raise the container again.
    parent.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getParentComponent(), container);
    EXPECT_EQ (parent.getIndexOfChildComponent (container), 1);
    runMessageLoop();
    EXPECT_EQ (container->getPosition(), juce::Point<int> (170, 150));

    // Into another parent: the container moves along.
    juce::Component elsewhere;
    elsewhere.addAndMakeVisible (widget);
    EXPECT_EQ (container->getParentComponent(), &elsewhere);
    // -1 means that the old parent no longer has the container among its children.
    EXPECT_EQ (parent.getIndexOfChildComponent (container), -1);

    parent.removeChildComponent (other);
    delete other;
}

TEST_F (Containers, WrappedWidgetsReachTheEditorAndLeaveCleanly)
{
    Packages packages;
    auto skin = packages.skin ("P", {text ("x.txt", "-")});

    // Declared outside the panel's scope so that it outlives the panel it is registered with. The
    // using declaration keeps the base's other overloads visible, which the override would
    // otherwise hide.
    struct Both : GUIController::Listener, ParameterController::Listener
    {
        using GUIController::Listener::controllerValueChanged;
        void controllerValueChanged (ParameterController*) override { ++edits; }
        int edits = 0;
    } listener;

    {
        Panel panel (element ("Panel", {{"w", 300}, {"h", 200}}), *skin);
        auto widget = std::make_unique<Block>();
        widget->setBounds (10, 10, 40, 40);
        widget->createContainer (labelled ({{"label", "GONE"}}), *widget);
        // The panel takes ownership below, so this pointer is valid only while the panel lives.
        auto* raw = widget.get();
        panel.addControl (std::move (widget));
        ASSERT_EQ (panel.getNumChildComponents(), 1);
        EXPECT_NE (dynamic_cast<LabelContainer*> (panel.getChildComponent (0)), nullptr);

        // The editor reaches a wrapped widget through its container.
        panel.addListeners (&listener);
        // Added twice on purpose: one change must still count as one edit.
        panel.addListeners (&listener);
        raw->sendValueChanged();
        EXPECT_EQ (listener.edits, 1);

        // A move still pending when the tree goes must not reach the destroyed container.
        raw->setTopLeftPosition (100, 100);
    }
    // Delivers what the move above may have left in the queue, after panel, widget and container
    // are gone. No expectation follows, because touching a destroyed container would show as a
    // crash or in a memory checker.
    runMessageLoop();
}

TEST_F (Containers, SnapshotOfLabelsOnEverySide)
{
    // The parent is a fixture member and outlives this local, so it has to be detached before the
    // test ends. An ASSERT that returned early would skip that step.
    DefaultLookAndFeel lookAndFeel;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (560, 260);

    struct Placed
    {
        const char* side;
        const char* text;
        juce::Rectangle<int> bounds;
    };
    const Placed placed[] = {
        {"centredBottom", "DRIVE", {40, 30, 60, 60}},
        {"centredTop", "TONE;(HIGH)", {200, 60, 60, 60}},
        {"centredLeft", "MIX", {420, 30, 40, 20}},
        {"centredRight", "OUTPUT", {300, 180, 40, 40}},
    };

    // Each widget has its own allocation, so its address stays the same when the vector grows. The
    // parent's component tree depends on that.
    std::vector<std::unique_ptr<Block>> widgets;
    for (const auto& p : placed)
    {
        auto w = std::make_unique<Block>();
        w->setBounds (p.bounds);
        w->createContainer (labelled ({{"label", p.text}, {"justification", p.side}, {"txtCol", "ff202020"}}),
                            *w);
        parent.addAndMakeVisible (*w);
        widgets.push_back (std::move (w));
    }
    // Moves the containers into place; without it they would be painted where they were created.
    runMessageLoop();

    juce::Image image (juce::Image::RGB, parent.getWidth(), parent.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the pixels are read. Painting into an
        // image needs no window on screen.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffe8e8e8));
        parent.paintEntireComponent (g, false);
    }
    saveSnapshot (image, "label-containers.png");

    // Text ink lies inside each label, none inside the widgets' own areas beyond their colour.
    for (const auto& w : widgets)
    {
        auto* c = dynamic_cast<LabelContainer*> (w->getContainer());
        const auto label = parent.getLocalArea (&c->getLabel(), c->getLabel().getLocalBounds());
        // Counts dark pixels. The text, 0x20 of 255, has a brightness of about 0.13, the
        // background about 0.91 and the widget colour 0.8, so with a limit of 0.4 only text
        // counts.
        int ink = 0;
        for (int y = label.getY(); y < label.getBottom(); ++y)
            for (int x = label.getX(); x < label.getRight(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;
        EXPECT_GT (ink, 20) << c->getLabel().getText();

        // The widget's bounds are relative to its container, so they are converted to the parent's
        // coordinates, which are also those of the image.
        const auto body = parent.getLocalArea (w.get(), w->getLocalBounds());
        EXPECT_EQ (image.getPixelAt (body.getCentreX(), body.getCentreY()), juce::Colour (0xff3366cc));
    }

    // The widgets go first, while the look and feel their labels were painted under still exists;
    // then the parent lets go of it.
    widgets.clear();
    parent.setLookAndFeel (nullptr);
}
