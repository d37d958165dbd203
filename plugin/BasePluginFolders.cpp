/*
 * Works out where the plug-in object keeps its shared, user and temporary data, and publishes the
 * first two under alias names that other code looks up. The roots go straight to DataFolders, and
 * initialiseFolders then stores the product's folders, so it has to run after the roots are set.
 * An alias is bound once; an unknown one yields an empty juce::File, which callers can test for.
 */
#include "plugin/BasePlugin.h"

#include "plugin/DataFolders.h"

// The plug-in object's folders, their aliases and the developer mode.

void BasePlugin::setBaseFolderRoots (const juce::File& userFolderRoot, const juce::File& sharedFolderRoot)
{
    DataFolders::setRoots (userFolderRoot, sharedFolderRoot);
}

juce::File BasePlugin::getUserDataBaseFolder (const juce::String& name) const
{
    return DataFolders::userBaseFolder (name);
}

juce::File BasePlugin::getCommonDataBaseFolder (const juce::String& name) const
{
    return DataFolders::sharedBaseFolder (name);
}

void BasePlugin::initialiseFolders()
{
    const auto productName = getProductName();

    sharedDataFolder = getCommonDataBaseFolder (productName);
    userDataFolder = getUserDataBaseFolder (productName);
    tempFolder = DataFolders::makePrivateTempFolder (productName);

    const auto buildId = getBuildId();

    // A subfolder named after the build takes over when it already exists; otherwise the product's
    // folder stays. The shared folder is decided on its own below, so one may be build-specific
    // and the other not.
    if (userDataFolder.getChildFile (buildId).isDirectory())
        userDataFolder = userDataFolder.getChildFile (buildId);

    if (sharedDataFolder.getChildFile (buildId).isDirectory())
        sharedDataFolder = sharedDataFolder.getChildFile (buildId);

    registerFolderAlias ("AppData", sharedDataFolder, false);
    registerFolderAlias ("UserData", userDataFolder, true);
    // Needs the UserData alias from the line before, since the parent folder is looked up through
    // it.
    registerFolderAlias ("UserStore", getFolderByAlias ("UserData").getChildFile ("UserStore"), true);
}

bool BasePlugin::registerFolderAlias (const juce::String& alias, const juce::File& folder, bool create)
{
    // The first registration wins: a repeated alias is neither rebound nor is its folder created.
    if (aliasExists (alias))
        return false;

    folderAliases[alias] = folder;

    if (create && !folder.isDirectory())
        folder.createDirectory();

    return true;
}

bool BasePlugin::aliasExists (const juce::String& alias) const
{
    return folderAliases.find (alias) != folderAliases.end();
}

juce::File BasePlugin::getFolderByAlias (const juce::String& alias) const
{
    auto found = folderAliases.find (alias);
    return found != folderAliases.end() ? found->second : juce::File();
}

juce::String BasePlugin::getDeveloperKeyDigest()
{
    return DataFolders::developerKeyDigest();
}

bool BasePlugin::isDeveloperMode() const
{
    // Release builds never look at the key file.
    if (getBranch() == "master")
        return false;

    return DataFolders::keyFileMatches (getFolderByAlias ("UserData").getChildFile ("superpowers"),
                                        getDeveloperKeyDigest());
}

void BasePlugin::openDeveloperLog()
{
    developerLogger = DataFolders::openDeveloperLog (getProductName(), getBuildId(), getBuildDate(),
                                                     getBranch(), getFullVersion());
}
