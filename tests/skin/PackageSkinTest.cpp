/*
 * Checks how a skin reads its files from a signed package and what it answers when the package or
 * an entry is unusable. The fixture supplies a set of entries, Packages turns them into a package
 * and opens it, and the tests ask the resulting skin for text, images, fonts and the root
 * component. Unusable packages and entries show up as empty text, invalid images or the default
 * font. Some tests alter, delete or create the file around the opening, which shows that its
 * outcome, good or bad, is settled once.
 */
#include "editor/WidgetFactory.h"
#include "widgets/containers/Panel.h"

#include "SkinTestSupport.h"
#include "support/SpecialFiles.h"
#include "support/TimeLimit.h"

using namespace SkinTest;

namespace
{
// Gives an empty block when the font file cannot be read, so the font tests check for that before
// they use the data.
juce::MemoryBlock fontData()
{
    juce::MemoryBlock data;
    juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").loadFileAsData (data);
    return data;
}

class PackageSkinTest : public ::testing::Test
{
protected:
    Entries entries()
    {
        // The panel names a background and no size, so the root must take its 64 by 40 from
        // Back.png. Broken.png holds 13 bytes of text under an image name, which makes decoding
        // fail for an entry that does exist.
        return {text ("Main.kelvragui", document ("<Panel name=\"Root\" background=\"Back.png\"/>")),
                image ("Back.png", filled (64, 40, juce::Colours::orange)),
                {"Broken.png", juce::MemoryBlock ("not a picture", 13)},
                {"Sans.ttf", fontData()},
                text ("Notes.txt", "plain text")};
    }

    Packages packages;
};
} // namespace

TEST_F (PackageSkinTest, EntriesAreFoundByExactNameAndListedIgnoringCase)
{
    auto skin = packages.skin ("Skin", entries());
    ASSERT_TRUE (skin->isPackageValid());

    EXPECT_TRUE (skin->hasFile ("Back.png"));
    EXPECT_TRUE (skin->hasFile ("BACK.PNG"));
    EXPECT_FALSE (skin->hasFile ("__desc__"));
    EXPECT_FALSE (skin->hasFile ("Front.png"));

    EXPECT_TRUE (skin->getImage ("Back.png").isValid());
    // hasFile ignores case but reading does not, so a true answer from hasFile does not promise
    // that getImage or readText finds the entry under that spelling.
    EXPECT_FALSE (skin->getImage ("back.png").isValid());

    EXPECT_EQ (skin->readText ("Notes.txt"), "plain text");
    EXPECT_TRUE (skin->readText ("notes.txt").isEmpty());
    EXPECT_TRUE (skin->readText ("Absent.txt").isEmpty());

    juce::MemoryBlock data ("x", 1);
    skin->readData ("Notes.txt", data);
    // readData appends: the byte already there plus the 10 of the entry make 11. The name in the
    // wrong case below adds nothing and leaves the block as it was.
    EXPECT_EQ (data.toString(), "xplain text");
    skin->readData ("NOTES.TXT", data);
    EXPECT_EQ (data.getSize(), 11u);

    auto root = WidgetFactory::createRootComponent (*skin, {});
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getBounds(), juce::Rectangle<int> (0, 0, 64, 40));
}

TEST_F (PackageSkinTest, UnsignedOrAlteredPackagesHaveNoEntries)
{
    // Signed with a key the skin does not trust.
    auto foreign = packages.open (packages.make ("Foreign", entries(), otherPrivateKey));

    // Signed, then one byte of the signed content changed.
    auto file = packages.make ("Altered", entries());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The stream refers to bytes without copying them, so outer is used only before the byte is
    // changed below.
    juce::MemoryInputStream in (bytes, false);
    juce::ZipFile outer (in);
    ASSERT_GE (outer.getIndexOfFileName ("content"), 0);
    const auto* content = outer.getEntry (outer.getIndexOfFileName ("content"));
    ASSERT_NE (content, nullptr);
    // XOR with a non-zero value changes the byte whatever it was.
    bytes[(size_t)(bytes.getSize() / 2)] ^= 0x5a;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    auto altered = packages.open (file);

    auto missing = packages.open (packages.temp.folder.getChildFile ("Nothing.kelvraskin"));

    // The three failures look alike from outside. The error text stays empty even after a root was
    // asked for, so an empty error text does not mean that the package is good.
    for (auto* skin : {foreign.get(), altered.get(), missing.get()})
    {
        EXPECT_FALSE (skin->isPackageValid());
        EXPECT_FALSE (skin->hasFile ("Back.png"));
        EXPECT_FALSE (skin->getImage ("Back.png").isValid());
        EXPECT_TRUE (skin->readText ("Notes.txt").isEmpty());
        EXPECT_FALSE (skin->getGuiTree ({}).isValid());
        EXPECT_EQ (WidgetFactory::createRootComponent (*skin, {}), nullptr);
        EXPECT_TRUE (skin->getErrorText().isEmpty());
    }
}

TEST_F (PackageSkinTest, PackageIsOpenedOnceAndKept)
{
    auto file = packages.make ("Once", entries());
    auto skin = packages.open (file);
    // By this call at the latest the package is open, which has to happen before the file is
    // deleted.
    ASSERT_TRUE (skin->hasFile ("Notes.txt"));

    // Gone from disk: the skin keeps reading the package it opened.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (skin->readText ("Notes.txt"), "plain text");

    // A package that failed to open is not opened again either.
    auto late = packages.open (packages.temp.folder.getChildFile ("Late.kelvraskin"));
    // This failed lookup settles the answer, so the package made on the next line comes too late
    // for this skin object.
    EXPECT_FALSE (late->hasFile ("Notes.txt"));
    packages.make ("Late", entries());
    EXPECT_FALSE (late->hasFile ("Notes.txt"));
}

TEST_F (PackageSkinTest, ImagesAreDecodedOnceAndOutliveTheSkin)
{
    auto skin = packages.skin ("Images", entries());

    auto first = skin->getImage ("Back.png");
    auto second = skin->getImage ("Back.png");
    ASSERT_TRUE (first.isValid());
    // Equal pointers mean that both images share one block of pixels, so the second call did not
    // decode the entry again.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());

    EXPECT_FALSE (skin->getImage ("Broken.png").isValid());
    // Asked twice so that the answer after an earlier failure is checked as well as the first one.
    EXPECT_FALSE (skin->getImage ("Broken.png").isValid());

    // juce::Image counts the references to its pixels, so the copies held here keep them after the
    // skin is gone.
    skin.reset();
    EXPECT_EQ (first.getPixelAt (10, 10), juce::Colours::orange);
}

TEST_F (PackageSkinTest, FontsComeFromEntriesOnceOrAreTheDefault)
{
    ASSERT_FALSE (fontData().isEmpty()) << "DejaVu Sans is part of the build's setup";
    auto skin = packages.skin ("Fonts", entries());

    const auto first = skin->getFont ("Sans.ttf");
    const auto second = skin->getFont ("Sans.ttf");
    ASSERT_NE (first.getTypefacePtr(), nullptr);
    EXPECT_EQ (first.getTypefacePtr(), second.getTypefacePtr());
    EXPECT_EQ (first.getTypefaceName(), "DejaVu Sans");

    const juce::Font standard;
    // Font names are matched exactly too: SANS.TTF is not taken for Sans.ttf. The name check shows
    // that the default is used, the pointer check that the entry's typeface is not.
    for (const char* name : {"Missing.ttf", "SANS.TTF", ""})
    {
        const auto font = skin->getFont (name);
        EXPECT_EQ (font.getTypefaceName(), standard.getTypefaceName()) << name;
        EXPECT_NE (font.getTypefacePtr(), first.getTypefacePtr()) << name;
    }

    // Text measured in the entry's typeface.
    juce::Font sized (first);
    sized.setHeight (20.0f);
    EXPECT_GT (sized.getStringWidthFloat ("Skorvath"), 0.0f);
}

TEST_F (PackageSkinTest, DamagedFontEntriesGiveTheDefaultFont)
{
    const auto font = fontData();
    // With an empty block the loop below would write outside its memory, so the test stops here if
    // the font could not be read.
    ASSERT_FALSE (font.isEmpty());
    juce::MemoryBlock damagedTables (font);
    // The first 12 bytes, the fixed header of a TrueType file, stay intact, and every fifth byte
    // from there is changed: 12, 17 and on to 397. The file still starts like a font while its
    // table list is wrong.
    for (size_t i = 12; i < 400; i += 5)
        damagedTables[i] ^= 0x3c;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"Empty.ttf", {}},
        {"Text.ttf", juce::MemoryBlock ("not a font at all", 17)},
        {"Picture.ttf", png (filled (8, 8, juce::Colours::red))},
        {"Header.ttf", juce::MemoryBlock (font.getData(), 12)},
        {"Cut.ttf", juce::MemoryBlock (font.getData(), 4096)},
        {"Tables.ttf", damagedTables},
    };

    auto all = entries();
    for (const auto& c : cases)
        all.push_back ({c.first, c.second});
    auto skin = packages.skin ("DamagedFonts", all);
    // An entry of zero bytes still counts as present, so the default font below comes from the bad
    // content and not from a missing name.
    ASSERT_TRUE (skin->hasFile ("Empty.ttf"));

    const juce::Font standard;
    for (const auto& c : cases)
    {
        // The second round asks for an entry that has already failed once, so both the first
        // failure and the answer after it are covered.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            auto f = skin->getFont (c.first);
            EXPECT_EQ (f.getTypefaceName(), standard.getTypefaceName()) << c.first;

            // Text in it is measured and drawn as in the default font.
            f.setHeight (16.0f);
            EXPECT_GT (f.getStringWidthFloat ("Skorvath"), 0.0f) << c.first;
            juce::Image picture (juce::Image::ARGB, 80, 20, true);
            juce::Graphics g (picture);
            g.setFont (f);
            // No pixels are checked here: the drawing only has to finish.
            g.drawText ("Skorvath", picture.getBounds(), juce::Justification::centred);
        }
    }

    // The good font of the same package still loads.
    EXPECT_EQ (skin->getFont ("Sans.ttf").getTypefaceName(), "DejaVu Sans");
}

// A skin file that is a pipe or a device would block the editor's first showing, or be read
// for ever: it is refused before it is opened as a file.
TEST_F (PackageSkinTest, PipesAndDevicesInPlaceOfASkinAreRefusedAtOnce)
{
    for (const auto kind : specialfiles::allKinds)
    {
        SCOPED_TRACE (specialfiles::describe (kind));
        // A new name for each kind avoids a clash with what an earlier round made.
        const auto file = packages.temp.folder.getNonexistentChildFile ("Skin", ".kelvraskin", false);
        ASSERT_TRUE (specialfiles::make (kind, file));

        // The limit lasts to the end of the loop body, so it covers the opening and both queries,
        // whichever of them touches the file first.
        ScopedTimeLimit limit (std::string ("opening a skin that is ") + specialfiles::describe (kind));
        auto skin = packages.open (file);
        EXPECT_FALSE (skin->isPackageValid());
        EXPECT_FALSE (skin->getGuiTree ({}).isValid());
    }
}
