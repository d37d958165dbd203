/*
 * Checks the linear and circular scales that surround a skin widget with ticks, values and a
 * label. Most tests pass plain figures to computeLayout, which yields the border and the areas,
 * then hand that layout to computeMarks or computeTicks and compare the results with worked
 * numbers. One test checks how a skin element's attributes become a Scale. The two tests named
 * FromTheSkin build a whole widget through WidgetFactory, put it in the shared parent with place,
 * and only then look up the container, its geometry and its rendered pixels.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/containers/CircularScaleContainer.h"
#include "widgets/containers/LinearScaleContainer.h"
#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgSlider.h"

using namespace SkinWidgetTest;

namespace
{
using J = juce::Justification;
using RF = juce::Rectangle<float>;

// The widest value is passed in rather than measured, so the expected figures do not depend on a
// font. Padding follows the JUCE BorderSize order of top, left, bottom, right: {0, 0, 5, 0} means
// 5 below.
LinearScaleContainer::Scale linearScale (int position, const char* ticks, int numValues, float widest,
                                         juce::BorderSize<int> padding = {})
{
    LinearScaleContainer::Scale s;
    s.position = position;
    s.setTicks (ticks);
    s.numValues = numValues;
    s.widestValue = widest;
    s.padding = padding;
    return s;
}

// An empty expectation asks only for an empty rectangle, wherever it was moved.
void expectNear (const RF& actual, const RF& expected, const std::string& what)
{
    if (expected.isEmpty())
    {
        EXPECT_TRUE (actual.isEmpty()) << what << ": " << actual.toString();
        return;
    }
    // The tolerance absorbs float rounding, such as a circular box expected at 101.99998 instead
    // of 102.
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f) << what << ": " << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f) << what << ": " << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f) << what << ": " << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f) << what << ": " << actual.toString();
}

// Gives each test its own skin, parameters and empty parent. A test's widget is a local that the
// parent does not own, so it is destroyed before these members are.
class ScaleContainers : public ::testing::Test
{
protected:
    void SetUp() override { runMessageLoop(); }

    /** The widget in a parent, with its container placed. */
    juce::Component& place (juce::Component& widget)
    {
        parent.setSize (400, 300);
        parent.addAndMakeVisible (widget);
        // Runs pending messages once the widget has a parent. Afterwards the widget's direct
        // parent is its container, and the container is the child of the fixture's parent.
        runMessageLoop();
        return widget;
    }

    TestParameters parameters;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    // The initialiser uses packages and parameters, so both must stay declared above it. Members
    // are destroyed in reverse order, so the skin also goes before them.
    std::unique_ptr<PackageSkin> skin = packages.skin ("Scales", specialWidgetEntries(), &parameters);
    juce::Component parent;
};
} // namespace

//==============================================================================
TEST_F (ScaleContainers, LinearLayoutsFromTheirFigures)
{
    struct Case
    {
        const char* what;
        LinearScaleContainer::Scale scale;
        int w, h;
        // What the container adds on each side of the widget. Its left and top are also the
        // widget's position inside the container, which the loop checks separately.
        juce::BorderSize<int> border;
        RF ticks, texts;
    };

    // The label figures are set by hand because linearScale takes none. The text is 200 wide but
    // the label is expected to get 120, so it sticks out by 40 on each side of the 40 wide widget.
    // Below come 1 + 5 padding + 16 label = 22.
    auto labelled = linearScale (J::bottom, "", 0, 0.0f, {0, 0, 5, 0});
    labelled.labelHeight = 16.0f;
    labelled.labelTextWidth = 200.0f;

    // Depth adds up outwards from the widget: padding, 12 for a pattern with a long tick or 9 for
    // short ones, a gap of 1, then 14 for a line of text above or below. The top case gives 3 + 12
    // + 1 + 14 = 30. With padding of -50 the bottom scale would start at 20 - 50 = -30, so the top
    // border grows by 30 and the scale starts at 0.
    const Case cases[] = {
        {"right, ticks only, padding 2",
         linearScale (J::right, "-...-", 0, 0.0f, juce::BorderSize<int> (2)),
         20,
         100,
         {0, 0, 0, 14},
         {22, 2, 12, 96},
         {}},
        {"bottom, eleven ticks and three values",
         linearScale (J::bottom, "-....-....-", 3, 24.0f, {0, 5, 0, 5}),
         100,
         20,
         {0, 0, 27, 0},
         {5, 20, 90, 12},
         {5, 33, 90, 14}},
        {"top: ticks and values above move the widget down",
         linearScale (J::top, "-.-", 2, 24.0f, {0, 0, 3, 0}),
         100,
         20,
         {30, 0, 0, 0},
         {0, 15, 100, 12},
         {0, 0, 100, 14}},
        {"left without ticks: the text column is one wider",
         linearScale (J::left, "", 3, 30.0f, {0, 0, 0, 4}),
         20,
         100,
         {0, 35, 0, 0},
         {22, 0, 9, 100},
         {0, 0, 31, 100}},
        {"short ticks only are 9 deep",
         linearScale (J::left, "...", 0, 0.0f),
         20,
         100,
         {0, 9, 0, 0},
         {0, 0, 9, 100},
         {}},
        {"a label wider than the widget, no scale: 1 + far padding below",
         labelled,
         40,
         100,
         {0, 40, 22, 40},
         {},
         {}},
        {"a negative far padding without a label moves nothing",
         linearScale (J::bottom, "", 0, 0.0f, {0, 0, -500, 0}),
         40,
         100,
         {0, 0, 0, 0},
         {},
         {}},
        {"a negative padding towards the widget still covers it",
         linearScale (J::bottom, "-.-", 2, 24.0f, {-50, 0, 0, 0}),
         100,
         20,
         {30, 0, 0, 0},
         {0, 0, 100, 12},
         {0, 13, 100, 14}},
        {"an unknown side lays out no scale",
         linearScale (J::centred, "-.-", 2, 24.0f),
         100,
         20,
         {0, 0, 0, 0},
         {},
         {}},
    };

    for (const auto& c : cases)
    {
        const auto layout = LinearScaleContainer::computeLayout (c.scale, c.w, c.h);
        EXPECT_EQ (layout.border, c.border) << c.what;
        EXPECT_EQ (layout.widget, juce::Point<int> (c.border.getLeft(), c.border.getTop())) << c.what;
        expectNear (layout.ticks, c.ticks, c.what);
        expectNear (layout.texts, c.texts, c.what);
    }

    // The label of the labelled case, centred under the widget.
    const auto layout = LinearScaleContainer::computeLayout (labelled, 40, 100);
    // The top edge is 100 for the widget + 1 + 5 padding = 106.
    expectNear (layout.label, {0, 106, 120, 16}, "label");
}

TEST_F (ScaleContainers, LinearMarksSpreadOverTheScale)
{
    // The worked example: five ticks down a right scale, long at both ends.
    auto right = linearScale (J::right, "-...-", 0, 0.0f, juce::BorderSize<int> (2));
    // Marks are computed from a layout, so computeLayout must run first with the same scale.
    auto marks =
        LinearScaleContainer::computeMarks (right, LinearScaleContainer::computeLayout (right, 20, 100));
    // An assertion that stops the test, since the loop below indexes five marks.
    ASSERT_EQ (marks.size(), 5u);
    // The tick area starts at 2 and is 96 high. Five ticks leave four steps of 96 / 4 = 24, and
    // the first and last sit exactly on the ends.
    const float ys[] = {2, 26, 50, 74, 98};
    const float lengths[] = {12, 9, 9, 9, 12};
    for (size_t i = 0; i < 5; ++i)
        expectNear (marks[i].tick, {22, ys[i] - 1, lengths[i], 2}, "right tick " + std::to_string (i));

    struct Case
    {
        const char* what;
        LinearScaleContainer::Scale scale;
        int w, h;
        // The larger of the tick count and the value count: 11 ticks with 3 values give 11 marks,
        // 3 ticks with 5 values give 5.
        size_t numMarks;
        std::vector<RF> ticks; // empty rectangles where the pattern has no tick
        std::vector<RF> texts;
        J justification;
    };

    // Ticks and values share one set of positions, and the shorter list simply ends early. In the
    // first case 90 / 10 = 9 is the step, so the values sit at 5, 14 and 23 and are not spread
    // over the whole width. Ticks are 2 thick and centred on their position, hence 4, 13 and 22;
    // texts are 60 wide and centred too, hence -25, -16 and -7.
    const Case cases[] = {
        {"bottom: eleven positions, values at the first three",
         linearScale (J::bottom, "-....-....-", 3, 24.0f, {0, 5, 0, 5}),
         100,
         20,
         11,
         {{4, 20, 2, 12}, {13, 20, 2, 9}, {22, 20, 2, 9}, {31, 20, 2, 9}, {40, 20, 2, 9}, {49, 20, 2, 12}},
         {{-25, 33, 60, 14}, {-16, 33, 60, 14}, {-7, 33, 60, 14}, {}, {}},
         J::centredTop},
        {"five values over a three-tick pattern",
         linearScale (J::bottom, "...", 5, 20.0f),
         80,
         20,
         5,
         {{-1, 20, 2, 9}, {19, 20, 2, 9}, {39, 20, 2, 9}, {}, {}},
         {{-30, 30, 60, 14}, {-10, 30, 60, 14}, {10, 30, 60, 14}, {30, 30, 60, 14}, {50, 30, 60, 14}},
         J::centredTop},
        {"one value on a right scale sits at its top end",
         linearScale (J::right, "", 1, 30.0f, {10, 0, 0, 0}),
         20,
         100,
         1,
         {{}},
         {{20, 3, 30, 14}},
         J::centredLeft},
        {"left: short ticks end at the widget like the long ones",
         linearScale (J::left, "-.-", 3, 20.0f),
         20,
         60,
         3,
         {{21, -1, 12, 2}, {24, 29, 9, 2}, {21, 59, 12, 2}},
         {{0, -7, 20, 14}, {0, 23, 20, 14}, {0, 53, 20, 14}},
         J::centredRight},
        {"top: short ticks shifted towards the widget",
         linearScale (J::top, "-.", 2, 20.0f),
         40,
         20,
         2,
         {{-1, 15, 2, 12}, {39, 18, 2, 9}},
         {{-30, 0, 60, 14}, {10, 0, 60, 14}},
         J::centred},
    };

    for (const auto& c : cases)
    {
        const auto layout = LinearScaleContainer::computeLayout (c.scale, c.w, c.h);
        marks = LinearScaleContainer::computeMarks (c.scale, layout);
        ASSERT_EQ (marks.size(), c.numMarks) << c.what;
        // Only the listed marks are compared; the first case lists six of its eleven ticks. The
        // size check above keeps the index in range.
        for (size_t i = 0; i < c.ticks.size(); ++i)
            expectNear (marks[i].tick, c.ticks[i], std::string (c.what) + " tick " + std::to_string (i));
        for (size_t i = 0; i < c.texts.size(); ++i)
        {
            expectNear (marks[i].text, c.texts[i], std::string (c.what) + " text " + std::to_string (i));
            // The justification matters only where a text is expected, so marks without one are
            // left out.
            if (!c.texts[i].isEmpty())
            {
                EXPECT_EQ (marks[i].justification, c.justification) << c.what;
            }
        }
    }

    // A pattern of 40 characters gives 32 ticks.
    LinearScaleContainer::Scale many;
    // The pattern is cut at 32 ticks, and its long ticks still count.
    many.setTicks (juce::String::repeatedString ("-.", 20));
    EXPECT_EQ (many.numTicks, 32);
    EXPECT_TRUE (many.hasLongTick);
    // Setting a second pattern on the same scale must clear the long tick flag left by the first.
    many.setTicks ("....");
    EXPECT_FALSE (many.hasLongTick);
}

TEST_F (ScaleContainers, LinearScaleAroundASliderFromTheSkin)
{
    // The pattern has nine ticks, and the doubled separators leave an empty value between the
    // numbers, so the five texts land on every second tick. The padding string runs top, left,
    // bottom, right: 6 shortens the scale at its top end and 4 is the gap to the slider.
    auto e = withContainer (element ("ImgSlider", {{"x", 40}, {"y", 30}, {"h", 120}, {"thumb", "cap.png"}}),
                            {{"type", "LinearScale"},
                             {"position", "right"},
                             {"scale", "-...-...-"},
                             {"values", "+6;;0;;-6;;-12;;-18"},
                             {"padding", "6;4;6;0"},
                             {"txtCol", "ff202226"},
                             {"bkgState", "1"},
                             {"bkgInset", "0;8;0;8"},
                             {"label", "OUTPUT"}});
    auto slider = WidgetFactory::createComponent (*skin, e);
    ASSERT_NE (slider, nullptr);
    place (*slider);

    auto* scale = dynamic_cast<LinearScaleContainer*> (slider->getParentComponent());
    ASSERT_NE (scale, nullptr);
    EXPECT_EQ (scale->getParentComponent(), &parent);
    // Empty entries must be kept. Dropping them would leave five values and move the texts to the
    // first five ticks.
    EXPECT_EQ (scale->getValues().size(), 9) << "empty values between double separators";
    EXPECT_EQ (scale->getScale().numTicks, 9);
    // With bkgState 1 the fill is expected to be the text colour, brightened by a half.
    EXPECT_EQ (scale->getBackgroundFill(), juce::Colour (0xff202226).brighter (0.5f));

    // The widget stays at its skin position; the container grows around it.
    const auto border = scale->getBorder();
    // The slider's position is relative to the container, so the sum is its place in the parent,
    // which must equal the x and y of the element.
    EXPECT_EQ (slider->getPosition() + scale->getPosition(), juce::Point<int> (40, 30));
    EXPECT_EQ (scale->getWidth(), slider->getWidth() + border.getLeftAndRight());
    EXPECT_EQ (scale->getHeight(), slider->getHeight() + border.getTopAndBottom());
    // From the slider outwards: 4 padding, 12 for the long ticks, a gap of 1 and the widest value.
    // The far padding is 0 here.
    EXPECT_EQ (border.getRight(), (int)(4 + 12 + 1 + scale->getScale().widestValue));
    EXPECT_TRUE (scale->getLabel().isVisible());
    EXPECT_EQ (scale->getLabel().getText(), "OUTPUT");

    scale->setLookAndFeel (&lookAndFeel);
    const auto image = render (*scale, juce::Colour (0xffe4e6ea));
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    saveSnapshot (image, "linear-scale.png");

    // The first tick, long and in the text colour, right of the widget at the scale's top end.
    const auto widgetRight = border.getLeft() + slider->getWidth();
    // The tick starts 4 right of the slider and is 12 long, so 6 further on is its middle. The top
    // padding of 6 puts its centre line on this row.
    EXPECT_EQ (image.getPixelAt (widgetRight + 4 + 6, border.getTop() + 6), juce::Colour (0xff202226));
    // The background behind the slider, inset by 8 at the sides.
    EXPECT_EQ (image.getPixelAt (border.getLeft() + 1, border.getTop() + 60), juce::Colour (0xffe4e6ea));
    // Just past the left inset of 8. The top inset is 0, so the fill already covers row 2.
    EXPECT_EQ (image.getPixelAt (border.getLeft() + 9, border.getTop() + 2), scale->getBackgroundFill());
    // Counts pixels that differ from the background and asks for a minimum only, as the exact
    // glyphs depend on the font.
    EXPECT_GT (inkIn (image, scale->getLabel().getBounds(), juce::Colour (0xffe4e6ea)), 30) << "the label";
    // Detaches the fixture's look and feel while it still exists; JUCE asserts when a LookAndFeel
    // is deleted while components still refer to it.
    scale->setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (ScaleContainers, CircularLayoutsFromTheirFigures)
{
    struct Case
    {
        const char* what;
        int w, h;
        bool mid, minOrMax;
        float labelHeight;
        // Whole pixels, cut from the float layout. With min and max the left overhang is 80.99999
        // - 30 = 50.99999 and becomes 50.
        juce::BorderSize<int> border;
        RF midBox, minBox, maxBox, label; // container coordinates
        juce::Point<float> centre;
    };

    // The radius is half the shorter side plus 8, so 60 x 60 gives 38. With min and max, the ticks
    // at 150 degrees either side end 38 * sin 30 = 19 from the centre line: the min box ends 2
    // before that, at 81 - 19 - 2 = 60, and the max box starts at 81 + 19 + 2 = 102. Their top is
    // 5 above the tick ends: 38 + 32.909 - 5 = 65.909. The 80 x 60 widget would need 76 - 88 = -12
    // on the right, which becomes 0.
    const Case cases[] = {
        {"nothing but ticks", 60, 60, false, false, 0, {8, 8, 8, 8}, {}, {}, {}, {}, {38, 38}},
        {"min and max",
         60,
         60,
         false,
         true,
         0,
         {8, 50, 11, 50},
         {},
         {0, 65.90897f, 60, 14},
         {101.99998f, 65.90897f, 60, 14},
         {},
         {80.99999f, 38}},
        {"mid", 60, 60, true, false, 0, {24, 8, 8, 8}, {0, 0, 76, 16}, {}, {}, {}, {38, 54}},
        {"two label lines",
         60,
         60,
         false,
         false,
         32,
         {8, 30, 42, 30},
         {},
         {},
         {},
         {0, 78, 120, 32},
         {60, 38}},
        {"wider than high: the widget is never cut",
         80,
         60,
         false,
         false,
         0,
         {8, 8, 8, 0},
         {},
         {},
         {},
         {},
         {38, 38}},
        {"higher than wide", 60, 80, false, false, 0, {8, 8, 0, 8}, {}, {}, {}, {}, {38, 38}},
        {"no size", 0, 0, false, false, 0, {8, 8, 8, 8}, {}, {}, {}, {}, {8, 8}},
    };

    for (const auto& c : cases)
    {
        // The angle is left at its default, and the expected min and max boxes depend on that
        // default.
        CircularScaleContainer::Scale scale;
        scale.setTicks ("-....-....-");
        // These flags only reserve room for the texts; no text is needed to compute a layout.
        scale.hasMidText = c.mid;
        scale.hasMinOrMaxText = c.minOrMax;
        scale.labelHeight = c.labelHeight;

        const auto layout = CircularScaleContainer::computeLayout (scale, c.w, c.h);
        EXPECT_EQ (layout.border, c.border) << c.what;
        expectNear (layout.midBox, c.midBox, std::string (c.what) + " mid");
        expectNear (layout.minBox, c.minBox, std::string (c.what) + " min");
        expectNear (layout.maxBox, c.maxBox, std::string (c.what) + " max");
        expectNear (layout.label, c.label, std::string (c.what) + " label");
        EXPECT_NEAR (layout.centre.x, c.centre.x, 1e-3f) << c.what;
        EXPECT_NEAR (layout.centre.y, c.centre.y, 1e-3f) << c.what;
        // A negative border would make the container smaller than the widget and cut it off.
        EXPECT_GE (juce::jmin (layout.border.getTop(), layout.border.getLeft(), layout.border.getBottom(),
                               layout.border.getRight()),
                   0)
            << c.what;
    }
}

TEST_F (ScaleContainers, CircularTicksFanOutFromTheAngle)
{
    struct Case
    {
        const char* what;
        const char* pattern;
        float angle;
        // Clockwise from straight up. The fan runs from the angle to its mirror image: -150 to 150
        // over ten steps is 30 degrees each. A single tick has no step and stays at the angle.
        std::vector<float> degrees;
        // A '-' in the pattern gives a thickness of 3, a '.' gives 1.2.
        std::vector<float> thickness;
    };

    const Case cases[] = {
        {"default: eleven ticks 30 degrees apart",
         "-....-....-",
         -150,
         {-150, -120, -90, -60, -30, 0, 30, 60, 90, 120, 150},
         {3, 1.2f, 1.2f, 1.2f, 1.2f, 3, 1.2f, 1.2f, 1.2f, 1.2f, 3}},
        {"one tick, at the angle", ".", -150, {-150}, {1.2f}},
        {"angle 0: every tick straight up", "-.-", 0, {0, 0, 0}, {3, 1.2f, 3}},
        {"angle -180: down, up, down", "...", -180, {-180, 0, 180}, {1.2f, 1.2f, 1.2f}},
    };

    for (const auto& c : cases)
    {
        CircularScaleContainer::Scale scale;
        scale.setTicks (c.pattern);
        scale.angle = c.angle;
        const auto layout = CircularScaleContainer::computeLayout (scale, 60, 60);
        const auto ticks = CircularScaleContainer::computeTicks (scale, layout);
        ASSERT_EQ (ticks.size(), c.degrees.size()) << c.what;

        for (size_t i = 0; i < ticks.size(); ++i)
        {
            const auto a = juce::degreesToRadians (c.degrees[i]);
            EXPECT_EQ (ticks[i].line.getStart(), layout.centre) << c.what;
            // Centre and radius are both 38 for a 60 x 60 widget, and y grows downwards, hence the
            // minus on the cosine. A tick at 90 degrees ends at (76, 38).
            EXPECT_NEAR (ticks[i].line.getEndX(), 38.0f + std::sin (a) * 38.0f, 1e-3f) << c.what << " " << i;
            EXPECT_NEAR (ticks[i].line.getEndY(), 38.0f - std::cos (a) * 38.0f, 1e-3f) << c.what << " " << i;
            EXPECT_FLOAT_EQ (ticks[i].thickness, c.thickness[i]) << c.what << " " << i;
        }
    }

    CircularScaleContainer::Scale many;
    // Circular patterns stop at 32 ticks, like linear ones.
    many.setTicks (juce::String::repeatedString ("-", 40));
    EXPECT_EQ (many.numTicks, 32);
}

TEST_F (ScaleContainers, CircularScaleReadsItsElement)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, juce::var>> attributes;
        int ticks;
        float angle;
        bool mid, minOrMax;
    };

    // A missing scale attribute gives the default eleven ticks, while an empty one gives none. The
    // angle is held between -180 and 0, and text that is no number reads as 0 rather than as the
    // default -150. A min of "0" counts as a text.
    const Case cases[] = {
        {"defaults", {}, 11, -150, false, false},
        {"empty pattern: no ticks", {{"scale", ""}}, 0, -150, false, false},
        {"angle below the range", {{"angle", "-200"}}, 11, -180, false, false},
        {"angle above the range", {{"angle", "45"}}, 11, 0, false, false},
        {"angle that is no number", {{"angle", "wide"}}, 11, 0, false, false},
        {"only min reserves both boxes", {{"min", "0"}}, 11, -150, false, true},
        {"mid", {{"mid", "5"}}, 11, -150, true, false},
    };

    for (const auto& c : cases)
    {
        auto attributes = std::vector<std::pair<const char*, juce::var>> (c.attributes);
        auto e = element ("ImgKnob", {{"img", "dial_64.png"}});
        auto container = element ("Container", {{"type", "CircularScale"}});
        for (const auto& a : attributes)
            container.setProperty (a.first, a.second, nullptr);
        e.appendChild (container, nullptr);

        // Built directly from the element, without factory or parent. The Container child must
        // already be in the element, because the container is asked for right after construction.
        ImgKnob knob (e, *skin);
        auto* scale = dynamic_cast<CircularScaleContainer*> (knob.getContainer());
        ASSERT_NE (scale, nullptr) << c.what;
        EXPECT_EQ (scale->getScale().numTicks, c.ticks) << c.what;
        EXPECT_FLOAT_EQ (scale->getScale().angle, c.angle) << c.what;
        EXPECT_EQ (scale->getScale().hasMidText, c.mid) << c.what;
        EXPECT_EQ (scale->getScale().hasMinOrMaxText, c.minOrMax) << c.what;
        // None of the cases has a label attribute, so the label must stay hidden.
        EXPECT_FALSE (scale->getLabel().isVisible()) << c.what;
    }
}

TEST_F (ScaleContainers, CircularScaleAroundAKnobFromTheSkin)
{
    // No scale or angle is given, so the default eleven ticks apply, with the middle one pointing
    // straight up.
    auto e = withContainer (element ("ImgKnob", {{"x", 100}, {"y", 50}, {"img", "dial_64.png"}}),
                            {{"type", "CircularScale"},
                             {"min", "0"},
                             {"mid", "5"},
                             {"max", "10"},
                             {"txtCol", "ff202226"},
                             {"label", "DRIVE"}});
    auto knob = WidgetFactory::createComponent (*skin, e);
    ASSERT_NE (knob, nullptr);
    place (*knob);

    auto* scale = dynamic_cast<CircularScaleContainer*> (knob->getParentComponent());
    ASSERT_NE (scale, nullptr);
    // The larger border above, for the mid text, and below, for the label, must not move the knob
    // from its skin position.
    EXPECT_EQ (knob->getPosition() + scale->getPosition(), juce::Point<int> (100, 50));
    EXPECT_EQ (scale->getWidth(), knob->getWidth() + scale->getBorder().getLeftAndRight());
    EXPECT_EQ (scale->getHeight(), knob->getHeight() + scale->getBorder().getTopAndBottom());
    EXPECT_TRUE (scale->getLabel().isVisible());

    scale->setLookAndFeel (&lookAndFeel);
    const auto background = juce::Colour (0xffe4e6ea);
    const auto image = render (*scale, background);
    saveSnapshot (image, "circular-scale.png");

    // The top tick shows above the knob; the texts and the label have ink.
    const auto& layout = scale->getLayout();
    // Three pixels inside the outer end of the upright tick. The ticks reach 8 beyond the knob, so
    // this point lies outside it.
    const auto top = layout.centre.translated (0.0f, -layout.getRadius() + 3.0f).toInt();
    EXPECT_EQ (image.getPixelAt (top.x, top.y), juce::Colour (0xff202226));
    // The boxes are in container coordinates, which match the picture because the container itself
    // was rendered.
    EXPECT_GT (inkIn (image, layout.minBox.toNearestInt(), background), 10) << "min";
    EXPECT_GT (inkIn (image, layout.maxBox.toNearestInt(), background), 10) << "max";
    EXPECT_GT (inkIn (image, layout.midBox.toNearestInt(), background), 10) << "mid";
    EXPECT_GT (inkIn (image, scale->getLabel().getBounds(), background), 30) << "label";
    scale->setLookAndFeel (nullptr);
}
