// Build-time tool: makes the package signing key pair, packs and signs
// packages, and checks a package with the same reader the plug-in uses.

#include "content/Package.h"
#include "content/SafeXml.h"
#include "tools/PackageWriter.h"

#include <iostream>

// The tool always names its key, so it carries no built-in one.
const char* getFactoryPackageKey() noexcept
{
    return "";
}

namespace
{
// A descriptor larger than the reader takes would make a package whose descriptor is lost.
constexpr FileKind descriptorKind{"package descriptor", Package::maxDescriptorSize};

const char* const usage =
    "usage:\n"
    "  skorvath_package_tool genkey --out KEYFILE [--bits N]\n"
    "  skorvath_package_tool key-source --key KEYFILE --out SOURCE.cpp\n"
    "  skorvath_package_tool pack --key KEYFILE --out PACKAGE --root FOLDER [--descriptor XMLFILE] FILE...\n"
    "  skorvath_package_tool verify (--key KEYFILE | --public-key E,N) PACKAGE\n";

struct Arguments
{
    // Keyed by the option's name without its dashes, so "--out" is looked up as "out". An option
    // given twice keeps its last value.
    juce::StringPairArray options;
    // Holds the command first, until main takes it off; after that, only the files the command
    // works on.
    juce::StringArray positional;
};

// Every "--name" takes the argument after it as its value, whatever that looks like. For "pack
// --key k --out p a.xml" the options are key=k and out=p, the positional ones pack and a.xml.
// Option names are not checked here: one that no command asks for is ignored.
bool parseArguments (const juce::StringArray& args, Arguments& parsed)
{
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i].startsWith ("--"))
        {
            // An option at the very end has no value to take.
            if (i + 1 >= args.size())
                return false;

            parsed.options.set (args[i].substring (2), args[i + 1]);
            ++i;
        }
        else
        {
            parsed.positional.add (args[i]);
        }
    }

    return true;
}

juce::File fileArgument (const juce::String& path)
{
    // getChildFile returns an absolute path as it is, so both kinds work on the command line.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Returns the exit status so that a command can end with "return fail (...)". Status 1 means a
// command failed, 2 that main printed the usage.
int fail (const juce::String& message)
{
    std::cerr << "skorvath_package_tool: " << message << std::endl;
    return 1;
}

// The keys may be used only when the result is ok.
juce::Result loadKeys (const Arguments& args, PackageWriter::KeyPair& keys)
{
    if (!args.options.containsKey ("key"))
        return juce::Result::fail ("no --key given");

    return PackageWriter::loadKeyPair (fileArgument (args.options["key"]), keys);
}

int generateKey (const Arguments& args)
{
    if (!args.options.containsKey ("out"))
        return fail ("no --out given");

    // getIntValue gives 0 for text without a number, which then goes through the minimum check
    // like any other size.
    auto bits = args.options.containsKey ("bits") ? args.options["bits"].getIntValue() : 2048;

    if (bits < PackageWriter::minimumKeyBits)
        return fail ("a key needs at least " + juce::String (PackageWriter::minimumKeyBits) + " bits");

    auto keys = PackageWriter::generateKeyPair (bits);
    auto result = PackageWriter::saveKeyPair (keys, fileArgument (args.options["out"]));

    if (result.failed())
        return fail (result.getErrorMessage());

    std::cout << "generated a " << bits << "-bit package key pair" << std::endl;
    return 0;
}

// Only the public half of the pair is handed on to the source text.
int writeKeySource (const Arguments& args)
{
    PackageWriter::KeyPair keys;

    if (auto loaded = loadKeys (args, keys); loaded.failed())
        return fail (loaded.getErrorMessage());

    if (!args.options.containsKey ("out"))
        return fail ("no --out given");

    auto target = fileArgument (args.options["out"]);

    // createDirectory also succeeds when the folder is already there; its Result negates to true
    // on failure, which skips the write.
    if (!target.getParentDirectory().createDirectory() ||
        !target.replaceWithText (PackageWriter::publicKeySource (keys.publicKey)))
        return fail ("cannot write " + target.getFullPathName());

    return 0;
}

// The entry is added only after its data has loaded, so a failed read leaves the list as it was.
juce::Result readEntryFile (const juce::File& file, const juce::String& name,
                            std::vector<PackageWriter::Entry>& entries)
{
    PackageWriter::Entry entry;
    entry.name = name;

    if (!file.existsAsFile() || !file.loadFileAsData (entry.data))
        return juce::Result::fail ("cannot read " + file.getFullPathName());

    entries.push_back (std::move (entry));
    return juce::Result::ok();
}

int packFiles (const Arguments& args)
{
    PackageWriter::KeyPair keys;

    if (auto loaded = loadKeys (args, keys); loaded.failed())
        return fail (loaded.getErrorMessage());

    if (!args.options.containsKey ("out") || !args.options.containsKey ("root"))
        return fail ("pack needs --out and --root");

    auto root = fileArgument (args.options["root"]);
    std::vector<PackageWriter::Entry> entries;
    // The names in command-line order, without the descriptor's: used to find duplicates and to
    // compare with what is read back.
    juce::StringArray names;

    for (auto& path : args.positional)
    {
        auto file = root.getChildFile (path);

        // Refuses paths that climb out of the root, and the root itself.
        if (!file.isAChildOf (root))
            return fail (file.getFullPathName() + " is not inside " + root.getFullPathName());

        // With the root /w/skins, both "blue/knob.png" and "/w/skins/blue/knob.png" become
        // "blue/knob.png", so the duplicate check sees one name. Entry names use forward slashes
        // on every platform.
        auto name = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');

        // The descriptor's name is reserved even when no --descriptor is given. The comparison
        // minds case: "A.png" and "a.png" are two entries.
        if (name == Package::descriptorEntryName || names.contains (name))
            return fail ("cannot pack an entry named " + name + " twice or as the descriptor");

        if (auto read = readEntryFile (file, name, entries); read.failed())
            return fail (read.getErrorMessage());

        names.add (name);
    }

    if (args.options.containsKey ("descriptor"))
    {
        auto descriptorFile = fileArgument (args.options["descriptor"]);

        // Parsing is only a check here; what gets packed is the file's own bytes, read again
        // below.
        if (auto parsed = SafeXml::parseFile (descriptorFile, descriptorKind); !parsed)
            return fail (descriptorFile.getFullPathName() + " is not an XML document: " + parsed.error);

        // Goes into entries but not into names: three files and a descriptor make four entries,
        // reported as three.
        if (auto read = readEntryFile (descriptorFile, Package::descriptorEntryName, entries); read.failed())
            return fail (read.getErrorMessage());
    }

    auto target = fileArgument (args.options["out"]);

    if (auto packed = PackageWriter::pack (target, entries, keys.privateKey); packed.failed())
        return fail (packed.getErrorMessage());

    // Read it back as the plug-in will, so a bad package never leaves the build.
    Package check (target, keys.publicKey.toString());

    // StringArray compares order as well as content, so findEntries has to list the files as they
    // were given, without the descriptor.
    if (!check.isValid() || check.findEntries ("*", false, 0) != names)
    {
        target.deleteFile();
        return fail ("the written package " + target.getFullPathName() + " does not verify");
    }

    std::cout << "packed " << names.size() << " entries into " << target.getFullPathName() << std::endl;
    return 0;
}

int verifyPackage (const Arguments& args)
{
    juce::String publicKey;

    // With both options given, --public-key wins and the key file is not read.
    if (args.options.containsKey ("public-key"))
    {
        publicKey = args.options["public-key"];
    }
    else
    {
        PackageWriter::KeyPair keys;

        if (auto loaded = loadKeys (args, keys); loaded.failed())
            return fail (loaded.getErrorMessage());

        publicKey = keys.publicKey.toString();
    }

    if (args.positional.size() != 1)
        return fail ("verify needs one package");

    Package package (fileArgument (args.positional[0]), publicKey);

    if (!package.isValid())
        return fail (args.positional[0] + " is not a valid package for this key");

    auto names = package.findEntries ("*", false, 0);
    std::cout << "valid package, " << names.size() << " entries" << std::endl;

    for (auto& name : names)
        std::cout << "  " << name << std::endl;

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Arguments parsed;

    if (args.isEmpty() || !parseArguments (args, parsed))
    {
        std::cerr << usage;
        return 2;
    }

    // With options only, positional is empty; JUCE then gives an empty string here and remove does
    // nothing, so no command matches and the usage is printed.
    auto command = parsed.positional[0];
    parsed.positional.remove (0);

    if (command == "genkey")
        return generateKey (parsed);
    if (command == "key-source")
        return writeKeySource (parsed);
    if (command == "pack")
        return packFiles (parsed);
    if (command == "verify")
        return verifyPackage (parsed);

    std::cerr << usage;
    return 2;
}
