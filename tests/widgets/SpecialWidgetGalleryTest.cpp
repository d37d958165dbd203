/*
 * Builds the special skin widgets through WidgetFactory and checks the results from three sides:
 * the factory's own table, one complete skin page, and elements with deliberately bad attributes.
 * The page test sets parameter values, opens a skin that holds galleryDocument, then looks widgets
 * up by name to compare class, position and shown value. The bad-attribute test skips the XML
 * page: it makes single elements as ValueTrees, builds each in a small parent, and puts it through
 * painting, mouse and key input. Parameters and look-and-feel are declared before the skin and
 * widgets that use them, so they are destroyed after them.
 */
#include "SkinWidgetFixtures.h"

#include "editor/WidgetFactory.h"
#include "widgets/containers/CircularScaleContainer.h"
#include "widgets/containers/LinearScaleContainer.h"
#include "widgets/controls/GFXMultiStateButton.h"
#include "widgets/controls/GFXRocker.h"
#include "widgets/displays/GFXDisplay.h"
#include "widgets/displays/GFXMidiChannelDisplay.h"
#include "widgets/displays/NoteDisplay.h"
#include "widgets/displays/PatternNumberDisplay.h"
#include "widgets/views/ModulationMatrix.h"
#include "widgets/views/RoomVisualizer.h"

using namespace SkinWidgetTest;

namespace
{
// A skin page with every special widget, as a skin author would place them.
const char* const galleryDocument = R"xml(<Panel name="Special" w="760" h="580" bkgCol="ffe4e6ea"><controls>
  <Display name="SKORVATH 2" x="20" y="20" w="200" h="20" backgroundColour="ff101114">
    <gfx resource="lcdfont.png" fontHeight="16" firstASCII=" "/></Display>
  <DisplayFloat name="Width" x="230" y="20" w="80" h="20" backgroundColour="ff101114">
    <gfx resource="lcdfont.png" fontHeight="16" firstASCII=" "/>
    <links><link as="connectedTo" param="Room Width"/></links></DisplayFloat>
  <NoteDisplay name="Note" x="330" y="18">
    <gfx><notes resource="notes_9.png"/><tones resource="tones_3.png"/><octaves resource="octaves_13.png"/></gfx>
    <links><link as="connectedTo" param="Note"/></links></NoteDisplay>
  <Rocker name="Rocker" x="400" y="8"><gfx resource="rocker_3.png" framesNum="3"/></Rocker>
  <Rocker name="PlainRocker" type="horizontal" x="440" y="20" w="48" h="20"/>
  <MultiStateButton name="MidiLearnButton" x="500" y="16" states="3">
    <gfx resource="learn.png"/><links><link as="connectedTo" param="Mode"/></links></MultiStateButton>
  <MultiStateButton name="Power" x="536" y="16" style="3D" states="2">
    <gfx resource="power.png"/><links><link as="connectedTo" param="Level"/></links></MultiStateButton>
  <MidiChannelDisplay name="Channel" x="580" y="18"><gfx resource="channel_18.png" framesNum="18"/>
    <links><link as="connectedTo" param="Channel"/></links></MidiChannelDisplay>
  <MidiChannelDisplay name="PlainChannel" x="640" y="18" w="44" h="24">
    <links><link as="connectedTo" param="Channel"/></links></MidiChannelDisplay>
  <PatternNumberDisplay name="Pattern" left="20" top="70" width="80" height="28">
    <gfx firstDigit="digit1.png" secondDigit="digit2.png" thirdDigit="digit3.png" fourthDigit="digit4.png"/>
    <links><link as="connectedTo" param="Pattern"/></links></PatternNumberDisplay>
  <ImgKnob name="Drive" x="200" y="80" img="dial_64.png" param="Level">
    <Container type="CircularScale" min="0" mid="5" max="10" txtCol="ff2a2d33" label="DRIVE"/></ImgKnob>
  <ImgSlider name="Output" x="400" y="70" h="120" thumb="cap.png" param="Level">
    <Container type="LinearScale" position="right" scale="-.-.-.-.-" values="+6;;0;;-6;;-12;;-18"
               padding="6;4;6;0" txtCol="ff2a2d33" bkgState="1" bkgInset="0;8;0;8" label="OUTPUT"/></ImgSlider>
  <ImgSlider name="Pan" x="520" y="110" w="160" style="Horizontal" thumb="knob.png" param="Level">
    <Container type="LinearScale" position="bottom" scale="-....-....-" values="L;;;;;C;;;;;R"
               padding="0;6;0;6" txtCol="ff2a2d33"/></ImgSlider>
  <ModulationMatrix name="Matrix" x="20" y="230" w="720" h="160"/>
  <RoomVisualizer name="Room" x="20" y="400" w="400" h="160" roomWidthParam="Room Width"
                  roomLengthParam="Room Length" mic1XParam="Mic 1 X" mic1YParam="Mic 1 Y"
                  mic1AngleParam="Mic 1 Angle" mic2XParam="Mic 2 X" mic2YParam="Mic 2 Y"
                  mic2AngleParam="Mic 2 Angle" spk1XParam="Speaker 1 X" spk1YParam="Speaker 1 Y"
                  spk1AngleParam="Speaker 1 Angle" spk2XParam="Speaker 2 X" spk2YParam="Speaker 2 Y"
                  spk2AngleParam="Speaker 2 Angle"/>
</controls></Panel>)xml";

/** The widget and everything it holds painted into a small picture: a hostile size never makes
    a huge one. */
juce::Image renderClipped (juce::Component& c)
{
    // The image is cleared and fixed at 160 x 120, the size the callers give the parent. Drawing
    // outside it is clipped, so a child thousands of pixels wide still costs only these 19,200
    // pixels.
    juce::Image image (juce::Image::ARGB, 160, 120, true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// The rows another branch fills: the switches, animations, mixer, number, enumeration and
// preset-name displays, the spring knobs and the colour editor.
const juce::StringArray rowsBuiltElsewhere{"EnumDisplay", "ImgAnim",        "ImgMixer",
                                           "ImgSwitch",   "NumericDisplay", "PresetNameDisplay",
                                           "PitchBender", "ModWheel",       "ColourEditor"};
} // namespace

// Walks the factory table and requires a builder for each row, except the types listed in
// rowsBuiltElsewhere. A row of a new type is therefore checked by default, and leaving one out
// needs an explicit entry in that list.
TEST (SpecialWidgets, EveryFactoryRowOfThisFamilyBuilds)
{
    int rows = 0;
    for (const auto& row : WidgetFactory::getRows())
    {
        // Counted before the filter, so the total covers the excluded types too.
        ++rows;
        if (!rowsBuiltElsewhere.contains (row.type))
        {
            EXPECT_TRUE (row.isBuilt()) << row.type;
        }
    }
    // Pins the size of the whole table, which also catches a row that vanished and so was never
    // visited by the loop. Adding or removing a row means changing this number.
    EXPECT_EQ (rows, 33);
}

// Builds galleryDocument as one page, saves a picture of it, then checks the same widgets by name.
// The parameters are set before the skin exists, so the values checked at the end are the ones the
// widgets found when they were built, not later updates.
TEST (SpecialWidgets, GalleryOfTheSpecialWidgets)
{
    TestParameters parameters;
    parameters["Room Width"].setValue (48.0f, false);
    parameters["Room Length"].setValue (20.0f, false);
    parameters["Mic 1 X"].setValue (18.0f, false);
    parameters["Mic 1 Y"].setValue (3.0f, false);
    parameters["Mic 2 X"].setValue (30.0f, false);
    parameters["Mic 2 Y"].setValue (3.0f, false);
    parameters["Speaker 1 X"].setValue (16.0f, false);
    parameters["Speaker 1 Y"].setValue (17.0f, false);
    parameters["Speaker 1 Angle"].setValue (-60.0f, false);
    parameters["Speaker 2 X"].setValue (32.0f, false);
    parameters["Speaker 2 Y"].setValue (17.0f, false);
    parameters["Speaker 2 Angle"].setValue (-120.0f, false);
    // These integers come back in the checks at the end: note 69, shown state 1, channel 10 and
    // pattern 61. Changing one here means changing its expectation there.
    parameters["Note"].setIntValue (69, false);
    parameters["Mode"].setIntValue (1, false);
    parameters["Level"].setNormalisedValue (0.7f, false);
    parameters["Channel"].setIntValue (10, false);
    parameters["Pattern"].setIntValue (61, false);

    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    auto entries = specialWidgetEntries();
    // The page joins the shared entries under the same name that createRootComponent is given
    // below, so the two names must stay equal.
    entries.push_back (text ("Special.kelvragui", document (galleryDocument)));
    auto skin = packages.skin ("Special", entries, &parameters);

    auto root = WidgetFactory::createRootComponent (*skin, "Special.kelvragui");
    // An assertion rather than an expectation, because the following lines dereference the root; a
    // failure leaves the test here.
    ASSERT_NE (root, nullptr);
    root->setLookAndFeel (&lookAndFeel);

    auto* matrix = skin->findComponent<ModulationMatrixComponent> ("Matrix");
    ASSERT_NE (matrix, nullptr);
    // Three rows, of which only rows 0 and 1 are set up below. The picture thus shows a positive
    // amount, a negative amount on the selected row, and a row left as addRow made it.
    for (int i = 0; i < 3; ++i)
        matrix->addRow();
    matrix->getRow (0)->sourceBox.setSelectedChoice (0, true);
    // The synchronous notification runs the slider's listeners before the call returns, so nothing
    // about the amount is still waiting when the picture is taken.
    matrix->getRow (0)->amountSlider.setValue (0.4, juce::sendNotificationSync);
    matrix->getRow (1)->sourceBox.setSelectedChoice (3, true);
    matrix->getRow (1)->amountSlider.setValue (-0.75, juce::sendNotificationSync);
    matrix->selectRow (1);
    auto* room = skin->findComponent<RoomVisualizer> ("Room");
    ASSERT_NE (room, nullptr);
    room->getRoom().setZoom (2.0f, {});
    // Set after the zoom, so the picture starts at the top left corner wherever zooming left the
    // scroll position.
    room->getRoom().getViewport().setViewPosition (0, 0);
    // Lets queued updates arrive before the snapshot and before the positions are read.
    runMessageLoop();

    // A scale of 1 gives one image pixel per component unit, so the coordinates in the skin page
    // can be read directly off the saved picture.
    const auto image = root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f);
    saveSnapshot (image, "special-widgets-gallery.png");

    // Each widget was built by the factory under its name and sits where the skin put it.
    struct Placed
    {
        const char* name;
        juce::Point<int> at;
    };
    // The points repeat the x and y, or left and top, written in galleryDocument. Drive, Output
    // and Pan sit inside scale containers, yet the skin's position still applies to the knob or
    // slider itself: Drive is expected at 200, 80, not its container.
    const Placed placed[] = {
        {"SKORVATH 2", {20, 20}}, {"Width", {230, 20}},       {"Note", {330, 18}},
        {"Rocker", {400, 8}},     {"PlainRocker", {440, 20}}, {"MidiLearnButton", {500, 16}},
        {"Power", {536, 16}},     {"Channel", {580, 18}},     {"PlainChannel", {640, 18}},
        {"Pattern", {20, 70}},    {"Drive", {200, 80}},       {"Output", {400, 70}},
        {"Pan", {520, 110}},      {"Matrix", {20, 230}},      {"Room", {20, 400}}};
    for (const auto& p : placed)
    {
        auto* widget = skin->findRegistered (p.name);
        ASSERT_NE (widget, nullptr) << p.name;
        // Maps the widget's own origin through all its parents into the root's coordinates.
        // Comparing getPosition() would fail for a widget in a container, as that is relative to
        // the container only.
        EXPECT_EQ (root->getLocalPoint (widget, juce::Point<int>()), p.at) << p.name;
    }
    EXPECT_NE (skin->findComponent<GFXDisplay> ("SKORVATH 2"), nullptr);
    EXPECT_NE (skin->findComponent<GFXDisplayFloat> ("Width"), nullptr);
    EXPECT_NE (skin->findComponent<NoteDisplay> ("Note"), nullptr);
    EXPECT_NE (skin->findComponent<GFXRocker> ("Rocker"), nullptr);
    EXPECT_NE (skin->findComponent<GFXMultiStateButton> ("MidiLearnButton"), nullptr);
    EXPECT_NE (skin->findComponent<GFXMidiChannelDisplay> ("Channel"), nullptr);
    EXPECT_NE (skin->findComponent<PatternNumberDisplay> ("Pattern"), nullptr);
    EXPECT_NE (skin->findComponent<RoomVisualizer> ("Room"), nullptr);
    // A Container child in the skin shows up as the widget's parent: the name still finds the
    // knob, and the scale is drawn by the component around it.
    EXPECT_NE (dynamic_cast<CircularScaleContainer*> (skin->findRegistered ("Drive")->getParentComponent()),
               nullptr);
    EXPECT_NE (dynamic_cast<LinearScaleContainer*> (skin->findRegistered ("Output")->getParentComponent()),
               nullptr);

    // Values from the parameters: the float display, the note, the pattern and the channel.
    EXPECT_EQ (skin->findComponent<GFXDisplayFloat> ("Width")->getText(), "48");
    EXPECT_EQ (skin->findComponent<NoteDisplay> ("Note")->getNote(), 69);
    EXPECT_EQ (skin->findComponent<PatternNumberDisplay> ("Pattern")->getValue(), 61);
    // The display holds a value from 0 to 1 and channelForValue turns it back into a channel.
    // Channel 10 of 16 is held as 0.625, and 0.625 * 16 gives 10 again.
    EXPECT_EQ (GFXMidiChannelDisplay::channelForValue (
                   skin->findComponent<GFXMidiChannelDisplay> ("Channel")->getValue()),
               10);
    EXPECT_EQ (skin->findComponent<GFXMultiStateButton> ("MidiLearnButton")->getShownState(), 1);

    // Detaches the root while the look-and-feel still exists, as JUCE expects no component to be
    // using one when it is destroyed.
    root->setLookAndFeel (nullptr);
}

// Feeds each bad size to each kind of element, 7 sizes times 13 elements, and takes all 91 widgets
// through the same steps. Only building, the size limits and getting through the painting and
// input are checked; what the widgets look like is left open.
TEST (SpecialWidgets, HostileDocumentsBuildBoundedWidgets)
{
    TestParameters parameters;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    auto skin = packages.skin ("Hostile", specialWidgetEntries(), &parameters);

    // Zero, negative numbers, a number beyond 32 bits, exponent notation and text that is no
    // number. The value -2147483648 is the lowest 32-bit integer and has no positive counterpart,
    // so negating it or subtracting from it overflows.
    const char* const sizes[] = {"0", "-50", "99999999999", "1e30", "nan", "-2147483648", ""};
    const auto gfx = [] (std::initializer_list<std::pair<const char*, juce::var>> a)
    { return element ("gfx", a); };

    std::vector<juce::ValueTree> elements;
    for (const auto* s : sizes)
    {
        // Kept as text, because attributes read from a skin's XML arrive as strings and the
        // widgets have to do the conversion themselves.
        const auto big = juce::var (s);
        elements.push_back (
            withChild (element ("Display", {{"x", big}, {"y", big}, {"w", big}, {"h", big}}),
                       gfx ({{"resource", "missing.png"}, {"fontHeight", big}, {"firstASCII", big}})));
        // Here the height and the image are usable while the width and font height are not, and
        // the first character is a two-byte one outside ASCII.
        elements.push_back (
            withChild (element ("Display", {{"w", big}, {"h", 20}, {"name", "ABC"}}),
                       gfx ({{"resource", "tiny.png"}, {"fontHeight", big}, {"firstASCII", "\xc3\xbf"}})));
        elements.push_back (withChild (element ("DisplayFloat", {{"w", big}, {"h", big}}),
                                       gfx ({{"resource", "lcdfont.png"}, {"fontHeight", big}})));
        elements.push_back (withChild (element ("Rocker", {{"w", big}, {"h", big}, {"type", big}}),
                                       gfx ({{"resource", "coded_3.png"}, {"framesNum", big}})));
        elements.push_back (element ("Rocker", {{"w", big}, {"h", big}}));
        // This widget is given its size in a size child element instead of w and h, and its gfx
        // names a notes strip without the tones and octaves strips.
        elements.push_back (withChild (withChild (element ("NoteDisplay", {{"x", big}}),
                                                  element ("size", {{"width", big}, {"height", big}})),
                                       withChild (gfx ({}), element ("notes", {{"resource", "tiny.png"}}))));
        elements.push_back (withChild (
            element ("MultiStateButton",
                     {{"w", big}, {"h", big}, {"states", big}, {"style", "3D"}, {"radioGroupId", big}}),
            gfx ({{"resource", "tiny.png"}})));
        elements.push_back (withChild (element ("MidiChannelDisplay", {{"w", big}, {"h", big}}),
                                       gfx ({{"resource", "coded_18.png"}, {"framesNum", big}})));
        // The maximum lies far below zero, so a minimum such as 0 also gives an inverted range.
        // Only two of the four digit strips are named, and one of those is missing from the
        // package.
        elements.push_back (withChild (element ("PatternNumberDisplay", {{"width", big},
                                                                         {"height", big},
                                                                         {"notePatternMin", big},
                                                                         {"notePatternMax", "-99999999999"}}),
                                       gfx ({{"firstDigit", "tiny.png"}, {"secondDigit", "missing.png"}})));
        elements.push_back (element ("ModulationMatrix", {{"w", big}, {"h", big}}));
        // One parameter drives the width, the length and both microphone coordinates, so a single
        // value reaches all of them at once. The colour attribute gets the size text too.
        elements.push_back (element ("RoomVisualizer", {{"w", big},
                                                        {"h", big},
                                                        {"roomWidthParam", "Wide Room"},
                                                        {"roomLengthParam", "Wide Room"},
                                                        {"mic1XParam", "Wide Room"},
                                                        {"mic1YParam", "Wide Room"},
                                                        {"mic1Col", big}}));
        // The minimum and maximum receive the same text, which leaves the scale no span to divide,
        // while its pattern is 10,000 characters long.
        elements.push_back (withContainer (element ("ImgKnob", {{"w", big}, {"h", big}}),
                                           {{"type", "CircularScale"},
                                            {"angle", big},
                                            {"scale", juce::String::repeatedString ("-.", 5000)},
                                            {"min", big},
                                            {"max", big},
                                            {"label", juce::String::repeatedString (";", 5000)}}));
        // The lists disagree on purpose: 2000 values against 40 scale marks, and three inset parts
        // where the gallery page gives four.
        elements.push_back (withContainer (element ("ImgSlider", {{"w", big}, {"h", big}}),
                                           {{"type", "LinearScale"},
                                            {"position", "left"},
                                            {"padding", big},
                                            {"bkgInset", juce::String (s) + ";" + s + ";" + s},
                                            {"bkgState", "1"},
                                            {"values", juce::String::repeatedString ("-1;", 2000)},
                                            {"scale", juce::String::repeatedString ("-", 40)},
                                            {"label", juce::String::repeatedString ("A;", 3000)}}));
    }

    for (const auto& e : elements)
    {
        // Names the failing element by its XML, cut to 160 characters because the repeated labels
        // and scales run to thousands.
        const auto what = e.toXmlString().substring (0, 160).toStdString();
        juce::Component parent;
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (160, 120);

        auto widget = WidgetFactory::createComponent (*skin, e);
        ASSERT_NE (widget, nullptr) << what;
        parent.addAndMakeVisible (*widget);
        // From here on the widget may sit in a container instead of directly in the parent, which
        // is why the outer component is worked out only afterwards.
        runMessageLoop();

        // Every size a skin gives is bounded, whatever the decoration adds.
        const auto* outer =
            widget->getParentComponent() == &parent ? widget.get() : widget->getParentComponent();
        EXPECT_LE (widget->getWidth(), SkinElements::maxExtent) << what;
        EXPECT_LE (widget->getHeight(), SkinElements::maxExtent) << what;
        // A bare widget is its own outer component and has already met the tighter limit. For a
        // decorated one, the container may be up to three times that extent, leaving room for the
        // scale, padding and label around the widget.
        EXPECT_LE (outer->getWidth(), 3 * SkinElements::maxExtent) << what;
        EXPECT_LE (outer->getHeight(), 3 * SkinElements::maxExtent) << what;

        // The picture is thrown away; the point is that painting completes at this size.
        renderClipped (parent);

        // A user's gestures on it: a press, a drag, a release, a wheel step and a key.
        Mouse mouse (*widget);
        // The press is near the top left corner and the drag ends 38 to the right and 32 up, above
        // the widget's top edge. On a widget of zero size even the press lies outside its bounds.
        mouse.down ({2, 2});
        mouse.drag ({40, -30});
        mouse.up ({40, -30});
        mouse.wheel (0.5f);
        widget->keyPressed (juce::KeyPress ('x', {}, 'x'));
        if (auto* display = dynamic_cast<GFXDisplay*> (widget.get()))
        {
            // Called by hand because the parent is never put on the desktop, and JUCE gives
            // keyboard focus only to components that are showing.
            display->focusGained (juce::Component::focusChangedDirectly);
            display->keyPressed (juce::KeyPress ('x', {}, 'x'));
            display->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
            display->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }
        if (auto* matrix = dynamic_cast<ModulationMatrixComponent*> (widget.get()))
        {
            // Adding comes first so that row 0 exists for the select, move and delete that follow.
            matrix->addRow();
            matrix->selectRow (0);
            matrix->moveRowDown();
            matrix->deleteRow();
        }
        // Delivers whatever the gestures queued, so the second painting shows the widget in its
        // changed state rather than as it was built.
        runMessageLoop();
        renderClipped (parent);
        parent.setLookAndFeel (nullptr);
    }
}
