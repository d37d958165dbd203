/*
 * Checks that a package is read only when its archive and its hash verify against a public key,
 * and that the packing code and the command-line tool write packages which do. The fixture parses
 * two key pairs once for the suite and gives each test its own temporary folder. Most tests build
 * entries, write a file into that folder and open it as a Package. packValid writes a correctly
 * signed file, while writeRaw stores whatever hash and content it is given, so either part can be
 * wrong or absent. Whatever the cause of a refusal, expectNoEntries holds the outcome that must
 * follow.
 */
#include "content/Package.h"
#include "tools/PackageWriter.h"
#include "PackageTestKeys.h"

#include <gtest/gtest.h>

#include <functional>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
using Entries = std::vector<PackageWriter::Entry>;

// The size comes from getNumBytesAsUTF8, which leaves out the terminating zero, so the entry holds
// exactly the bytes of the text. MemoryBlock copies them, so the entry does not depend on text
// afterwards.
PackageWriter::Entry entry (const juce::String& name, const juce::String& text)
{
    return {name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())};
}

juce::String textOf (juce::InputStream& in)
{
    return in.readEntireStreamAsString();
}

// Follows nextName until it returns null and copies each name, so the result does not depend on
// the iterator's pointers once the iterator is gone.
juce::StringArray iteratedNames (const Package& package)
{
    juce::StringArray names;
    Package::Iterator it (package);

    while (auto* name = it.nextName())
        names.add (*name);

    return names;
}

// ReadsTheDescriptor repeats these values one by one, and the built-in key and tool tests check
// the revision and the name again, so a change here has to be made there as well. The XML holds no
// creation time.
const char* const descriptorXml =
    "<Package product=\"Skorvath 2\" module=\"Presets\" type=\"presets\" name=\"Factory\""
    " author=\"Sound Team\" organization=\"Kelvra\" revision=\"7\">"
    "<ExtraData><Filter name=\"Default\"/></ExtraData></Package>";

class PackageTest : public ::testing::Test
{
protected:
    // The key pairs are parsed from fixed text once, since the tests only read them and can share
    // them without affecting each other.
    static void SetUpTestSuite()
    {
        keys = new PackageWriter::KeyPair{juce::RSAKey (testPublicKey), juce::RSAKey (testPrivateKey)};
        otherKeys = new PackageWriter::KeyPair{juce::RSAKey (otherPublicKey), juce::RSAKey (otherPrivateKey)};
    }

    // Both pointers go back to null after the deletes, so no dangling pair stays behind between
    // suite runs.
    static void TearDownTestSuite()
    {
        delete keys;
        delete otherKeys;
        keys = otherKeys = nullptr;
    }

    // The random part of the name keeps test processes that run at the same time out of each
    // other's folders. A failed assertion here makes GoogleTest skip the test body, so no test
    // works in a folder that was not created.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("PackageTest-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Package takes its key as text. RSAKey writes two hex numbers with a comma between them, and
    // the tests below cut that text at the comma.
    static juce::String publicKey() { return keys->publicKey.toString(); }

    // The order counts, because tests compare the listed names with this sequence. The descriptor
    // stands second rather than at an end, so leaving it out must not disturb its neighbours: five
    // entries go in and four names come out. The others cover a name that starts with a dot and
    // one with a folder in its path.
    static Entries presetEntries()
    {
        return {entry ("Warm.skprs2", "<Preset name=\"Warm\"/>"), entry ("__desc__", descriptorXml),
                entry ("Crunch.skprs2", "<Preset name=\"Crunch\"/>"), entry (".filter", "<Filter/>"),
                entry ("Images/knob.png", "not really an image")};
    }

    // Uses EXPECT because ASSERT macros need a function that returns void; a failed pack is
    // reported and the path is still returned. A test that needs two such files at once has to
    // pass different names, as the default one names the same file each time.
    juce::File packValid (const Entries& entries, const juce::String& fileName = "Valid.kelvrapkg")
    {
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (PackageWriter::pack (file, entries, keys->privateKey).wasOk());
        return file;
    }

    // A null hash or content leaves that part out of the package, which is how the "no hash" and
    // "no content" cases are made. Each call picks a file name not yet in use, so one test can
    // write several packages without replacing an earlier one.
    juce::File writeRaw (const juce::String* hash, const juce::MemoryBlock* content)
    {
        auto file = folder.getNonexistentChildFile ("Raw", ".kelvrapkg", false);
        EXPECT_TRUE (PackageWriter::writePackage (file, hash, content).wasOk());
        return file;
    }

    // Set by SetUpTestSuite and deleted by TearDownTestSuite, so both pairs are usable only while
    // the suite runs.
    static inline PackageWriter::KeyPair* keys = nullptr;
    static inline PackageWriter::KeyPair* otherKeys = nullptr;
    juce::File folder;
};

// A refused package must look empty through listing, iteration, lookup and streams alike, so that
// a caller who forgets to ask isValid still gets nothing out of it.
void expectNoEntries (const Package& package)
{
    EXPECT_FALSE (package.isValid());
    EXPECT_TRUE (package.findEntries ("*", false, 0).isEmpty());
    EXPECT_TRUE (iteratedNames (package).isEmpty());
    EXPECT_FALSE (package.hasEntry ("Warm.skprs2"));
    EXPECT_EQ (package.createInputStream ("Warm.skprs2"), nullptr);

    // The name pointer starts out at a real string on purpose: the null check below then proves
    // that nextStream resets it at the end, which a pointer that began as null could not show.
    Package::Iterator it (package);
    const juce::String* name = &package.getDescriptor().name;
    EXPECT_EQ (it.nextStream (&name), nullptr);
    EXPECT_EQ (name, nullptr);
}
} // namespace

//==============================================================================
TEST_F (PackageTest, ValidPackageListsItsEntriesWithoutTheDescriptor)
{
    Package package (packValid (presetEntries()), publicKey());

    ASSERT_TRUE (package.isValid());

    // StringArray compares in order and with case, so this also fixes that findEntries and the
    // iterator keep the order in which the entries were packed.
    const juce::StringArray expected{"Warm.skprs2", "Crunch.skprs2", ".filter", "Images/knob.png"};
    EXPECT_EQ (package.findEntries ("*", false, 0), expected);
    EXPECT_EQ (iteratedNames (package), expected);

    Package::Iterator it (package);
    juce::StringArray streamed;
    const juce::String* name = nullptr;

    // Name and text are joined into one string, so the comparison below also catches a stream that
    // is handed out under a neighbour's name.
    while (auto stream = it.nextStream (&name))
    {
        ASSERT_NE (name, nullptr);
        streamed.add (*name + "=" + textOf (*stream));
    }

    EXPECT_EQ (name, nullptr);
    EXPECT_EQ (streamed, juce::StringArray ({"Warm.skprs2=<Preset name=\"Warm\"/>",
                                             "Crunch.skprs2=<Preset name=\"Crunch\"/>", ".filter=<Filter/>",
                                             "Images/knob.png=not really an image"}));

    // The descriptor is hidden from each way of looking up an entry. The capital form is tried
    // too, because hasEntry ignores case and could otherwise reveal it.
    EXPECT_EQ (package.createInputStream ("__desc__"), nullptr);
    EXPECT_FALSE (package.hasEntry ("__desc__"));
    EXPECT_FALSE (package.hasEntry ("__DESC__"));
    EXPECT_TRUE (package.findEntries ("__*", false, 0).isEmpty());
}

TEST_F (PackageTest, ReadsTheDescriptor)
{
    // Taken before packing, this is the earliest moment the package can carry. The descriptor text
    // has no time in it, so creationTime must come from somewhere else.
    auto before = juce::Time::getCurrentTime();
    Package package (packValid (presetEntries()), publicKey());
    auto& d = package.getDescriptor();

    EXPECT_EQ (d.product, "Skorvath 2");
    EXPECT_EQ (d.module, "Presets");
    EXPECT_EQ (d.type, "presets");
    EXPECT_EQ (d.name, "Factory");
    EXPECT_EQ (d.author, "Sound Team");
    EXPECT_EQ (d.organization, "Kelvra");
    EXPECT_EQ (d.revision, 7);
    // extraData is the element inside ExtraData, not the wrapper, so its type reads "Filter".
    EXPECT_EQ (d.extraData.getType().toString(), "Filter");
    EXPECT_EQ (d.extraData["name"].toString(), "Default");
    EXPECT_GE (d.creationTime.toMilliseconds(), before.toMilliseconds());
}

TEST_F (PackageTest, MissingOrBrokenDescriptorLeavesItEmptyButThePackageValid)
{
    // The three passes have no descriptor, one that is not XML, and one that parses but has no
    // name and a revision that is not a number. The cast on the null pointer is needed so that the
    // list has a single element type, const char*.
    for (auto* descriptor : {(const char*)nullptr, "<broken", "<Package revision=\"seven\"/>"})
    {
        Entries entries{entry ("One.skprs2", "1")};

        if (descriptor != nullptr)
            entries.push_back (entry ("__desc__", descriptor));

        Package package (packValid (entries), publicKey());
        SCOPED_TRACE (descriptor == nullptr ? "none" : descriptor);

        // A descriptor is optional for validity: the signature and the archive decide that, and a
        // bad descriptor only leaves the fields at their empty values.
        ASSERT_TRUE (package.isValid());
        EXPECT_EQ (package.findEntries ("*", false, 0), juce::StringArray ("One.skprs2"));
        EXPECT_TRUE (package.getDescriptor().name.isEmpty());
        EXPECT_EQ (package.getDescriptor().revision, 0);
        EXPECT_FALSE (package.getDescriptor().extraData.isValid());
    }
}

TEST_F (PackageTest, EntryLookupCaseAndLimits)
{
    Package package (packValid (presetEntries()), publicKey());

    // hasEntry ignores case but createInputStream wants the exact name, so a true result from the
    // first does not promise a stream from the second.
    EXPECT_TRUE (package.hasEntry ("warm.SKPRS2"));
    EXPECT_EQ (package.createInputStream ("warm.SKPRS2"), nullptr);

    const juce::ZipFile::ZipEntry* record = nullptr;
    auto stream = package.createInputStream ("Warm.skprs2", &record);
    ASSERT_NE (stream, nullptr);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->filename, "Warm.skprs2");

    // The second argument says whether case is ignored and the third limits the number of names,
    // with 0 for no limit. Two entries match "*.skprs2", and a limit of 1 returns just the first
    // one packed.
    EXPECT_EQ (package.findEntries ("*.skprs2", false, 1), juce::StringArray ("Warm.skprs2"));
    EXPECT_EQ (package.findEntries ("*.SKPRS2", true, 0),
               juce::StringArray ({"Warm.skprs2", "Crunch.skprs2"}));
    EXPECT_TRUE (package.findEntries ("*.SKPRS2", false, 0).isEmpty());
}

TEST_F (PackageTest, DamagedOrForeignPackagesHaveNoEntries)
{
    auto content = PackageWriter::buildArchive (presetEntries());
    auto hash = PackageWriter::sign (content, keys->privateKey);
    auto foreignHash = PackageWriter::sign (content, otherKeys->privateKey);
    // The text after the comma is the modulus in hex. The cases below use it to build hashes that
    // are too long or too large for the key.
    auto modulusText = publicKey().fromFirstOccurrenceOf (",", false, false);

    auto changed = content;
    // Flips the lowest bit of one byte a third of the way in. The size stays the same, and the
    // hash it is stored with belongs to the unflipped content, so the two no longer agree.
    static_cast<char*> (changed.getData())[changed.getSize() / 3] ^= 0x01;

    // Each also says why, as a user is told: not there, not an intact package, or not signed
    // with the key it is checked against.
    using Problem = Package::Problem;
    // make is a function and not a finished file, so each file is written while its own case runs
    // and a failure in writing it is reported under that case's name.
    struct Case
    {
        const char* what;
        std::function<juce::File()> make;
        Problem problem;
    };

    // These are named variables because writeRaw takes the hash by pointer. Several keep the value
    // of the good hash and spoil just its form: halfHex puts a "g" after ten digits, which a
    // parser that skips non-digits would not notice, and tooLong puts as many zeros in front as
    // the modulus has digits. aboveModulus adds one hex digit, which makes the number 16 times the
    // modulus.
    const juce::String empty, blank ("  \n"), nonHex ("xyz"),
        halfHex (hash.substring (0, 10) + "g" + hash.substring (10)), negative ("-" + hash), zero ("0"),
        zeros ("0000"), tooLong (juce::String::repeatedString ("0", modulusText.length()) + hash),
        modulus (modulusText), aboveModulus (modulusText + "0");

    // The expected problem follows the part that is wrong. A hash that is absent, malformed or
    // made with another key gives notSigned although the content is intact, while altered or
    // absent content beside a good hash gives damaged.
    const Case cases[] = {
        {"no hash", [&] { return writeRaw (nullptr, &content); }, Problem::notSigned},
        {"no content", [&] { return writeRaw (&hash, nullptr); }, Problem::damaged},
        {"one byte of content changed", [&] { return writeRaw (&hash, &changed); }, Problem::damaged},
        {"hash of another key", [&] { return writeRaw (&foreignHash, &content); }, Problem::notSigned},
        {"empty hash", [&] { return writeRaw (&empty, &content); }, Problem::notSigned},
        {"blank hash", [&] { return writeRaw (&blank, &content); }, Problem::notSigned},
        {"non-hex hash", [&] { return writeRaw (&nonHex, &content); }, Problem::notSigned},
        {"hash with a stray letter", [&] { return writeRaw (&halfHex, &content); }, Problem::notSigned},
        {"negative hash", [&] { return writeRaw (&negative, &content); }, Problem::notSigned},
        {"zero hash", [&] { return writeRaw (&zero, &content); }, Problem::notSigned},
        {"zeros hash", [&] { return writeRaw (&zeros, &content); }, Problem::notSigned},
        {"over-long hash", [&] { return writeRaw (&tooLong, &content); }, Problem::notSigned},
        {"hash equal to the modulus", [&] { return writeRaw (&modulus, &content); }, Problem::notSigned},
        {"hash above the modulus", [&] { return writeRaw (&aboveModulus, &content); }, Problem::notSigned},
        {"truncated archive",
         [&]
         {
             auto file = packValid (presetEntries(), "Truncated.kelvrapkg");
             juce::MemoryBlock data;
             file.loadFileAsData (data);
             data.setSize (data.getSize() * 2 / 3);
             file.replaceWithData (data.getData(), data.getSize());
             return file;
         },
         Problem::damaged},
        {"archive cut before its end record",
         [&]
         {
             // A ZIP end record without a comment takes 22 bytes at the end of the file, so
             // removing 10 leaves part of the record and everything before it. The file must still
             // be refused as damaged.
             auto file = packValid (presetEntries(), "Cut.kelvrapkg");
             juce::MemoryBlock data;
             file.loadFileAsData (data);
             data.setSize (data.getSize() - 10);
             file.replaceWithData (data.getData(), data.getSize());
             return file;
         },
         Problem::damaged},
        {"not an archive",
         [&]
         {
             auto file = folder.getChildFile ("Text.kelvrapkg");
             file.replaceWithText ("hello");
             return file;
         },
         Problem::damaged},
        {"missing file", [&] { return folder.getChildFile ("Missing.kelvrapkg"); }, Problem::notFound},
        {"a folder", [&] { return folder; }, Problem::unreadable},
    };

    // The last two cases tell absence from failure: a path where nothing exists gives notFound,
    // while a folder exists but cannot be read as a package and gives unreadable.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Package package (c.make(), publicKey());
        expectNoEntries (package);
        EXPECT_EQ (package.getProblem(), c.problem);
    }

    // The unchanged content and hash do verify, so the cases above fail for
    // the reason they name.
    const Package intact (writeRaw (&hash, &content), publicKey());
    EXPECT_TRUE (intact.isValid());
    EXPECT_EQ (intact.getProblem(), Problem::none);
}

// JUCE's archive reader takes the entry count the end record announces, a 16-bit number:
// a package holding more is refused whole rather than read in part.
TEST_F (PackageTest, APackageIsReadWithAllItsEntriesOrNotAtAll)
{
    // The number in each name keeps the names distinct, so none of the entries can stand in for
    // another when they are counted.
    const auto entriesOf = [] (int count)
    {
        Entries entries;
        for (int i = 0; i < count; ++i)
            entries.push_back (entry ("P" + juce::String (i) + ".skprs2", "<Preset/>"));
        return entries;
    };
    // Signs whatever content it is given, altered or not. A refusal below therefore comes from the
    // number of entries and not from the signature.
    const auto signedContent = [this] (const juce::MemoryBlock& content)
    {
        const auto hash = PackageWriter::sign (content, keys->privateKey);
        return writeRaw (&hash, &content);
    };

    // The limit itself is still allowed; one entry more is refused.
    Package atLimit (signedContent (PackageWriter::buildArchive (entriesOf (Package::maxEntries), 0)),
                     publicKey());
    ASSERT_TRUE (atLimit.isValid()) << atLimit.getOpenError();
    EXPECT_EQ (iteratedNames (atLimit).size(), Package::maxEntries) << "every entry is there";

    Package overLimit (signedContent (PackageWriter::buildArchive (entriesOf (Package::maxEntries + 1), 0)),
                       publicKey());
    expectNoEntries (overLimit);
    // The message spells the limit out, so a change to Package::maxEntries needs this text changed
    // as well.
    EXPECT_EQ (overLimit.getOpenError(), "it holds more than 16384 entries");

    // Five entries whose end record announces three, as a count past 16 bits wraps.
    auto content = PackageWriter::buildArchive (entriesOf (5), 0);
    auto* bytes = static_cast<char*> (content.getData());
    // Searches backwards for the signature that opens the ZIP end record. The record is at least
    // 22 bytes long, so no later start is possible, and for an archive without a comment the first
    // position tried already matches.
    for (size_t i = content.getSize() - 22;; --i)
        if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x06054b50)
        {
            // The end record keeps two 16-bit little-endian counts, at offsets 8 and 10: the
            // entries on this disk and the entries in total. Five fits into the low byte, so
            // writing 3 there turns both counts from 5 into 3 and leaves the high bytes at zero.
            bytes[i + 8] = bytes[i + 10] = 3;
            break;
        }
    Package understated (signedContent (content), publicKey());
    expectNoEntries (understated);
    EXPECT_EQ (understated.getOpenError(), "it holds more entries than its directory announces");
}

TEST_F (PackageTest, HashWithSurroundingLineEndsIsValid)
{
    auto content = PackageWriter::buildArchive (presetEntries());
    auto hash = PackageWriter::sign (content, keys->privateKey);

    // Whitespace around the hash is ignored, and so is the case of its hex digits. The texts cover
    // a Unix line end, a Windows line end, and capitals between a space and a line end.
    for (auto text : {hash + "\n", hash + "\r\n", " " + hash.toUpperCase() + "\n"})
    {
        Package package (writeRaw (&text, &content), publicKey());
        EXPECT_TRUE (package.isValid()) << text;
        EXPECT_EQ (package.findEntries ("*", false, 0).size(), 4);
    }
}

TEST_F (PackageTest, DigestWithLeadingZerosStillMatches)
{
    // Find content whose digest starts with a zero digit: its decoded
    // signature has fewer than 32 digits and must be padded to match.
    for (int i = 0; i < 1000; ++i)
    {
        // Changing the entry's text changes the digest. About one digest in 16 starts with a zero
        // digit, so a thousand tries are far more than needed.
        Entries entries{entry ("One.skprs2", juce::String (i))};
        auto content = PackageWriter::buildArchive (entries);

        if (!Package::digestOf (content).startsWith ("0"))
            continue;

        auto hash = PackageWriter::sign (content, keys->privateKey);
        EXPECT_TRUE (Package (writeRaw (&hash, &content), publicKey()).isValid());
        return;
    }

    FAIL() << "no digest with a leading zero found";
}

TEST_F (PackageTest, InvalidKeyTextGivesNoEntries)
{
    // The package itself is correctly signed, so only the key text can be the reason for refusing
    // it. The texts are empty, without a comma, without a second number, zero in both parts, and
    // not hex in the first part.
    auto file = packValid (presetEntries());

    for (auto key : {juce::String(), juce::String ("11"), juce::String ("11,"), juce::String ("0,0"),
                     juce::String ("zz,11")})
    {
        SCOPED_TRACE (key);
        expectNoEntries (Package (file, key));
    }
}

TEST_F (PackageTest, BuiltInKeyRefusesTestKeysAndAcceptsTheBuildKey)
{
    auto testSigned = packValid (presetEntries());
    // Without a key argument, Package checks against the key built into the program, so a file
    // signed with a test key is refused.
    expectNoEntries (Package (testSigned));

    juce::RSAKey builtIn (getFactoryPackageKey());
    EXPECT_TRUE (builtIn.isValid());

    // The key compiled into the programs must be the public half of the key
    // pair that the build signs with.
    PackageWriter::KeyPair buildKeys;
    // The test needs the key file the build signs with and stops here when it cannot be loaded.
    ASSERT_TRUE (PackageWriter::loadKeyPair (juce::File (SKORVATH_PACKAGE_KEY_FILE), buildKeys).wasOk());
    EXPECT_EQ (buildKeys.publicKey, builtIn);

    auto buildSigned = folder.getChildFile ("Build.kelvrapkg");
    ASSERT_TRUE (PackageWriter::pack (buildSigned, presetEntries(), buildKeys.privateKey).wasOk());
    // Opened without a key again, so this follows the whole way from signing with the build's
    // private key to reading with the built-in public one.
    Package package (buildSigned);
    EXPECT_TRUE (package.isValid());
    EXPECT_EQ (package.getDescriptor().revision, 7);
}

//==============================================================================
TEST_F (PackageTest, WholeEntryReadsAreCapped)
{
    const juce::String text ("0123456789");
    juce::MemoryBlock out;

    {
        // The limit is inclusive: ten bytes pass with a limit of 10 and fail with a limit of 9.
        juce::MemoryInputStream in (text.toRawUTF8(), 10, false);
        EXPECT_TRUE (Package::readCapped (in, 10, out));
        EXPECT_EQ (out.toString(), text);
    }
    {
        // out still holds the ten bytes from the read above, so a size of 0 shows that a refused
        // read empties it rather than leaving old data behind.
        juce::MemoryInputStream in (text.toRawUTF8(), 10, false);
        EXPECT_FALSE (Package::readCapped (in, 9, out));
        EXPECT_EQ (out.getSize(), 0u);
    }

    // A stream that ends before the length it announced is damaged.
    struct ShortStream : juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;
        juce::int64 getTotalLength() override { return 20; }
    };

    {
        // The limit of 100 lies above both the 10 bytes present and the 20 announced, so it cannot
        // be what makes this read fail.
        ShortStream in (text.toRawUTF8(), 10, false);
        EXPECT_FALSE (Package::readCapped (in, 100, out));
    }

    // Compressed entries are limited by what they unpack to.
    Entries entries{entry ("Big.bin", juce::String::repeatedString ("a", 1 << 20))};
    // A million equal letters pack into very little, so the size checked below, 1,048,576 bytes,
    // can only be the unpacked one. Like createInputStream, readEntry wants the exact name.
    Package package (packValid (entries), publicKey());
    ASSERT_TRUE (package.readEntry ("Big.bin", out));
    EXPECT_EQ (out.getSize(), (size_t)1 << 20);
    EXPECT_FALSE (package.readEntry ("big.bin", out));
    EXPECT_FALSE (package.readEntry ("__desc__", out));
}

TEST_F (PackageTest, ExportWritesTheWholeEntryOnce)
{
    Package package (packValid (presetEntries()), publicKey());
    // The parent folder is made here because exportEntry does not create one, as the NoSuchFolder
    // case below shows.
    auto target = folder.getChildFile ("Export/Warm.skprs2");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());

    ASSERT_TRUE (package.exportEntry ("Warm.skprs2", target));
    // Exporting again over an identical file has to succeed and must not add the text a second
    // time.
    ASSERT_TRUE (package.exportEntry ("Warm.skprs2", target));
    EXPECT_EQ (target.loadFileAsString(), "<Preset name=\"Warm\"/>");

    // A longer earlier file is cut to the entry.
    target.replaceWithText (juce::String::repeatedString ("x", 1000));
    ASSERT_TRUE (package.exportEntry ("Warm.skprs2", target));
    EXPECT_EQ (target.loadFileAsString(), "<Preset name=\"Warm\"/>");

    // A refused export must not leave an empty or partial target behind, which is why the file's
    // absence is checked as well as the result.
    auto missing = folder.getChildFile ("Export/Missing.skprs2");
    EXPECT_FALSE (package.exportEntry ("Missing.skprs2", missing));
    EXPECT_FALSE (package.exportEntry ("__desc__", missing));
    EXPECT_FALSE (missing.exists());

    auto unwritable = folder.getChildFile ("NoSuchFolder/Warm.skprs2");
    EXPECT_FALSE (package.exportEntry ("Warm.skprs2", unwritable));
    EXPECT_FALSE (unwritable.exists());

    // The entry "Crunch.skprs2" exists in the package, so the folder standing in the target's
    // place is what makes the export fail, and that folder must survive.
    auto aFolder = folder.getChildFile ("Export/Crunch.skprs2");
    ASSERT_TRUE (aFolder.createDirectory());
    EXPECT_FALSE (package.exportEntry ("Crunch.skprs2", aFolder));
    EXPECT_TRUE (aFolder.isDirectory());

    // Nothing but the one export is left in the folder.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               2);
    // Hidden files count here, unlike in the check above, so a hidden temporary file would show.
    // The earlier count of 2 is the exported file and the Crunch.skprs2 folder; the folder drops
    // out here because only files are counted.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

//==============================================================================
namespace
{
// exitCode keeps -1 when the tool does not start or does not end in time, so a check for success
// cannot pass by accident.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

// args is taken by value, so putting the program path in front leaves the caller's list alone.
ToolRun runTool (juce::StringArray args)
{
    args.insert (0, SKORVATH_PACKAGE_TOOL);
    juce::ChildProcess process;
    ToolRun run;

    if (!process.start (args))
        return run;

    // The output is read to its end before waiting. A process that fills its output pipe stops
    // until someone reads it, so waiting first could hang both sides. The 60 seconds then count
    // from the end of the output.
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        run.exitCode = (int)process.getExitCode();
    return run;
}
} // namespace

TEST_F (PackageTest, ToolMakesAKeyPacksAndVerifies)
{
    // The "keys" folder does not exist yet, so genkey has to create it, as pack later has to
    // create "out".
    auto keyFile = folder.getChildFile ("keys/test.key");
    auto keyPath = keyFile.getFullPathName();

    auto made = runTool ({"genkey", "--bits", "1024", "--out", keyPath});
    ASSERT_EQ (made.exitCode, 0) << made.output;

    PackageWriter::KeyPair toolKeys;
    ASSERT_TRUE (PackageWriter::loadKeyPair (keyFile, toolKeys).wasOk());
    auto privateText = toolKeys.privateKey.toString();
    juce::BigInteger modulus;
    // The private key text is exponent, comma, modulus. getHighestBit counts from zero, so a
    // highest bit of 1023 means a modulus of 1024 bits.
    modulus.parseString (privateText.fromFirstOccurrenceOf (",", false, false), 16);
    EXPECT_GE (modulus.getHighestBit() + 1, 1024);
    // The part before the comma is the secret exponent, which the tool must not print.
    EXPECT_FALSE (made.output.contains (privateText.upToFirstOccurrenceOf (",", false, false)));

#if !JUCE_WINDOWS
    // The mask 0777 removes the file type bits from st_mode. What remains must be 0600: the owner
    // may read and write, and nobody else has access.
    struct stat info;
    ASSERT_EQ (stat (keyPath.toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600);
#endif

    // An existing key is never replaced.
    auto again = runTool ({"genkey", "--bits", "1024", "--out", keyPath});
    EXPECT_NE (again.exitCode, 0);
    PackageWriter::KeyPair unchanged;
    ASSERT_TRUE (PackageWriter::loadKeyPair (keyFile, unchanged).wasOk());
    // A non-zero exit code alone would not show that the file survived, so the key is loaded again
    // and compared.
    EXPECT_EQ (unchanged.privateKey, toolKeys.privateKey);

    EXPECT_NE (
        runTool ({"genkey", "--bits", "512", "--out", folder.getChildFile ("weak.key").getFullPathName()})
            .exitCode,
        0);

    // The generated source carries the public half only.
    auto source = folder.getChildFile ("Key.cpp");
    ASSERT_EQ (runTool ({"key-source", "--key", keyPath, "--out", source.getFullPathName()}).exitCode, 0);
    EXPECT_TRUE (source.loadFileAsString().contains (toolKeys.publicKey.toString()));
    EXPECT_FALSE (source.loadFileAsString().contains (privateText.upToFirstOccurrenceOf (",", false, false)));

    auto root = folder.getChildFile ("presets");
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Warm.skprs2").replaceWithText ("<Preset name=\"Warm\"/>"));
    ASSERT_TRUE (root.getChildFile (".filter").replaceWithText ("<Filter/>"));
    auto descriptor = folder.getChildFile ("desc.xml");
    ASSERT_TRUE (descriptor.replaceWithText (descriptorXml));

    auto packageFile = folder.getChildFile ("out/Presets.kelvrapkg");
    // The entries are named relative to the root, and the descriptor is passed separately because
    // it lies outside the root.
    auto packed = runTool ({"pack", "--key", keyPath, "--out", packageFile.getFullPathName(), "--root",
                            root.getFullPathName(), "--descriptor", descriptor.getFullPathName(),
                            "Warm.skprs2", ".filter"});
    ASSERT_EQ (packed.exitCode, 0) << packed.output;

    auto verified = runTool ({"verify", "--key", keyPath, packageFile.getFullPathName()});
    EXPECT_EQ (verified.exitCode, 0) << verified.output;
    EXPECT_TRUE (verified.output.contains ("Warm.skprs2"));

    // The same intact file is checked against a foreign key, given as text instead of a key file,
    // so the key alone decides the result.
    auto foreign =
        runTool ({"verify", "--public-key", otherKeys->publicKey.toString(), packageFile.getFullPathName()});
    EXPECT_NE (foreign.exitCode, 0);

    // Reading the tool's package with the library shows that both agree on the format. The names
    // keep the order of the arguments, and the descriptor stays hidden.
    Package package (packageFile, toolKeys.publicKey.toString());
    ASSERT_TRUE (package.isValid());
    EXPECT_EQ (package.findEntries ("*", false, 0), juce::StringArray ({"Warm.skprs2", ".filter"}));
    EXPECT_EQ (package.getDescriptor().name, "Factory");

    auto stream = package.createInputStream ("Warm.skprs2");
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (textOf (*stream), "<Preset name=\"Warm\"/>");

    // Files outside the root and a second descriptor are refused.
    EXPECT_NE (
        runTool ({"pack", "--key", keyPath, "--out", folder.getChildFile ("bad.kelvrapkg").getFullPathName(),
                  "--root", root.getFullPathName(), descriptor.getFullPathName()})
            .exitCode,
        0);
    EXPECT_FALSE (folder.getChildFile ("bad.kelvrapkg").exists());
}
