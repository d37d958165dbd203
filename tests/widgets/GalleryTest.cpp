/*
 * Builds one large skin page and checks it in two ways: drawn as a picture, and built away from
 * the message thread. The first test adds toolbar buttons to the tree, draws the page to an image,
 * then compares sizes, pixels and readout texts. The second builds the same page on a loader
 * thread that holds JUCE's message manager lock while the test thread keeps dispatching messages.
 * Both run the message loop between building and measuring, because containers take their places
 * and parameter values arrive through messages.
 */
#include "DisplayTestSupport.h"

#include "SkorvathBinaryData.h"

#include <atomic>
#include <thread>

#include "editor/WidgetFactory.h"
#include "widgets/containers/Include.h"
#include "widgets/containers/Panel.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/ToolbarDrawableButton.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgKnob.h"

using namespace WidgetTest;

namespace
{
// A skin page with every widget of this family, drawn on the product's look-and-feel.
const char* const galleryDocument = R"xml(<Panel name="Gallery" w="640" h="560" bkgCol="ffe4e6ea"><controls>
  <ImgKnob name="Drive" x="30" y="20" img="knob_101.png" param="Dynamics">
    <Container type="Label" label="DRIVE" txtCol="ff2a2d33"/></ImgKnob>
  <ImgKnob name="Tone" x="190" y="40" img="knob_101.png" param="Preamp">
    <Container type="Label" label="TONE;(PRE)" justification="centredTop" txtCol="ff2a2d33"/></ImgKnob>
  <ImgKnob name="Mix" x="440" y="30" img="knob_64.png" param="FX">
    <Container type="Label" label="MIX" justification="centredLeft" txtCol="ff2a2d33"/></ImgKnob>
  <ImgKnob name="NoStrip" x="30" y="130" param="Shape">
    <Container type="Label" label="NO STRIP" txtCol="ff2a2d33"/></ImgKnob>
  <ImgSlider name="NoThumb" x="140" y="130" h="60" param="Shape"/>
  <ImgButton name="NoImage" x="230" y="130" param="Limiter"/>
  <Include name="Missing" x="320" y="120" source="Nowhere"/>
  <ImgSlider name="Level" x="560" y="90" h="100" thumb="thumb.png" param="Output Volume">
    <Container type="Label" label="LEVEL" txtCol="ff2a2d33"/></ImgSlider>
  <TextDisplay name="Readout" x="30" y="250" w="120" h="22" param="Output Volume" justification="centred"
               txtCol="fff5f6f8" bkgCol="ff2b2e34"><font name="Digits.ttf" height="12"/></TextDisplay>
  <TextDisplay name="Segments" x="170" y="250" w="120" h="22" param="Filter 1 Type" justification="centredRight"
               txtCol="ffff6c00" bkgCol="ff111215" shdCol="30ff6c00" shadow="88888888"/>
  <TextDisplay name="Empty" x="310" y="250" w="120" h="22" placeholder="No preset" justification="centred"
               txtCol="ff8a9099" bkgCol="ff2b2e34"/>
  <TextDisplay name="Tahoma" x="450" y="250" w="160" h="22" param="Signal Routing" txtCol="ff2a2d33">
    <Container type="Label" label="ROUTING" justification="centredTop" offset="-2" txtCol="ff2a2d33"/></TextDisplay>
  <CheckBox name="Off" x="30" y="300" w="150" h="20" text="Oversampling"/>
  <CheckBox name="On" x="30" y="330" w="150" h="20" text="Limiter"/>
  <CheckBox name="Disabled" x="30" y="360" w="150" h="20" text="Disabled"/>
  <ImgPictureDisplay name="NoPicture" x="470" y="300" w="60" h="60"/>
  <ImgSwitch name="Selector" x="30" y="410" img="bar_5.png" style="Horizontal" param="Filter 1 Type"/>
  <ImgAnim name="Meter" x="150" y="412" img="anim_5.png" param="Output Volume"/>
  <ImgMixer name="Mixer" x="190" y="400" w="200" slider="slider_11.png" display="display_3.png"><parameters>
    <param name="Filter 1 Cutoff"/><param name="Filter 2 Cutoff"/><param name="Filter 3 Cutoff"/><param name="FX"/>
  </parameters></ImgMixer>
  <NumericDisplay name="Number" x="410" y="410" min="-24" max="24.0" txtCol="ffff6c00" bkgCol="ff111215" shdCol="30ff6c00">
    <font name="Digits.ttf" height="16"/></NumericDisplay>
  <EnumDisplay name="Routing" x="410" y="440" param="Signal Routing" shadow="" txtCol="ff2a2d33"/>
  <PresetNameDisplay name="Preset" x="30" y="500" w="260" h="28" param="Preset Name" showPrevNext="1"
                     justification="centred" bkgCol="ff2b2e34" txtCol="fff5f6f8" placeholder="No preset"/>
  <ColourEditor name="Tint" x="330" y="505"/>
</controls></Panel>)xml";
} // namespace

// Order of the locals matters here. A failing ASSERT returns at once and skips the clean-up at the
// end, and then reverse destruction takes down the buttons first, the root next, and the skin,
// look-and-feel and plugin after them.
TEST (Gallery, EveryWidgetOnTheProductsLookAndFeel)
{
    PluginHost plugin;
    DefaultLookAndFeel lookAndFeel;
    Packages packages;
    auto entries = displaySkinEntries();
    // Readout and Number name this entry in their font elements, so it has to be in the list
    // before the skin is made from it.
    entries.push_back (
        {"Digits.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSansBold_ttf,
                                          (size_t)SkorvathBinaryData::DejaVuSansBold_ttfSize)});
    entries.push_back (text ("Gallery.kelvragui", document (galleryDocument)));
    auto skin = packages.skin ("Gallery", entries, &plugin.manager());

    auto root = WidgetFactory::createRootComponent (*skin, "Gallery.kelvragui");
    ASSERT_NE (root, nullptr);
    // JUCE components without a look-and-feel of their own use their parent's, so setting it on
    // the root covers the page and the toolbar buttons added below.
    root->setLookAndFeel (&lookAndFeel);
    skin->findComponent<CheckBox> ("On")->setToggleState (true, juce::dontSendNotification);
    auto* disabled = skin->findComponent<CheckBox> ("Disabled");
    disabled->setToggleState (true, juce::dontSendNotification);
    // Ticked and disabled together, a state that neither Off nor On shows.
    disabled->setEnabled (false);

    // Toolbar buttons as the modulation matrix places them.
    const int icons[] = {13, 14, 6, 5};
    // The vector owns the buttons; addAndMakeVisible only links them to the root as children.
    std::vector<std::unique_ptr<ToolbarDrawableButton>> toolbar;
    for (int i = 0; i < 4; ++i)
    {
        toolbar.push_back (std::make_unique<ToolbarDrawableButton> ("Tool" + juce::String (i), icons[i]));
        // Left edges fall at 200, 236, 272 and 308, which leaves 4 pixels between buttons and
        // keeps them clear of the check boxes, whose right edge is at 180.
        toolbar.back()->setBounds (200 + 36 * i, 310, 32, 32);
        root->addAndMakeVisible (*toolbar.back());
    }
    // Forces the hover drawing onto one button, since no mouse is involved in this test.
    toolbar[1]->setState (juce::Button::buttonOver);
    runMessageLoop();

    // At scale 1 and taken from the root's own bounds, a pixel of the image has the same
    // coordinates as the point on the page, so the checks below can use page positions directly.
    const auto image = root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f);
    saveSnapshot (image, "gallery.png");

    // Placeholders fill their default sizes with their drawings.
    const auto inkIn = [&image] (juce::Rectangle<int> area)
    {
        // Counts dark pixels. The page background ffe4e6ea has a brightness of about 0.92, far
        // above the 0.3 limit, so bare page adds nothing to the count.
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        return ink;
    };
    for (const auto* name : {"NoStrip", "NoThumb", "NoImage", "Missing"})
    {
        // Looked up by name without a type, because these four belong to four different widget
        // classes.
        auto* c = skin->findRegistered (name);
        ASSERT_NE (c, nullptr) << name;
        // A component's bounds are relative to its direct parent, so the area is translated to the
        // root through whatever parents lie between, and only then matches the image.
        const auto area = root->getLocalArea (c, c->getLocalBounds());
        EXPECT_GT (inkIn (area), 60) << name << " at " << area.toString();
    }
    EXPECT_EQ (skin->findRegistered ("NoStrip")->getBounds().getWidth(), 60);
    EXPECT_EQ (skin->findRegistered ("Missing")->getBounds(), juce::Rectangle<int> (320, 120, 100, 100));
    // The display covers 470 to 530 across and 300 to 360 down, so this is its centre.
    EXPECT_EQ (image.getPixelAt (500, 330), juce::Colour (0xff808080)) << "the empty picture display";

    // Each readout shows its value's text.
    EXPECT_EQ (skin->findComponent<TextDisplay> ("Segments")->getText(),
               plugin.parameter ("Filter 1 Type")->getDisplayText());
    EXPECT_EQ (skin->findComponent<TextDisplay> ("Tahoma")->getText(),
               plugin.parameter ("Signal Routing")->getDisplayText());

    // Buttons leave their parent when they are destroyed, so they go while the root still exists.
    // The root then lets go of the look-and-feel while that local is alive; JUCE asserts if a
    // look-and-feel is destroyed with users left.
    toolbar.clear();
    root->setLookAndFeel (nullptr);
}

TEST (Gallery, BuiltOnTheLoadingThreadUnderTheMessageManagerLock)
{
    PluginHost plugin;
    Packages packages;
    auto entries = displaySkinEntries();
    entries.push_back (
        {"Digits.ttf", juce::MemoryBlock (SkorvathBinaryData::DejaVuSansBold_ttf,
                                          (size_t)SkorvathBinaryData::DejaVuSansBold_ttfSize)});
    entries.push_back (text ("Gallery.kelvragui", document (galleryDocument)));
    auto skin = packages.skin ("Gallery", entries, &plugin.manager());

    // As the editor's loader does it: the whole tree built while the loading thread holds the
    // lock. A constructor that waited for the message thread would never finish.
    std::atomic<bool> done{false};
    std::unique_ptr<juce::Component> root;
    std::thread loader (
        [&]
        {
            // Requested from another thread, the lock is granted once the message thread gets to
            // the request in its queue. That thread then stands still until the lambda ends and
            // the lock is released.
            const juce::MessageManagerLock lock;
            root = WidgetFactory::createRootComponent (*skin, "Gallery.kelvragui");
            done = true;
        });
    // The test thread has to pump messages here. Joining straight away would deadlock: the loader
    // would wait for a lock that this thread could not grant while it waits for the loader.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return done.load(); }));
    // After the join the loader's write to root is visible here, so the plain pointer needs no
    // guard of its own; done is atomic because it is polled while the loader runs.
    loader.join();
    ASSERT_NE (root, nullptr);

    // The tree then works on the message thread: containers place themselves, values arrive.
    runMessageLoop();
    auto* drive = skin->findComponent<ImgKnob> ("Drive");
    ASSERT_NE (drive, nullptr);
    ASSERT_NE (drive->getContainer(), nullptr);
    EXPECT_EQ (root->getLocalArea (drive, drive->getLocalBounds()).getPosition(), juce::Point<int> (30, 20));
    plugin.parameter ("Dynamics")->setNormalisedValue (1.0f, true);
    runMessageLoop();
    // Frames count from 0, so full value on the 101 frame strip is frame 100.
    EXPECT_EQ (drive->getFrame(), 100);
}
