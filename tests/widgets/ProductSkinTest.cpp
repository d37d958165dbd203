/*
 * Loads built skin packages, creates their widget trees against a real processor, and compares
 * what is drawn with the artwork frames that the parameter values call for. Both fixtures open a
 * package, build the root component from it, run the message loop and then clear the recorded host
 * events, so a test starts from a settled tree. Tests change parameters through the host, the
 * parameter objects or the mouse, run the loop again and then read frames and snapshots. One
 * fixture varies the theme at size 1180, the other varies theme and size.
 */
#include "DisplayTestSupport.h"

#include "content/Package.h"
#include "editor/WidgetFactory.h"
#include "widgets/containers/Panel.h"
#include "widgets/displays/EnumDisplay.h"
#include "widgets/displays/PresetNameDisplay.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgAnim.h"
#include "widgets/image/ImgButton.h"
#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgSwitch.h"

using namespace WidgetTest;

namespace
{
// Finds a package below the build folder, which comes from the environment variable or, if that is
// empty, is the folder two levels above the executable file. Theme "." means the Skins folder
// itself, so "." and "1180" give Skins/1180 plus the package extension, while "Dark" gives
// Skins/Dark/1180. The file is not checked here; the fixtures do that.
juce::File builtSkin (const juce::String& theme, const juce::String& size)
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    auto folder = (base.isNotEmpty() ? juce::File (base)
                                     : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                           .getParentDirectory()
                                           .getParentDirectory())
                      .getChildFile ("Skins");
    if (theme != ".")
        folder = folder.getChildFile (theme);
    return folder.getChildFile (size + PackageSkin::packageExtension);
}

// Every widget of a type in the tree, containers and nested panels included.
template <class T> std::vector<T*> allOf (juce::Component& root)
{
    // Matching is by dynamic_cast, so derived classes and mix-in bases that are not components
    // themselves are found too. Parents come before their children. The pointers are not owned and
    // hold as long as the tree does.
    std::vector<T*> found;
    // A std::function, because the lambda has to call itself by name.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* t = dynamic_cast<T*> (&c))
            found.push_back (t);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return found;
}

/** How many opaque pixels of a widget's frame differ from what the snapshot shows there. */
int mismatchedPixels (const juce::Image& snapshot, juce::Component& root, juce::Component& widget,
                      const ImageStrip& strip, int frame)
{
    // The snapshot has to be taken from root at scale 1, so that one image pixel is one unit of
    // the widget's position. A frame without opaque pixels gives 0, the same as a perfect match.
    const auto frameImage = strip.getFrameImage (frame);
    const auto at = root.getLocalPoint (&widget, juce::Point<int>());
    int mismatched = 0;
    for (int y = 0; y < frameImage.getHeight(); ++y)
        for (int x = 0; x < frameImage.getWidth(); ++x)
        {
            const auto p = frameImage.getPixelAt (x, y);
            // Pixels that are partly clear are skipped: the snapshot shows them blended with
            // whatever lies behind the widget.
            if (p.getAlpha() == 255 && snapshot.getPixelAt (at.x + x, at.y + y) != p)
                ++mismatched;
        }
    return mismatched;
}

int mismatchedPixels (const juce::Image& snapshot, juce::Component& root, ImgKnob& knob, int frame)
{
    return mismatchedPixels (snapshot, root, knob, knob.getStrip(), frame);
}

// One skin at size 1180 per theme. The members depend on each other in order: the skin is given
// the plug-in's parameter manager and the root is built from the skin, so they are destroyed in
// reverse, root first and plug-in last.
class ProductSkin : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const auto file = builtSkin (GetParam(), "1180");
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // root for null.
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        skin = std::make_unique<PackageSkin> (file, &plugin.manager(), getFactoryPackageKey());
        root = WidgetFactory::createRootComponent (*skin, {});
        ASSERT_NE (root, nullptr) << skin->getErrorText();
        root->setLookAndFeel (&lookAndFeel);
        runMessageLoop(); // the containers take their places
        // Whatever building the widgets sent to the host is dropped, so later events come from the
        // test itself.
        plugin.host.events.clear();
    }

    void TearDown() override
    {
        // The root must not keep pointing at a look and feel that is about to go with the fixture.
        if (root != nullptr)
            root->setLookAndFeel (nullptr);
    }

    // Scale 1 keeps image pixels and component coordinates the same, as mismatchedPixels needs.
    juce::Image snapshot() { return root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f); }

    juce::String label() const { return juce::String (GetParam()) == "." ? "Light" : GetParam(); }

    PluginHost plugin;
    DefaultLookAndFeel lookAndFeel;
    std::unique_ptr<PackageSkin> skin;
    std::unique_ptr<juce::Component> root;
};
} // namespace

TEST_P (ProductSkin, KnobsShowTheFramesOfTheirValues)
{
    const auto knobs = allOf<ImgKnob> (*root);
    ASSERT_EQ (knobs.size(), 15u);

    auto image = snapshot();
    saveSnapshot (image, "skin-" + label() + "-1180.png");

    for (auto* knob : knobs)
    {
        ASSERT_NE (knob->getParameter (0), nullptr) << knob->getName();
        ASSERT_EQ (knob->getNumFrames(), 101) << knob->getName();
        // The expected frame is worked out from the parameter's value, so the check covers the
        // knob's own choice of frame as well as its drawing.
        const auto frame = knob->getStrip().getFrameForValue (knob->getParameter (0)->getNormalisedValue());
        EXPECT_EQ (knob->getFrame(), frame) << knob->getName();
        EXPECT_EQ (mismatchedPixels (image, *root, *knob, frame), 0) << knob->getName();
    }

    // The host moves "Dynamics": its knob shows another frame in the next picture, the others stay.
    auto* dynamicsKnob = skin->findComponent<ImgKnob> ("DynamicsKnob");
    ASSERT_NE (dynamicsKnob, nullptr);
    const auto before = dynamicsKnob->getFrame();
    auto& host = *plugin.processor->getParameters()[plugin.slotOf ("Dynamics")];
    // Jumps to the far side of the range, so the value moves by at least 0.4 wherever it started:
    // from 0.5 to 0.9, or from just above 0.5 to 0.1. On 101 frames that cannot land on the same
    // picture.
    host.setValueNotifyingHost (plugin.parameter ("Dynamics")->getNormalisedValue() > 0.5f ? 0.1f : 0.9f);
    // The frame is read after the loop has run, once the host's change has reached the knob.
    runMessageLoop();

    const auto after = dynamicsKnob->getFrame();
    EXPECT_NE (after, before);
    const auto changed = snapshot();
    saveSnapshot (changed, "skin-" + label() + "-1180-dynamics-moved.png");
    // The old frame must now clearly fail to match, which also shows that the comparison can tell
    // two frames apart.
    EXPECT_GT (mismatchedPixels (changed, *root, *dynamicsKnob, before), 100);
    EXPECT_EQ (mismatchedPixels (changed, *root, *dynamicsKnob, after), 0);
    for (auto* knob : knobs)
    {
        if (knob != dynamicsKnob)
        {
            EXPECT_EQ (mismatchedPixels (changed, *root, *knob, knob->getFrame()), 0) << knob->getName();
        }
    }
}

TEST_P (ProductSkin, ReadoutsShowTheValuesTextsInsideTheirFields)
{
    const auto readouts = allOf<TextDisplay> (*root);
    ASSERT_GE (readouts.size(), 15u);

    for (auto* readout : readouts)
    {
        // A readout without a parameter is passed over, since there is no value text to compare it
        // with.
        if (auto* p = readout->getParameter (0))
        {
            EXPECT_EQ (readout->getText(), p->getDisplayText()) << readout->getName();
            // The text fits its field: its width in the drawing font is inside the box.
            const auto font = readout->getDrawingFont();
            EXPECT_LE (font.getStringWidthFloat (readout->getText()), (float)readout->getWidth())
                << readout->getName() << ": " << readout->getText();
            EXPECT_LE (font.getHeight(), (float)readout->getHeight()) << readout->getName();
        }
    }

    auto* value = skin->findComponent<TextDisplay> ("DynamicsValue");
    ASSERT_NE (value, nullptr);
    plugin.parameter ("Dynamics")->setNormalisedValue (0.5f, true);
    runMessageLoop();
    EXPECT_EQ (value->getText(), plugin.parameter ("Dynamics")->getDisplayText());

    // The field's text is drawn in the middle of the field: the pixels nearer the text colour
    // than the field's own (antialiased edges included) are centred on it.
    const auto image = snapshot();
    const auto field = root->getLocalArea (value, value->getLocalBounds());
    const auto ink = value->findColour (SkinColourIds::textColourId);
    // Two pixels in from the left edge at half height: the field's own colour, as long as the text
    // does not reach that far.
    const auto paper = image.getPixelAt (field.getX() + 2, field.getCentreY());
    // Sum of the differences in red, green and blue, from 0 for equal colours to 765 between black
    // and white. Alpha is left out.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
               std::abs (a.getBlue() - b.getBlue());
    };
    // The field's rounded corners, outside its box, are left out.
    const auto inCorner = [&field] (int x, int y)
    {
        return (x < field.getX() + 4 || x >= field.getRight() - 4) &&
               (y < field.getY() + 4 || y >= field.getBottom() - 4);
    };
    // Collects one-pixel rectangles just for their common bounds, so merging neighbours would be
    // wasted work.
    juce::RectangleList<int> inked;
    for (int y = field.getY(); y < field.getBottom(); ++y)
        for (int x = field.getX(); x < field.getRight(); ++x)
            if (!inCorner (x, y) &&
                distance (image.getPixelAt (x, y), ink) < distance (image.getPixelAt (x, y), paper))
                inked.addWithoutMerging ({x, y, 1, 1});
    const auto text = inked.getBounds();
    // Empty bounds have no meaningful centre, so the checks below need at least one inked pixel.
    ASSERT_FALSE (text.isEmpty()) << "no text drawn";
    EXPECT_NEAR (text.getCentreX(), field.getCentreX(), 2);
    EXPECT_NEAR (text.getCentreY(), field.getCentreY(), 2);
    // Keeps the text clear of the edge by two pixels at the sides and one at the top and bottom.
    EXPECT_TRUE (field.reduced (2, 1).contains (text)) << text.toString() << " in " << field.toString();
}

TEST_P (ProductSkin, ButtonsAreBoundAndSized)
{
    for (const auto* name : {"PresetPrevious", "PresetNext", "PresetSave", "Limiter"})
    {
        auto* button = skin->findComponent<ImgButton> (name);
        ASSERT_NE (button, nullptr) << name;
        EXPECT_NE (button->getParameter (0), nullptr) << name;
        EXPECT_EQ (button->getIcon(), nullptr) << name;
        // The button is as wide as one frame of its strip, so the artwork is not stretched
        // sideways.
        EXPECT_EQ (button->getWidth(), button->getStrip().getFrameWidth()) << name;
    }

    // The loop above has already stopped the test if this button or PresetNext were missing, so
    // neither is checked for null again.
    auto* limiter = skin->findComponent<ImgButton> ("Limiter");
    EXPECT_FALSE (limiter->isMomentary());
    EXPECT_TRUE (skin->findComponent<ImgButton> ("PresetNext")->isMomentary());
}

TEST_P (ProductSkin, TheRoutingPickerOpensOverTheSkin)
{
    // The editor has exactly the skin's size, so the picker has to find its place within the skin.
    // Adding root by reference leaves it owned by the fixture.
    dialogtest::TestEditor editor (root->getWidth(), root->getHeight());
    editor.addAndMakeVisible (*root);
    // Without a look and feel of its own, root takes over that of its new parent, the editor.
    root->setLookAndFeel (nullptr);
    editor.attachPeer();
    dialogtest::Input input (editor);
    runMessageLoop();

    auto* routing = skin->findComponent<EnumDisplay> ("SignalRouting");
    ASSERT_NE (routing, nullptr);
    // Starts from 6, so that picking tile 3 later is a real change. The events of this step are
    // cleared below, which leaves just the picker's own gesture to compare.
    plugin.parameter ("Signal Routing")->setIntValue (6, true);
    runMessageLoop();
    plugin.host.events.clear();

    input.click (*routing);
    auto* picker = routing->getPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getNumTiles(), 9);
    EXPECT_EQ (picker->getSelectedBounds(), picker->getTile (6)->getBounds());
    EXPECT_TRUE (editor.getLocalBounds().contains (picker->getBounds()));

    auto* tile = picker->getTile (3);
    // Hovering a tile is what makes the picker show its label, whose box is checked next.
    input.moveOnto (*tile, tile->getLocalBounds().getCentre());
    saveSnapshot (dialogtest::snapshotOf (editor), "skin-" + label() + "-1180-routing-picker.png");
    EXPECT_FALSE (picker->getLabelBox().isEmpty());

    // Each tile shows its routing's frame of the display's strip.
    const auto image = dialogtest::snapshotOf (editor);
    // The label's box is relative to the picker, so the picker's position is added to get editor
    // coordinates, with 6 pixels of slack above and below. From here on the name hides the
    // fixture's label().
    const auto label =
        picker->getLabelBox().getSmallestIntegerContainer().expanded (0, 6) + picker->getPosition();
    int compared = 0;
    for (int i = 0; i < 9; ++i)
    {
        auto* t = picker->getTile (i);
        const auto frame = routing->getStrip().getFrameImage (i);
        // A frame is drawn one pixel inside its tile. The sample lies in the middle of the frame's
        // width, three pixels down.
        const auto at = editor.getLocalPoint (t, juce::Point<int> (1, 1));
        const juce::Point<int> sample (frame.getWidth() / 2, 3);
        // Away from the hovered tile's light and its label.
        if (i == 3 || label.contains (at + sample))
            continue;
        EXPECT_EQ (image.getPixelAt (at.x + sample.x, at.y + sample.y), frame.getPixelAt (sample.x, sample.y))
            << i;
        ++compared;
    }
    // Of nine tiles, the hovered one and one under the label are left out. The count also keeps
    // the loop from passing without comparing anything.
    EXPECT_EQ (compared, 7);

    input.click (*tile);
    runMessageLoop();
    EXPECT_EQ (routing->getPicker(), nullptr);
    EXPECT_EQ (plugin.parameter ("Signal Routing")->getIntValue(), 3);
    // One click must reach the host as a single write inside one gesture. shape() cuts the number
    // off, so "value 5 0.375" would read "value 5".
    EXPECT_EQ (plugin.host.shape(),
               std::vector<std::string> ({"begin " + std::to_string (plugin.slotOf ("Signal Routing")),
                                          "value " + std::to_string (plugin.slotOf ("Signal Routing")),
                                          "end " + std::to_string (plugin.slotOf ("Signal Routing"))}));
    editor.removeChildComponent (root.get());
}

// GoogleTest allows letters, digits and underscores in these names, so the "." theme needs a name
// of its own.
INSTANTIATE_TEST_SUITE_P (Themes, ProductSkin, ::testing::Values (".", "Dark"),
                          [] (const ::testing::TestParamInfo<const char*>& which) {
                              return juce::String (which.param) == "." ? std::string ("Light")
                                                                       : std::string (which.param);
                          });

namespace
{
struct SkinCase
{
    const char* theme;
    const char* size;
};

// GoogleTest finds this through SkinCase's namespace and uses it to print the parameter when a
// test fails, so it has to stay beside the struct.
void PrintTo (const SkinCase& c, std::ostream* out)
{
    *out << c.theme << " " << c.size;
}

// Gives names such as Light_1180, joined by an underscore because a dash is not allowed in a test
// name.
std::string nameOf (const SkinCase& c)
{
    return (juce::String (c.theme) == "." ? std::string ("Light") : std::string (c.theme)) + "_" + c.size;
}

// Sets up a skin in the same steps as ProductSkin, but takes the size from the test case too.
class ProductSkins : public ::testing::TestWithParam<SkinCase>
{
protected:
    void SetUp() override
    {
        const auto file = builtSkin (GetParam().theme, GetParam().size);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        skin = std::make_unique<PackageSkin> (file, &plugin.manager(), getFactoryPackageKey());
        root = WidgetFactory::createRootComponent (*skin, {});
        ASSERT_NE (root, nullptr) << skin->getErrorText();
        root->setLookAndFeel (&lookAndFeel);
        runMessageLoop();
        plugin.host.events.clear();
    }

    void TearDown() override
    {
        if (root != nullptr)
            root->setLookAndFeel (nullptr);
    }

    juce::String label() const
    {
        // The dash is a juce::String because two plain char pointers cannot be joined with +.
        // Gives "Light-1180", for example.
        return (juce::String (GetParam().theme) == "." ? "Light" : GetParam().theme) + juce::String ("-") +
               GetParam().size;
    }

    PluginHost plugin;
    DefaultLookAndFeel lookAndFeel;
    std::unique_ptr<PackageSkin> skin;
    std::unique_ptr<juce::Component> root;
};
} // namespace

TEST_P (ProductSkins, EveryWidgetIsBuiltAndDrawn)
{
    // Every element of the document became its widget: none is left out as unbuilt.
    const auto tree = skin->getGuiTree ({});
    int elements = 0;
    std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& node)
    {
        // Fonts carry a name but are not widgets, so they are not looked up. Nodes without a name
        // are not counted, but the walk still goes into their children.
        if (node.hasProperty ("name") && node.getType() != juce::Identifier ("font"))
        {
            ++elements;
            EXPECT_NE (skin->findRegistered (node.getProperty ("name").toString()), nullptr)
                << node.getType().toString() << " " << node.getProperty ("name").toString();
        }
        for (const auto& child : node)
            walk (child);
    };
    walk (tree);
    // Guards against an empty or cut-off tree, for which the walk would find nothing to fail on.
    EXPECT_GT (elements, 40);

    // No placeholder anywhere: every widget has its artwork.
    for (auto* widget : allOf<WidgetIcon> (*root))
        EXPECT_EQ (widget->getIcon(), nullptr) << dynamic_cast<juce::Component*> (widget)->getName();

    const auto image = root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f);
    saveSnapshot (image, "product-" + label() + ".png");

    // The switches and the routing display show their values' frames, pixel for pixel.
    const auto switches = allOf<ImgSwitch> (*root);
    EXPECT_EQ (switches.size(), 4u);
    for (auto* s : switches)
    {
        ASSERT_NE (s->getParameter (0), nullptr) << s->getName();
        // A switch uses the parameter's integer value directly as its frame index.
        EXPECT_EQ (s->getFrame(), s->getParameter (0)->getIntValue()) << s->getName();
        EXPECT_EQ (mismatchedPixels (image, *root, *s, s->getStrip(), s->getFrame()), 0) << s->getName();
    }
    auto* routing = skin->findComponent<EnumDisplay> ("SignalRouting");
    ASSERT_NE (routing, nullptr);
    EXPECT_EQ (routing->getNumFrames(), 9);
    EXPECT_EQ (routing->getFrame(), plugin.parameter ("Signal Routing")->getIntValue());
    EXPECT_EQ (mismatchedPixels (image, *root, *routing, routing->getStrip(), routing->getFrame()), 0);

    // The animations (meters, LEDs, the settings button) draw their first frames until driven.
    for (auto* anim : allOf<ImgAnim> (*root))
    {
        // Checked first, because a strip without pixels would count no mismatches below and look
        // like a match.
        EXPECT_TRUE (anim->getStrip().hasImage()) << anim->getName();
        EXPECT_EQ (mismatchedPixels (image, *root, *anim, anim->getStrip(), anim->getFrame()), 0)
            << anim->getName();
    }

    // The preset's name in its field.
    auto* name = skin->findComponent<PresetNameDisplay> ("PresetName");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getParameter (0), plugin.parameter ("Preset Name"));
    EXPECT_EQ (name->getText(), plugin.parameter ("Preset Name")->getDisplayText());

    // A switch the host moves shows the new frame in the next picture.
    auto* function = skin->findComponent<ImgSwitch> ("DistortionFunction");
    ASSERT_NE (function, nullptr);
    // 1.0 is the top of the host's normalised range, so the switch has to reach frame 5, counted
    // from 0.
    plugin.processor->getParameters()[plugin.slotOf ("Distortion Function")]->setValueNotifyingHost (1.0f);
    runMessageLoop();
    EXPECT_EQ (function->getFrame(), 5);
    const auto moved = root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f);
    EXPECT_EQ (mismatchedPixels (moved, *root, *function, function->getStrip(), 5), 0);
}

// Both themes at both sizes; 2360 is twice 1180, so the pixel checks also run against the larger
// artwork.
INSTANTIATE_TEST_SUITE_P (ThemesAndSizes, ProductSkins,
                          ::testing::Values (SkinCase{".", "1180"}, SkinCase{"Dark", "1180"},
                                             SkinCase{".", "2360"}, SkinCase{"Dark", "2360"}),
                          [] (const ::testing::TestParamInfo<SkinCase>& which)
                          { return nameOf (which.param); });
