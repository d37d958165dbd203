#include "plugin/DataFolders.h"

#include "content/OutsideFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SKORVATH_DEVELOPER_KEY_DIGEST
#define SKORVATH_DEVELOPER_KEY_DIGEST ""
#endif

namespace
{
// A folder of this user's that is really a folder: made with mode 0700 when missing; a link,
// a file or someone else's folder in its place is refused, so nothing is written through it.
bool makeOwnFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return false;

    struct stat info
    {
    };

    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
}

// Where per-instance folders go: the user's runtime folder when there is one, which other users
// cannot enter, else the system's temporary folder.
juce::File privateTempRoot()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
        return juce::File (runtime);

    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

// The system's folder below which a base folder lies, unless a program moved it (set
// once before it creates any instance; plug-in hosts never do).
struct BaseFolderRoot
{
    const juce::File::SpecialLocationType usual;
    juce::File moved;

    juce::File folderFor (const juce::String& name) const
    {
        const auto root = moved != juce::File() ? moved : juce::File::getSpecialLocation (usual);
        return root.getChildFile (DataFolders::makerFolderName()).getChildFile (name);
    }
};

BaseFolderRoot& userRoot()
{
    static BaseFolderRoot root{juce::File::userApplicationDataDirectory, {}};
    return root;
}

BaseFolderRoot& sharedRoot()
{
    static BaseFolderRoot root{juce::File::commonApplicationDataDirectory, {}};
    return root;
}
} // namespace

namespace DataFolders
{
const juce::String& makerFolderName()
{
    static const juce::String name ("Kelvra Group");
    return name;
}

juce::File userBaseFolder (const juce::String& name)
{
    return userRoot().folderFor (name);
}

juce::File sharedBaseFolder (const juce::String& name)
{
    return sharedRoot().folderFor (name);
}

void setRoots (const juce::File& userFolderRoot, const juce::File& sharedFolderRoot)
{
    userRoot().moved = userFolderRoot;
    sharedRoot().moved = sharedFolderRoot;
}

juce::File makePrivateTempFolder (const juce::String& productName)
{
    // A private folder per instance with a random name: other users must not read what is
    // exported here, nor plant a link where it goes. mkdir refuses an existing name, links included.
    const auto parent = privateTempRoot().getChildFile (makerFolderName()).getChildFile (productName);

    if (!makeOwnFolder (parent.getParentDirectory()) || !makeOwnFolder (parent))
        return {};

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto candidate = parent.getChildFile (juce::Uuid().toString());

        if (::mkdir (candidate.getFullPathName().toRawUTF8(), S_IRWXU) == 0)
            return candidate;
    }

    return {};
}

bool keyFileMatches (const juce::File& keyFile, const juce::String& expected)
{
    if (expected.isEmpty())
        return false;

    // Compared as bytes: the file may hold anything, and only a few bytes are read.
    const auto held = OutsideFile::read (keyFile, OutsideFile::keyFile);

    return held && held.data == juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8());
}

juce::String developerKeyDigest()
{
    return SKORVATH_DEVELOPER_KEY_DIGEST;
}

std::unique_ptr<juce::FileLogger> openDeveloperLog (const juce::String& productName,
                                                    const juce::String& buildId,
                                                    const juce::String& buildDate, const juce::String& branch,
                                                    const juce::String& fullVersion)
{
    const auto welcome = productName + " (" + buildId + " | " + buildDate + " | " + branch + ")\n";

    auto suffix = branch;

    if (fullVersion.isNotEmpty())
        suffix << "." << fullVersion;

    suffix << ".txt";
    suffix = suffix.replace ("/", "-");

    const auto subFolder = makerFolderName() + juce::File::getSeparatorString() + productName;

    return std::unique_ptr<juce::FileLogger> (
        juce::FileLogger::createDateStampedLogger (subFolder, productName + "Log_", suffix, welcome));
}
} // namespace DataFolders
