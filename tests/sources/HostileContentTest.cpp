// Hostile presets in the user's folder and hostile factory packages through a real plug-in
// instance: each ends in a clear refusal or a safe reading, never a crash, a hang, an
// over-read or an allocation the data does not hold.

#include "content/FilterDesign.h"
#include "content/PackageContent.h"
#include "content/PackageTestKeys.h"
#include "plugin/PluginFixtures.h"
#include "support/TestData.h"
#include "support/TimeLimit.h"
#include "tools/PackageWriter.h"

using namespace plugintest;

namespace
{
class KeyedSkorvath : public TestSkorvath
{
public:
    using TestSkorvath::TestSkorvath;
    juce::String getFactoryPackagePublicKey() const override { return testPublicKey; }
};

class HostileContent : public ::testing::Test
{
protected:
    juce::File userFolder() const
    {
        return tree.folder.getChildFile ("user/Kelvra Group/Skorvath 2/UserStore/Presets");
    }

    juce::File factoryPackage() const
    {
        return tree.folder.getChildFile ("shared/Kelvra Group/Skorvath 2/Presets/Presets.kelvrapkg");
    }

    // Starts an instance (which lists every source) within the time limit.
    void start (const std::string& what)
    {
        ScopedTimeLimit limit ("an instance with " + what);
        KeyedSkorvath* created = nullptr;
        processor = makeProcessor<KeyedSkorvath> (created, tree.folder);
        plugin = created;
    }

    // Signs a reproducer's inner archive with the test key into the factory package.
    void installSignedContent (const juce::String& innerArchive)
    {
        const auto content = hostileBytes (innerArchive);
        ASSERT_GT (content.getSize(), 0u) << innerArchive;
        const auto hash = PackageWriter::sign (content, juce::RSAKey (testPrivateKey));
        factoryPackage().getParentDirectory().createDirectory();
        ASSERT_TRUE (PackageWriter::writePackage (factoryPackage(), &hash, &content).wasOk());
    }

    PackageContent& factory() const
    {
        auto* source = dynamic_cast<PackageContent*> (plugin->getFactoryContentSource (0));
        EXPECT_NE (source, nullptr);
        return *source;
    }

    juce::String dynamics() const { return plugin->parameterManager->getParameterText (0); }

    TempFolder tree;
    std::unique_ptr<PluginAudioProcessor> processor;
    BasePlugin* plugin = nullptr;
};
} // namespace

TEST_F (HostileContent, HostilePresetsInTheUserFolderAreListedAndRefused)
{
    userFolder().createDirectory();

    for (const auto* name : {"preset-entity-recursion.skprs2", "preset-pi-then-text-hang.skprs2",
                             "preset-unterminated-hex-ref.skprs2"})
        ASSERT_TRUE (hostileInput (name).copyFileTo (userFolder().getChildFile (name)));

    ASSERT_TRUE (userFolder().getChildFile ("Good.skprs2").replaceWithText (R"(<Preset author="Kelvra">
  <Parameters><param name="Dynamics" value="0.25"/></Parameters></Preset>)"));

    start ("hostile presets in the user folder");
    auto* user = plugin->getUserContentSource (0);
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->getItemNames(),
               juce::StringArray ({"Good", "preset-entity-recursion", "preset-pi-then-text-hang",
                                   "preset-unterminated-hex-ref"}));
    EXPECT_EQ (user->findItem ("Good")->author, "Kelvra");

    ASSERT_TRUE (user->loadItem ("Good"));
    ASSERT_EQ (dynamics(), "0.25");

    struct Case
    {
        const char* item;
        bool loads;
    };

    // An instruction followed by text is a well-formed preset, though without values.
    for (const auto& c : std::vector<Case>{{"preset-entity-recursion", false},
                                           {"preset-unterminated-hex-ref", false},
                                           {"preset-pi-then-text-hang", true}})
    {
        SCOPED_TRACE (c.item);
        ScopedTimeLimit limit (std::string ("loading ") + c.item);
        EXPECT_EQ (user->loadItem (c.item), c.loads);
        EXPECT_EQ (dynamics(), "0.25");
    }
}

TEST_F (HostileContent, AnUnsignedPackageWithABrokenHashIsRefused)
{
    factoryPackage().getParentDirectory().createDirectory();
    ASSERT_TRUE (hostileInput ("package-hash-invalid-utf8.kelvrapkg").copyFileTo (factoryPackage()));

    start ("a package whose hash is no text");
    EXPECT_FALSE (factory().getPackage().isValid());
    EXPECT_TRUE (factory().getItemNames().isEmpty());
}

TEST_F (HostileContent, SignedPackagesWithHostileEntriesAreReadSafely)
{
    struct Case
    {
        const char* archive;
        bool valid;
        const char* items;
    };

    const std::vector<Case> cases{
        // The descriptor is no text: the package is read without it.
        {"package-inner-descriptor-invalid-utf8.zip", true, "a"},
        // A name that is no text: no string is made of any name, the package is refused.
        {"package-inner-invalid-utf8-entry-name.zip", false, ""},
        {"package-inner-empty-entry.zip", true, "a"},
        {"package-inner-filter-entry-claims-2.7GB.zip", true, "a"},
        // Only root entries whose names can be files again are items.
        {"package-inner-traversal-names.zip", true, "ok"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.archive);
        installSignedContent (c.archive);
        start (c.archive);

        EXPECT_EQ (factory().getPackage().isValid(), c.valid);
        EXPECT_EQ (factory().getItemNames().joinIntoString ("|"), juce::String (c.items));
        EXPECT_TRUE (factory().getPackage().getDescriptor().name.isEmpty());
    }
}

TEST_F (HostileContent, AnEmptyEntryExportsAsAnEmptyFileAndLoadsNothing)
{
    installSignedContent ("package-inner-empty-entry.zip");
    start ("an empty entry");
    plugin->parameterManager->setParameterValueFromText (0, "0.25");

    const auto target = factory().exportItem ("a", tree.folder.getChildFile ("Export"));
    ASSERT_NE (target, juce::File());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 0);

    EXPECT_FALSE (factory().loadItem ("a"));
    EXPECT_EQ (dynamics(), "0.25");
}

TEST_F (HostileContent, AnEntrysSizeFieldNeverDecidesWhatIsRead)
{
    installSignedContent ("package-inner-filter-entry-claims-2.7GB.zip");
    start ("an entry claiming 2.7 GB");

    // The entry is read whole, bounded by the bytes really there, before any reader sees
    // it: what the size field claims is neither allocated nor handed on as the stream's
    // length. This entry holds far less than it claims, so it cannot be read at all.
    const auto& package = factory().getPackage();
    ASSERT_TRUE (package.hasEntry (".filter"));

    std::unique_ptr<juce::InputStream> stream;
    {
        ScopedTimeLimit limit ("opening the filter entry");
        stream = package.createInputStream (".filter");
    }

    if (stream != nullptr)
    {
        EXPECT_LE (stream->getTotalLength(), factoryPackage().getSize()) << "never the claimed size";
    }

    EXPECT_EQ (stream, nullptr);

    juce::MemoryBlock data;
    EXPECT_FALSE (package.readEntry (".filter", data));
    EXPECT_EQ (data.getSize(), 0u);
}

TEST_F (HostileContent, EntriesThatWouldLeaveAFolderAreNotListed)
{
    installSignedContent ("package-inner-traversal-names.zip");
    start ("entries with traversing names");
    const auto& package = factory().getPackage();

    struct Case
    {
        const char* entry;
        bool listed;
    };

    for (const auto& c : std::vector<Case>{{"../evil.skprs2", false},
                                           {"/abs.skprs2", false},
                                           {"..\\win.skprs2", false},
                                           {"dir/sub.skprs2", true},
                                           {"..skprs2", true},
                                           {"ok.skprs2", true}})
    {
        SCOPED_TRACE (c.entry);
        EXPECT_EQ (package.hasEntry (c.entry), c.listed);
        EXPECT_EQ (package.findEntries (c.entry, false, 0).size(), c.listed ? 1 : 0);
        EXPECT_EQ (package.createInputStream (c.entry) != nullptr, c.listed);
    }

    // Every item the source lists can be exported.
    for (const auto& item : factory().getItemNames())
        EXPECT_NE (factory().exportItem (item, tree.folder.getChildFile ("Export")), juce::File()) << item;
}

TEST_F (HostileContent, NamesTooLongForAFileAreNotItems)
{
    const auto entry = [] (const juce::String& name)
    {
        const juce::String text ("<Preset><Parameters/></Preset>");
        return PackageWriter::Entry{name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
    };

    // File systems allow 255 bytes for a name.
    const auto longest = juce::String::repeatedString ("x", 255 - 7);
    factoryPackage().getParentDirectory().createDirectory();
    ASSERT_TRUE (PackageWriter::pack (factoryPackage(),
                                      {entry (longest + ".skprs2"), entry (longest + "y.skprs2")},
                                      juce::RSAKey (testPrivateKey))
                     .wasOk());

    start ("entries with long names");
    EXPECT_EQ (factory().getItemNames().joinIntoString ("|"), longest);
    EXPECT_NE (factory().exportItem (longest, tree.folder.getChildFile ("Export")), juce::File());
}
