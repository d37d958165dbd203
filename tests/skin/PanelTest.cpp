/*
 * Checks how panels, frames, rows and widget containers work out their sizes, draw their bands and
 * keep their children. The node helper builds the attributes as value trees, and results are read
 * as bounds or as pixels of a snapshot. Wrapping a widget takes three steps in this order:
 * createContainer builds the frame, addControl puts frame and widget into the panel, and a run of
 * the message loop lets the frame follow to where the widget asked to be. The text checks treat a
 * pixel outside two known colours as ink.
 */
#include "support/MessageLoop.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/containers/ComponentRow.h"
#include "widgets/containers/Panel.h"

#include "SkinTestSupport.h"

using namespace SkinTest;

namespace
{
// Values keep their var type: a w of 300 stays an integer, while a border of "5" is a string.
juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    juce::ValueTree e (type);
    for (const auto& a : attributes)
        e.setProperty (a.first, a.second, nullptr);
    return e;
}

// Combines a parameter controller with the ability to sit in a frame. XmlWidget below is a
// GUIController without a container, so the listener test can cover both kinds of controller.
struct BoundWidget : public juce::Component, public ParameterController, public ContainedComponent
{
};

struct XmlWidget : public juce::Component, public GUIController
{
};

// The frame colours the product's look-and-feel gives every frame.
struct FrameColours : public juce::LookAndFeel_V4
{
    FrameColours()
    {
        // A frame without a bkgCol of its own stays see-through, which the snapshot test at the
        // end relies on when it compares a pixel inside the widget's frame with the bare panel.
        setColour (FrameComponent::backgroundColourId, juce::Colours::transparentBlack);
        setColour (FrameComponent::borderColourId, juce::Colours::black);
        setColour (FrameComponent::textColourId, juce::Colours::white);
    }
};

struct EditorListener : public GUIController::Listener, public ParameterController::Listener
{
    using GUIController::Listener::controllerValueChanged;
    // Alone, this overload would hide the one inherited from GUIController::Listener, since C++
    // name lookup stops at the first class that declares the name. The using line keeps both
    // visible.
    void controllerValueChanged (ParameterController*) override {}
};

juce::Image snapshotOf (juce::Component& c)
{
    // At scale 1 a snapshot pixel is a component pixel, so the tests can use layout coordinates
    // directly.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// The area of the pixels that are neither of the two colours.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour a, juce::Colour b)
{
    juce::RectangleList<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Smoothed edge pixels are mixtures that match neither colour, so they count as ink
            // and the bounds include the soft rim of the letters.
            if (p != a && p != b)
                ink.addWithoutMerging ({x, y, 1, 1});
        }
    // Only the outer bounds matter, so the single pixels need no merging. Without ink the
    // rectangle is empty.
    return ink.getBounds();
}

class PanelTest : public ::testing::Test
{
protected:
    Packages packages;
    // Built with packages, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::unique_ptr<PackageSkin> skin =
        packages.skin ("Panels", {image ("Back.png", filled (640, 400, juce::Colour (0xff203040))),
                                  image ("Small.png", filled (80, 60, juce::Colour (0xff405060)))});
};

const juce::Colour grey (0xff808080), black (0xff000000), white (0xffffffff);
} // namespace

TEST_F (PanelTest, SizeComesFromTheBackgroundOrTheAttributes)
{
    struct Case
    {
        juce::ValueTree element;
        juce::Rectangle<int> bounds;
        bool backgroundFilled;
    };
    // Width and height count only as a pair: if either is missing or 0, both become 200, while x
    // and y are kept, as the second case shows. A background that is found overrides the given
    // size and switches the fill off; a name that is not found leaves the attributes in charge.
    const Case cases[] = {
        {node ("Panel", {{"w", 0}}), {0, 0, 200, 200}, true},
        {node ("Panel", {{"x", 7}, {"y", 9}, {"w", 300}, {"h", 0}}), {7, 9, 200, 200}, true},
        {node ("Panel", {{"w", 300}, {"h", 120}}), {0, 0, 300, 120}, true},
        {node ("Panel", {{"w", 100}, {"background", "Back.png"}}), {0, 0, 640, 400}, false},
        {node ("Panel", {{"w", 100}, {"h", 50}, {"background", "Missing.png"}}), {0, 0, 100, 50}, true},
    };

    for (const auto& c : cases)
    {
        Panel panel (c.element, *skin);
        EXPECT_EQ (panel.getBounds(), c.bounds) << c.element.toXmlString();
        EXPECT_EQ (panel.isBackgroundVisible(), c.backgroundFilled) << c.element.toXmlString();
    }

    Panel panel (node ("Panel", {{"w", 50}, {"h", 40}}), *skin);
    // An image set later resizes the panel as well, here from 50 by 40 to 80 by 60.
    EXPECT_TRUE (panel.setBackgroundImage (skin->getImage ("Small.png")));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 80, 60));
    EXPECT_FALSE (panel.isBackgroundVisible());
    // The result is false, yet the call has an effect: with the image gone the fill comes back.
    EXPECT_FALSE (panel.setBackgroundImage ({}));
    EXPECT_TRUE (panel.isBackgroundVisible());
}

TEST_F (PanelTest, HeaderPositionsWidenTheirBand)
{
    struct Case
    {
        const char* hdrPos;
        const char* border;
        juce::BorderSize<int> insets;
    };
    // The four numbers are top, left, bottom and right. A header raises its own side to at least
    // 20, so a left of 10 becomes 20 and a bottom of 25 stays. Position names are case-sensitive:
    // Top with a capital widens nothing, and neither does centred.
    const Case cases[] = {
        {"left", "0;10;0;0", {0, 20, 0, 0}},   {"top", "3", {20, 3, 3, 3}},
        {"bottom", "0;0;25;0", {0, 0, 25, 0}}, {"right", "", {0, 0, 0, 20}},
        {"centred", "2", {2, 2, 2, 2}},        {"Top", "1;2;3;4", {1, 2, 3, 4}},
    };

    for (const auto& c : cases)
    {
        FrameComponent frame (
            node ("Frame", {{"header", "Filters"}, {"hdrPos", c.hdrPos}, {"border", c.border}}));
        EXPECT_EQ (frame.getInsets(), c.insets) << c.hdrPos;
        // getBorder keeps the border as written; the widening shows only in getInsets.
        EXPECT_EQ (frame.getBorder(), SkinElements::parseBorder (c.border)) << c.hdrPos;
    }

    // Without a header text, hdrPos widens nothing. A single number applies to all four sides.
    FrameComponent noHeader (node ("Frame", {{"hdrPos", "left"}, {"border", "4"}}));
    EXPECT_EQ (noHeader.getInsets(), juce::BorderSize<int> (4));
}

TEST_F (PanelTest, FramesPaintBandsAndHeaders)
{
    FrameComponent bands (
        node ("Frame", {{"border", "5"}, {"bkgCol", "ff808080"}, {"borderCol", "ff000000"}}));
    bands.setSize (40, 30);
    auto picture = snapshotOf (bands);
    // In a 40 by 30 frame the bands cover columns 0 to 4 and 35 to 39, and rows 0 to 4 and 25 to
    // 29, so these four points lie in the middle of their bands.
    EXPECT_EQ (picture.getPixelAt (2, 15), black);
    EXPECT_EQ (picture.getPixelAt (37, 15), black);
    EXPECT_EQ (picture.getPixelAt (20, 2), black);
    EXPECT_EQ (picture.getPixelAt (20, 27), black);
    // These are the first and last pixels of the inner area, so a band one pixel too wide would
    // show here.
    EXPECT_EQ (picture.getPixelAt (5, 5), grey);
    EXPECT_EQ (picture.getPixelAt (34, 24), grey);

    // A left header reads upwards inside its band.
    FrameComponent left (node ("Frame", {{"header", "Filters"},
                                         {"hdrPos", "left"},
                                         {"border", "0;10;0;0"},
                                         {"bkgCol", "ff808080"},
                                         {"borderCol", "ff000000"},
                                         {"textCol", "ffffffff"}}));
    left.setSize (60, 200);
    picture = snapshotOf (left);
    const auto leftInk = inkBounds (picture, grey, black);
    EXPECT_FALSE (leftInk.isEmpty());
    // The border asks for 10 on the left and the header widens that to 20, so the text must end by
    // column 20.
    EXPECT_LE (leftInk.getRight(), 20);
    // Seven letters on a level line are wider than tall, so a height above three times the width
    // shows that the text is turned.
    EXPECT_GT (leftInk.getHeight(), 3 * leftInk.getWidth());
    EXPECT_GE (leftInk.getWidth(), 8) << "font height 16 in a 20 pixel band";

    FrameComponent top (node ("Frame", {{"header", "Shaper"},
                                        {"hdrPos", "top"},
                                        {"hdrJust", "centred"},
                                        {"bkgCol", "ff808080"},
                                        {"borderCol", "ff000000"},
                                        {"textCol", "ffffffff"}}));
    top.setSize (200, 60);
    picture = snapshotOf (top);
    const auto topInk = inkBounds (picture, grey, black);
    EXPECT_FALSE (topInk.isEmpty());
    // No border is given here, so the 20 rows come from the header alone.
    EXPECT_LE (topInk.getBottom(), 20);
    EXPECT_GT (topInk.getWidth(), topInk.getHeight());
    // The ink does not fill the text box evenly, since letters have their own side space, hence
    // the tolerance around the middle of 200.
    EXPECT_NEAR (topInk.getCentreX(), 100, 6);

    // A band as wide as the frame leaves no room for the text.
    FrameComponent full (node ("Frame", {{"header", "Gone"},
                                         {"hdrPos", "top"},
                                         {"border", "0;100;0;100"},
                                         {"borderCol", "ff000000"},
                                         {"textCol", "ffffffff"}}));
    // Left and right bands of 100 each already exceed the width of 150, so nothing is left between
    // them.
    full.setSize (150, 60);
    picture = snapshotOf (full);
    // No background colour was given, so black and transparent are the two colours expected, and a
    // single pixel of white text would make the bounds non-empty.
    EXPECT_TRUE (inkBounds (picture, black, juce::Colours::transparentBlack).isEmpty());
}

TEST_F (PanelTest, RowsLineUpTheirChildren)
{
    ComponentRow row (false, ComponentRow::centre);
    // Declared after row, so they are destroyed first and detach themselves from a row that still
    // exists.
    juce::Component a, b, c;
    a.setSize (10, 6);
    b.setSize (20, 12);
    c.setSize (30, 9);
    row.setGap (4);
    row.addAndMakeVisible (a);
    row.addAndMakeVisible (b);
    row.addAndMakeVisible (c);

    // 10 + 20 + 30 plus two gaps of 4 make 68, and the tallest child sets the height of 12.
    EXPECT_EQ (row.getWidth(), 68);
    EXPECT_EQ (row.getHeight(), 12);
    // Centred in a height of 12, a gets (12 - 6) / 2 = 3 and c gets (12 - 9) / 2 = 1.5, cut to 1.
    // Along the row, b starts at 10 + 4 = 14 and c at 14 + 20 + 4 = 38.
    EXPECT_EQ (a.getPosition(), juce::Point<int> (0, 3));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (14, 0));
    EXPECT_EQ (c.getPosition(), juce::Point<int> (38, 1));

    row.setAlignment (ComponentRow::end);
    // End alignment puts a child against the far edge: 12 - 6 = 6. The new layout is there at
    // once, without a run of the message loop.
    EXPECT_EQ (a.getY(), 6);
    row.setVertical (true);
    // In a vertical row the widest child sets the width, heights and gaps add up, and the
    // alignment acts on x: b sits at 30 - 20 = 10.
    EXPECT_EQ (row.getBounds().getWidth(), 30);
    EXPECT_EQ (row.getBounds().getHeight(), 6 + 12 + 9 + 8);
    EXPECT_EQ (b.getPosition(), juce::Point<int> (10, 10));

    // A child that grows moves the ones after it.
    a.setSize (10, 16);
    // The row lays itself out again when a child is resized: 16 + 4 = 20.
    EXPECT_EQ (b.getY(), 20);
}

TEST_F (PanelTest, FrameContainerPlacesTheWidgetInsideItsBands)
{
    Panel panel (node ("Panel", {{"w", 200}, {"h", 150}}), *skin);

    auto widget = std::make_unique<BoundWidget>();
    // Set before the frame exists: this is the place in the panel where the widget itself should
    // end up, with the bands around it.
    widget->setBounds (50, 60, 40, 30);
    auto element = node ("ImgKnob", {});
    element.appendChild (node ("Container", {{"type", "Frame"}, {"header", "Drive"}, {"border", "5"}}),
                         nullptr);
    // A second Container element, of type Label, leaves the frame in use.
    element.appendChild (node ("Container", {{"type", "Label"}}), nullptr);
    widget->createContainer (element, *widget);
    // addControl takes the ownership and leaves widget empty, so the test keeps a plain pointer.
    auto* raw = widget.get();
    ASSERT_NE (raw->getContainer(), nullptr);

    panel.addControl (std::move (widget));
    auto* container = raw->getContainer();
    EXPECT_EQ (container->getParentComponent(), &panel);
    EXPECT_EQ (raw->getParentComponent(), container);
    // The widget sits at the frame's insets: 5 on the left and 20 on top, where the header goes
    // when no hdrPos is given. The frame is the widget plus its insets, 40 + 5 + 5 = 50 wide and
    // 30 + 20 + 5 = 55 high.
    EXPECT_EQ (raw->getPosition(), juce::Point<int> (5, 20));
    EXPECT_EQ (container->getBounds().getWidth(), 50);
    EXPECT_EQ (container->getBounds().getHeight(), 55);

    runMessageLoop();
    // The frame stands at the wanted place less the insets, 50 - 5 = 45 and 60 - 20 = 40, which
    // puts the widget itself at 50, 60.
    EXPECT_EQ (container->getPosition(), juce::Point<int> (45, 40));
    EXPECT_EQ (panel.getLocalArea (raw, raw->getLocalBounds()), juce::Rectangle<int> (50, 60, 40, 30));

    // Two moves before the container follows: it ends at the first of them.
    raw->setTopLeftPosition (70, 80);
    raw->setTopLeftPosition (90, 95);
    EXPECT_EQ (raw->getPosition(), juce::Point<int> (5, 20));
    runMessageLoop();
    EXPECT_EQ (container->getPosition(), juce::Point<int> (65, 60));

    // Hiding the widget has to hide its frame, or empty bands would stay on screen. This needs no
    // run of the message loop.
    raw->setVisible (false);
    EXPECT_FALSE (container->isVisible());

    // Unknown or lower-case types build no container.
    BoundWidget plain;
    auto lower = node ("ImgKnob", {});
    lower.appendChild (node ("Container", {{"type", "frame"}}), nullptr);
    plain.createContainer (lower, plain);
    EXPECT_EQ (plain.getContainer(), nullptr);
}

TEST_F (PanelTest, ListenersReachControllersInNestedPanelsOnly)
{
    Panel root (node ("Panel", {{"w", 300}, {"h", 200}}), *skin);
    auto nested = std::make_unique<Panel> (node ("Panel", {{"w", 100}, {"h", 100}}), *skin);

    auto wrapped = std::make_unique<BoundWidget>();
    wrapped->setSize (20, 20);
    auto element = node ("ImgKnob", {});
    element.appendChild (node ("Container", {{"type", "Frame"}, {"border", "2"}}), nullptr);
    wrapped->createContainer (element, *wrapped);
    auto* wrappedRaw = wrapped.get();
    // From here on the widget's parent is its frame, not the nested panel, so a walk over direct
    // child components alone would miss it.
    nested->addControl (std::move (wrapped));

    auto direct = std::make_unique<XmlWidget>();
    auto* directRaw = direct.get();
    nested->addControl (std::move (direct));
    root.addControl (std::move (nested));

    // Widgets inside other components (as inside an include) are not walked.
    auto holder = std::make_unique<juce::Component>();
    auto hidden = std::make_unique<XmlWidget>();
    // The holder does not own this child. The local pointer is destroyed before root, so the child
    // leaves the holder while that still exists.
    holder->addAndMakeVisible (*hidden);
    root.addControl (std::move (holder));

    EditorListener editor;
    root.addListeners (&editor);
    EXPECT_EQ (wrappedRaw->getNumListeners(), 1);
    EXPECT_EQ (directRaw->getNumListeners(), 1);
    EXPECT_EQ (hidden->getNumListeners(), 0);

    // Registering the same editor again must not double its callbacks, so the counts stay at 1.
    root.addListeners (&editor);
    EXPECT_EQ (wrappedRaw->getNumListeners(), 1);
    EXPECT_EQ (directRaw->getNumListeners(), 1);
}

TEST_F (PanelTest, PanelOwnsItsControlsOnce)
{
    Panel panel (node ("Panel", {{"w", 100}, {"h", 100}}), *skin);
    juce::Component::SafePointer<juce::Component> watched;
    {
        auto child = std::make_unique<juce::Component>();
        // A SafePointer turns null when its component is deleted, so a panel that failed to keep
        // the child would not leave a dangling pointer here.
        watched = child.get();
        panel.addControl (std::move (child));
    }
    auto* other = new juce::Component();
    // A plain child is not a control, so it is left out of the count below. It lies in front of
    // the watched child until that one is added again.
    panel.addAndMakeVisible (other);
    // The panel already owns this child. Taking it a second time would mean deleting it twice, so
    // the call only brings it to the front, index 1 of two children.
    panel.addControl (watched.getComponent());
    EXPECT_EQ (panel.getNumControls(), 1);
    EXPECT_EQ (panel.getIndexOfChildComponent (watched), 1) << "added again on top";
    // An empty pointer is ignored and does not count as a control.
    panel.addControl (std::unique_ptr<juce::Component>());
    EXPECT_EQ (panel.getNumControls(), 1);
    // A JUCE parent does not delete its children, and this one was never handed over as a control,
    // so the test detaches and frees it.
    panel.removeChildComponent (other);
    delete other;
}

TEST_F (PanelTest, SnapshotOfFramesAndPanels)
{
    auto skinWithParts = packages.skin (
        "Parts", {image ("Plate.png",
                         []
                         {
                             juce::Image i (juce::Image::ARGB, 240, 160, true);
                             juce::Graphics g (i);
                             // The colour changes from top to bottom only, so points in the same
                             // row match, which the last pixel comparison needs.
                             g.setGradientFill (juce::ColourGradient (
                                 juce::Colour (0xff2b2e34), 0, 0, juce::Colour (0xff4a4e56), 0, 160, false));
                             g.fillAll();
                             return i;
                         }())});

    // No size is given, so the panel takes the 240 by 160 of the plate.
    Panel panel (node ("Panel", {{"background", "Plate.png"},
                                 {"header", "SHAPER"},
                                 {"hdrPos", "top"},
                                 {"border", "0;0;0;0"},
                                 {"borderCol", "ffff6c00"},
                                 {"textCol", "ffffffff"}}),
                 *skinWithParts);
    FrameColours colours;
    // A component without a look-and-feel of its own uses the nearest parent's, so the children
    // added below get these colours too.
    panel.setLookAndFeel (&colours);

    auto nested = std::make_unique<Panel> (node ("Panel", {{"x", 20},
                                                           {"y", 40},
                                                           {"w", 90},
                                                           {"h", 100},
                                                           {"header", "FILTER"},
                                                           {"hdrPos", "left"},
                                                           {"border", "2"},
                                                           {"bkgCol", "ff1d1f23"},
                                                           {"borderCol", "ff5b616b"},
                                                           {"textCol", "ffff6c00"}}),
                                           *skinWithParts);
    auto* nestedRaw = nested.get();
    panel.addControl (std::move (nested));

    auto widget = std::make_unique<BoundWidget>();
    widget->setBounds (150, 70, 50, 40);
    auto element = node ("ImgKnob", {});
    element.appendChild (node ("Container", {{"type", "Frame"},
                                             {"header", "OUT"},
                                             {"hdrPos", "bottom"},
                                             {"hdrJust", "centred"},
                                             {"border", "3"},
                                             {"borderCol", "ff808890"},
                                             {"textCol", "ff000000"}}),
                         nullptr);
    widget->createContainer (element, *widget);
    panel.addControl (std::move (widget));
    // Lets the widget's frame reach its place before the picture is taken.
    runMessageLoop();

    const auto picture = snapshotOf (panel);
    writeSnapshot (picture, "panel-frames.png");

    // The gradient spans 160 rows, so row 100 lies 100 / 160 = 0.625 of the way. The point at x =
    // 5 is left of the nested panel, which starts at 20, and shows the plate alone.
    const auto expected =
        juce::Colour (0xff2b2e34).interpolatedWith (juce::Colour (0xff4a4e56), 100.0f / 160.0f);
    const auto seen = picture.getPixelAt (5, 100);
    EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 2) << "the background image fills the panel";
    EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 2);
    // In the nested panel's own coordinates this is (1, 50), in the left band that the header
    // widens from 2 to 20. The next point is (60, 50), inside its background.
    EXPECT_EQ (picture.getPixelAt (20 + 1, 40 + 50), juce::Colour (0xff5b616b)) << "nested border";
    EXPECT_EQ (picture.getPixelAt (20 + 60, 40 + 50), juce::Colour (0xff1d1f23)) << "nested background";
    EXPECT_FALSE (
        inkBounds (snapshotOf (*nestedRaw), juce::Colour (0xff5b616b), juce::Colour (0xff1d1f23)).isEmpty());
    // Both points are in row 85. The first is inside the widget, which paints nothing; the second
    // is on the bare panel, between the nested panel ending at 110 and the frame starting at 147.
    EXPECT_EQ (picture.getPixelAt (175, 85), picture.getPixelAt (130, 85))
        << "the frame shows the panel through";
    // The colours object is declared after the panel and so destroyed before it; the panel has to
    // let go of it first.
    panel.setLookAndFeel (nullptr);
}
