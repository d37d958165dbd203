/*
 * Tests the finished skin packages, two themes in three sizes each, by opening the files and
 * building their widgets. The table of packages feeds one parameterised fixture, so each test body
 * runs once per row, with packageOf turning the row into a file. One test walks the document tree
 * and holds it against the widget factory, the parameters and the images, another measures scaled
 * images against the smallest size, and the last compares the skin's decoding with JUCE's. The
 * packages must exist before the tests run, as nothing here creates them.
 */
#include "content/Package.h"
#include "editor/WidgetFactory.h"
#include "widgets/base/ImageStrip.h"
#include "widgets/containers/Panel.h"

#include "SkinTestSupport.h"

#include <cstring>

using namespace SkinTest;

namespace
{
struct ShippedSkin
{
    const char* theme; // folder below Skins, "." for the light skins
    // Serves twice: as the base name of the package file and as the width in pixels the root panel
    // must have.
    const char* size;
    float scale;
};

// Width and scale belong together: 1180 * 1.25 = 1475 and 1180 * 2 = 2360. The 1180 row of a theme
// is the reference its larger sizes are measured against, so each theme needs one.
const ShippedSkin shippedSkins[] = {
    {".", "1180", 1.0f},    {".", "1475", 1.25f},    {".", "2360", 2.0f},
    {"Dark", "1180", 1.0f}, {"Dark", "1475", 1.25f}, {"Dark", "2360", 2.0f},
};

// The environment variable wins when it is set. Otherwise the executable must lie one folder below
// the one that holds Skins: from out/tests/run the two parent steps lead to out, giving out/Skins.
juce::File skinsFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    return (base.isNotEmpty() ? juce::File (base)
                              : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    .getParentDirectory()
                                    .getParentDirectory())
        .getChildFile ("Skins");
}

juce::File packageOf (const ShippedSkin& s)
{
    // Wrapping the theme in a juce::String compares the text; two plain char pointers would
    // compare addresses.
    const auto folder = juce::String (s.theme) == "." ? skinsFolder() : skinsFolder().getChildFile (s.theme);
    return folder.getChildFile (juce::String (s.size) + PackageSkin::packageExtension);
}

// Gives "Light-1180" or "Dark-1475", used for the snapshot's file name and, with the dash
// replaced, for the test's name.
juce::String label (const ShippedSkin& s)
{
    return (juce::String (s.theme) == "." ? juce::String ("Light") : juce::String (s.theme)) + "-" + s.size;
}

/** Calls visit for every widget element with its parent panel's size. */
void forEachWidget (const juce::ValueTree& panel,
                    const std::function<void (const juce::ValueTree&, juce::Rectangle<int> parent)>& visit)
{
    // Children are placed relative to their panel, so the area starts at 0, 0 and leaves out the
    // panel's own x and y.
    const juce::Rectangle<int> area (0, 0, panel.getProperty ("w"), panel.getProperty ("h"));
    // A panel without a "controls" child yields an invalid tree here, which has no children, so
    // the loop does nothing.
    for (const auto& child : panel.getChildWithName ("controls"))
    {
        // A nested panel is visited before its contents. The panel first passed in is not visited,
        // and an Include is visited without following its source.
        visit (child, area);
        if (child.hasType ("Panel"))
            forEachWidget (child, visit);
    }
}

class ShippedSkins : public ::testing::TestWithParam<ShippedSkin>
{
protected:
    // Built anew for each test. Skins made in a test body may point to its manager, because the
    // fixture outlives the body's local variables.
    Parameters parameters;
};
} // namespace

TEST_P (ShippedSkins, VerifyBuildTheirRootAndUseOnlyKnownElements)
{
    const auto& s = GetParam();
    const auto file = packageOf (s);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    // Signed with the build's key: the plug-in's own reader accepts it.
    EXPECT_TRUE (Package (file).isValid());

    PackageSkin skin (file, &parameters.manager, getFactoryPackageKey());
    const auto document = skin.getGuiTree ({});
    ASSERT_TRUE (document.isValid());
    EXPECT_EQ (Skin::readGuiVersion (document.getProperty ("gui_ver").toString()),
               SkinElements::getGuiVersion());

    auto root = WidgetFactory::createRootComponent (skin, {});
    ASSERT_NE (dynamic_cast<Panel*> (root.get()), nullptr) << skin.getErrorText();
    EXPECT_EQ (root->getWidth(), juce::String (s.size).getIntValue());
    EXPECT_EQ (root->getHeight() % 20, 0);
    // Heights come out as 560, 700 and 1120 for the three scales, all multiples of 20 as the line
    // before demands.
    EXPECT_EQ (root->getHeight(), juce::roundToInt (560 * s.scale));

    std::map<juce::String, juce::String> named;
    // An ASSERT inside this lambda returns from the lambda only, so a widget with a bad image ends
    // its own checks and the walk goes on with the next one.
    forEachWidget (Skin::findRootPanel (document),
                   [&] (const juce::ValueTree& e, juce::Rectangle<int> parent)
                   {
                       const auto type = e.getType().toString();
                       const auto name = e.getProperty ("name").toString();
                       EXPECT_TRUE (WidgetFactory::isKnownType (type)) << type;
                       // emplace reports false when the name is already a key. Widgets without a
                       // name share the empty one, so at most one of them passes.
                       EXPECT_TRUE (named.emplace (name, type).second) << "two widgets named " << name;

                       if (e.hasProperty ("param"))
                       {
                           EXPECT_NE (
                               parameters.manager.getParameterByName (e.getProperty ("param").toString()),
                               nullptr)
                               << name << " binds " << e.getProperty ("param").toString();
                       }

                       // A widget without w and h counts as a point unless an image gives it a
                       // size below.
                       juce::Rectangle<int> bounds (e.getProperty ("x"), e.getProperty ("y"),
                                                    e.getProperty ("w", 0), e.getProperty ("h", 0));
                       if (e.hasProperty ("img"))
                       {
                           const auto entry = e.getProperty ("img").toString();
                           const auto image = skin.getImage (entry);
                           ASSERT_TRUE (image.isValid()) << entry;
                           // The count is used as a divisor, so it must be at least 1 even for an
                           // image that is no strip.
                           const auto frames = ImageStrip::getNumFramesFromFileName (entry);
                           EXPECT_EQ (image.getHeight() % frames, 0) << entry;
                           // The widget covers one frame, not the whole strip: a strip 6464 high
                           // with 101 frames makes it 64 high.
                           bounds.setSize (image.getWidth(), image.getHeight() / frames);
                       }

                       for (const auto& font : e)
                       {
                           if (font.hasType ("font"))
                           {
                               EXPECT_TRUE (skin.hasFile (font.getProperty ("name").toString())) << name;
                           }
                       }

                       EXPECT_TRUE (parent.contains (bounds))
                           << name << " at " << bounds.toString() << " outside " << parent.toString();
                   });

    const std::pair<const char*, const char*> lookedUp[] = {
        {"Settings", "ImgAnim"},         {"PresetName", "PresetNameDisplay"}, {"LeftVUMeter", "ImgAnim"},
        {"RightVUMeter", "ImgAnim"},     {"LeftClipLed", "ImgAnim"},          {"RightClipLed", "ImgAnim"},
        {"PresetPrevious", "ImgButton"}, {"PresetNext", "ImgButton"},         {"PresetSave", "ImgButton"},
    };
    // Indexing adds an empty type for a name the document lacks, so a missing widget shows up as a
    // failed comparison.
    for (const auto& l : lookedUp)
        EXPECT_EQ (named[l.first], l.second) << l.first;

    // Every parameter of the effect has its control.
    juce::StringArray bound;
    forEachWidget (Skin::findRootPanel (document),
                   [&] (const juce::ValueTree& e, juce::Rectangle<int>)
                   {
                       // A TextDisplay does not count as a control, so a parameter bound to
                       // nothing else is reported. Widgets without "param" add one empty entry,
                       // which matters to no lookup by a real name.
                       if (!e.hasType ("TextDisplay"))
                           bound.addIfNotAlreadyThere (e.getProperty ("param").toString());
                   });
    for (int id = 0; id <= 20; ++id)
        EXPECT_TRUE (bound.contains (parameters.manager.getParameterById (id)->getName()))
            << parameters.manager.getParameterById (id)->getName();

    writeSnapshot (root->createComponentSnapshot (root->getLocalBounds(), false, 1.0f),
                   "shipped-" + label (s) + ".png");
}

TEST_P (ShippedSkins, StripsAreDrawnAtEachSizesOwnResolution)
{
    const auto& s = GetParam();
    // The smallest size is the reference itself, so its run ends here and counts as passed.
    if (s.scale == 1.0f)
        return;

    PackageSkin reference (packageOf ({s.theme, "1180", 1.0f}), nullptr, getFactoryPackageKey());
    PackageSkin scaled (packageOf (s), nullptr, getFactoryPackageKey());

    int compared = 0;
    for (const auto* entry :
         {"knob_big_101.png", "knob_mid_101.png", "meter_65.png", "routing_9.png", "background.png"})
    {
        const auto big = scaled.getImage (entry);
        const auto small = reference.getImage (entry);
        ASSERT_TRUE (big.isValid() && small.isValid()) << entry;
        const auto frames = ImageStrip::getNumFramesFromFileName (entry);
        EXPECT_NEAR (big.getWidth(), small.getWidth() * s.scale, 1.0f) << entry;
        // Comparing single frames keeps the tolerance at one pixel each. A 50 pixel frame at 1.25
        // should be 62.5, so 62 and 63 both pass, while rounding over 101 frames could shift the
        // whole strip by far more.
        EXPECT_NEAR (big.getHeight() / frames, (small.getHeight() / frames) * s.scale, 1.0f) << entry;
        ++compared;
    }
    EXPECT_EQ (compared, 5);
}

TEST_P (ShippedSkins, DocumentsAndImagesReadAsJucesOwnReadersReadThem)
{
    // The build's own files are trusted here, so JUCE's readers give the reference.
    const auto file = packageOf (GetParam());
    const Package package (file, getFactoryPackageKey());
    ASSERT_TRUE (package.isValid());
    PackageSkin skin (file, &parameters.manager, getFactoryPackageKey());

    int documents = 0, images = 0;
    Package::Iterator it (package);
    while (const auto* name = it.nextName())
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (package.readEntry (*name, data)) << *name;

        if (name->endsWith (PackageSkin::guiDocumentExtension))
        {
            // This side parses the raw entry bytes with JUCE alone, while getGuiTree below goes
            // through the skin, so the two results are reached independently.
            juce::XmlDocument reference (
                juce::String::createStringFromData (data.getData(), (int)data.getSize()));
            const auto expected = reference.getDocumentElement();
            ASSERT_NE (expected, nullptr) << *name;
            const auto document = skin.getGuiTree (*name);
            ASSERT_TRUE (document.isValid()) << *name;
            EXPECT_TRUE (document.isEquivalentTo (juce::ValueTree::fromXml (*expected))) << *name;
            ++documents;
        }
        else if (name->endsWith (".png"))
        {
            // The stream reads the block in place without copying it, so data has to live until
            // decoding is done.
            juce::MemoryInputStream in (data, false);
            const auto expected = juce::PNGImageFormat().decodeImage (in);
            const auto image = skin.getImage (*name);
            ASSERT_TRUE (expected.isValid() && image.isValid()) << *name;
            // Format and bounds must match before the pixels are compared, since the loop below
            // uses one image's width and pixel stride for both.
            ASSERT_EQ (image.getFormat(), expected.getFormat()) << *name;
            ASSERT_EQ (image.getBounds(), expected.getBounds()) << *name;

            const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
            int differingLines = 0;
            // Only the bytes of real pixels are compared, as lines may end in padding that differs
            // between images. Counting the lines gives one failure per image instead of one per
            // row.
            for (int y = 0; y < a.height; ++y)
                differingLines += std::memcmp (a.getLinePointer (y), b.getLinePointer (y),
                                               (size_t)(a.width * a.pixelStride)) != 0;
            EXPECT_EQ (differingLines, 0) << *name;
            ++images;
        }
        else if (name->endsWith (".ttf"))
        {
            // A typeface named like that of a default juce::Font would mean the skin's own font
            // was not used.
            EXPECT_NE (skin.getFont (*name).getTypefaceName(), juce::Font().getTypefaceName()) << *name;
        }
    }

    // Without these counts a package with no matching entries would pass, because the loop would
    // have compared nothing.
    EXPECT_EQ (documents, 1);
    EXPECT_GE (images, 10);
}

// GoogleTest allows only letters, digits and underscores in these names, so "Dark-1475" becomes
// "Dark_1475".
INSTANTIATE_TEST_SUITE_P (AllSizesAndThemes, ShippedSkins, ::testing::ValuesIn (shippedSkins),
                          [] (const ::testing::TestParamInfo<ShippedSkin>& which)
                          { return label (which.param).replaceCharacter ('-', '_').toStdString(); });
