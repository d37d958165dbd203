// Content types and the hand-over of presets between parameters and Preset objects.

#include "plugin/BasePlugin.h"

#include "content/FileReplacement.h"
#include "dsp/BasePluginCore.h"
#include "parameters/ParameterManager.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace
{
// Links initialiseContentTypes, which registers the user's preset folder under this alias, with
// getUserContentFolder, which looks it up.
juce::String presetsFolderAlias ("UserPresets");

// Stands in when there is no parameter manager, so that getPresetParameterNames can always return
// a reference: no name leads to an id and no id to a name.
struct NoParameterNames final : ParameterNames
{
    int getParameterId (const juce::String&) const override { return -1; }
    juce::String getParameterName (int) const override { return {}; }
};
} // namespace

// The order matters. The id ranges come first because the change detector and capturePreset read
// them from contentTypes, and the user folder's alias comes before createContentSources, which
// decides by it whether there is a user source.
void BasePlugin::initialiseContentTypes()
{
    if (!hasPresets() || parameterManager == nullptr)
        return;

    // The range's end is exclusive: with 100 preset parameters it covers ids 0 to 99. A negative
    // count becomes an empty range.
    const int count = juce::jmax (0, getNumPresetParameters());
    registerContentType (makeIdRanges ({{0, count}}), CommonParameterId::presetName, ContentType::presets,
                         getPresetVersion());

    // The old detector goes first, because assigning the new one directly would construct it while
    // the old one is still registered with the parameters.
    presetChangeDetector.reset();
    presetChangeDetector =
        std::make_unique<PresetChangeDetector> (contentTypes[ContentType::presets], *parameterManager);

    {
        // Gives revertToLoadedPreset something to return to before a preset has been loaded. It is
        // filled before contentLock is taken, as in takeLoadedPresetSnapshot.
        Preset snapshot;
        capturePreset (&snapshot, ContentType::presets);
        const juce::ScopedLock sl (contentLock);
        loadedPresetSnapshot = snapshot;
    }

    parameterManager->storeDefaultValues();

    auto userStore = getFolderByAlias ("UserStore");

    // Without a UserStore folder no alias is registered here; an unregistered alias gives an empty
    // folder, and createContentSources then makes no user source.
    if (userStore != juce::File())
        registerFolderAlias (presetsFolderAlias, userStore.getChildFile (getPresetsContentName()), true);

    createContentSources();
}

// Builds the user and factory sources, each only when its folder or package is known, then hooks
// them up so that pin changes reach the stored copy used for the state document. Pointers obtained
// earlier from getContentSources are invalid afterwards, as the old sources are destroyed here.
void BasePlugin::createContentSources()
{
    const auto extension = getPresetFileExtension();
    const auto userFolder = getUserContentFolder (ContentType::presets);

    // The sources write their favourites and tags here and never create it themselves.
    const auto settingsFolder = getContentSettingsFolder (ContentType::presets);

    if (settingsFolder != juce::File() && !settingsFolder.isDirectory())
        settingsFolder.createDirectory();

    // The side files' and the filter file's writes that were cut off left these behind.
    removeStaleTemporaryFiles (settingsFolder, {".tagging", ".favorites", ".filter", ".bak"});

    userSource.reset();

    if (userFolder != juce::File())
        userSource = std::make_unique<PresetsDirectoryContent<Preset>> (*this, "User", ContentType::presets,
                                                                        userFolder, extension);

    factorySource.reset();
    const auto packageFile = findFactoryPackageFile();

    if (packageFile != juce::File())
        factorySource = std::make_unique<PresetsPackageContent<Preset>> (
            *this, "Factory", std::make_unique<Package> (packageFile, getFactoryPackagePublicKey()),
            ContentType::presets, extension, true, true);

    for (auto* source : getContentSources())
    {
        // The user's folder is read when something first needs its items (the browser, a
        // preset asked for by name), so a new instance costs the same however large it is.
        if (source->readOnly)
            source->refresh (false);

        // Every change of the pins reaches the copy that the state is written from.
        auto ownCallback = source->pinned.onChange;
        // The handler that the source had before is captured by value and called first, so
        // replacing onChange does not lose it.
        source->pinned.onChange = [this, ownCallback]
        {
            if (ownCallback)
                ownCallback();

            storeSourceStates();
        };
    }

    // Set once the sources exist, because the callback hands them the pins of a state that was
    // loaded on another thread.
    sourceStateApplier.callback = [this] { applyPendingSourceStates(); };

    // Fills the stored copy at once, so that a state written before the first pin change already
    // finds the sources' entries.
    storeSourceStates();
}

// Looks for the package with the exact content name first and falls back to a name containing
// "Factory". An empty file means that there is none, and no factory source is made.
juce::File BasePlugin::findFactoryPackageFile() const
{
    const auto shared = getFolderByAlias ("AppData");

    if (shared == juce::File())
        return {};

    const auto folder = shared.getChildFile ("Presets");
    const auto named = folder.getChildFile (getPresetsContentName() + ".kelvrapkg");

    if (named.existsAsFile())
        return named;

    // Sorted, so that the choice does not depend on the order the file system lists in.
    auto candidates = folder.findChildFiles (juce::File::findFiles, false, "*Factory*.kelvrapkg");
    // With "A Factory" and "B Factory" both present, "A Factory" is taken.
    std::sort (candidates.begin(), candidates.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

// Gives a text for the case where the presets folder is there but cannot be opened. An empty
// result means there is no such obstacle, not that a package was found.
juce::String BasePlugin::explainMissingFactoryPackage() const
{
    const auto shared = getFolderByAlias ("AppData");

    if (shared == juce::File())
        return {};

    // JUCE lists a folder it cannot read as an empty one.
    const auto folder = shared.getChildFile ("Presets");

    // Opened merely to learn whether it can be, and closed again at once.
    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        ::closedir (dir);
        return {};
    }

    // A folder that does not exist is no access problem and gets no text; a refused permission
    // (EACCES), for one, falls through to the message.
    if (errno == ENOENT)
        return {};

    return "The folder " + folder.getFullPathName() + " cannot be read (" +
           juce::String (std::strerror (errno)) + ").";
}

juce::String BasePlugin::getFactoryPackagePublicKey() const
{
    return getFactoryPackageKey();
}

void BasePlugin::releaseContentTypes()
{
    // Cancelled and unhooked before the sources go, so that an update still waiting cannot call
    // into sources that no longer exist.
    sourceStateApplier.cancelPendingUpdate();
    sourceStateApplier.callback = nullptr;

    // The detector unregisters from the parameters, so it goes before the manager.
    factorySource.reset();
    presetChangeDetector.reset();
    userSource.reset();
}

// Lists the sources that exist, factory before user. The pointers are borrowed: this object keeps
// ownership.
juce::Array<ContentSource*> BasePlugin::getContentSources() const
{
    juce::Array<ContentSource*> sources;

    if (factorySource != nullptr)
        sources.add (factorySource.get());

    if (userSource != nullptr)
        sources.add (userSource.get());

    return sources;
}

ContentSource* BasePlugin::getUserContentSource (int contentType) const
{
    return contentType == ContentType::presets ? userSource.get() : nullptr;
}

ContentSource* BasePlugin::getFactoryContentSource (int contentType) const
{
    return contentType == ContentType::presets ? factorySource.get() : nullptr;
}

// A user's item hides a factory item of the same name. The factory source is the fallback and is
// not searched here, so a non-null result does not prove that the item exists; callers still have
// to ask the source for it.
ContentSource* BasePlugin::findContentSourceOfItem (const juce::String& name, int contentType) const
{
    auto* user = getUserContentSource (contentType);

    if (user != nullptr && user->findItem (name) != nullptr)
        return user;

    return getFactoryContentSource (contentType);
}

ContentItem* BasePlugin::findContentItem (const juce::String& name, int contentType) const
{
    auto* source = findContentSourceOfItem (name, contentType);
    return source != nullptr ? source->findItem (name) : nullptr;
}

bool BasePlugin::loadContentItem (const juce::String& name, int contentType)
{
    auto* source = findContentSourceOfItem (name, contentType);

    if (source == nullptr || !source->loadItem (name))
        return false;

    // Listeners are told only after the source has reported a successful load.
    notifyContentChanged (contentType);
    return true;
}

const ParameterNames& BasePlugin::getPresetParameterNames() const
{
    if (parameterManager != nullptr)
        return *parameterManager;

    // Static, so that the returned reference stays valid after the call.
    static const NoParameterNames none;
    return none;
}

juce::String BasePlugin::getContentTypeVersion (int contentType) const
{
    return ContentType::isValidIndex (contentType) ? contentTypes[(size_t)contentType].presetVersion
                                                   : juce::String();
}

void BasePlugin::registerContentType (const juce::SparseSet<int>& ranges, int baseId, int contentType,
                                      const juce::String& version)
{
    if (ContentType::isValidIndex (contentType))
        contentTypes[(size_t)contentType].set (ranges, baseId, version);
}

juce::SparseSet<int> BasePlugin::getContentTypeRanges (int contentType) const
{
    return ContentType::isValidIndex (contentType) ? contentTypes[(size_t)contentType].ranges
                                                   : juce::SparseSet<int>();
}

void BasePlugin::setCurrentItemInfo (const ContentInfo& info, int contentType)
{
    if (!ContentType::isValidIndex (contentType))
        return;

    const juce::ScopedLock sl (contentLock);
    currentItemInfos[(size_t)contentType] = info;
}

// Hands out a copy made under contentLock, so a caller never holds a reference into an array that
// another thread may be writing.
ContentInfo BasePlugin::getCurrentItemInfo (int contentType) const
{
    if (!ContentType::isValidIndex (contentType))
        return {};

    const juce::ScopedLock sl (contentLock);
    return currentItemInfos[(size_t)contentType];
}

// Fills the preset from the live parameters: the values in the type's id ranges, the name from the
// text of the type's base parameter, and the info last set for the type. With a null preset, an
// invalid type or no manager the preset stays untouched.
void BasePlugin::capturePreset (Preset* preset, int contentType)
{
    if (preset == nullptr || !ContentType::isValidIndex (contentType) || parameterManager == nullptr)
        return;

    const auto& type = contentTypes[(size_t)contentType];

    parameterManager->fillPreset (*preset, type.getIdRanges());
    preset->name = type.baseId >= 0 ? parameterManager->getParameterText (type.baseId) : juce::String();

    // A type without a version leaves this field alone instead of blanking it.
    if (type.presetVersion.isNotEmpty())
        preset->version = type.presetVersion;

    preset->info = getCurrentItemInfo (contentType);
}

// Writes the preset into the live parameters without telling the core; loadPreset wraps this call
// with the core's notifications.
void BasePlugin::applyPreset (const Preset* preset, int contentType, bool takeSnapshot)
{
    if (preset == nullptr || !ContentType::isValidIndex (contentType) || parameterManager == nullptr)
        return;

    auto* detector = getPresetChangeDetector (contentType);

    // Set before the first value is written, since the parameter changes that follow come from the
    // preset and not from an edit. resetFlags is called after the last of them.
    if (detector != nullptr)
        detector->suspended.exchange (1);

    parameterManager->applyPresetValues (*preset, contentTypes[(size_t)contentType].getIdRanges());
    // Has to come before the snapshot, because capturePreset reads the name back from this
    // parameter's text.
    setCurrentPresetName (preset->name, contentType);

    if (takeSnapshot)
        takeLoadedPresetSnapshot (contentType);

    setCurrentItemInfo (preset->info, contentType);

    if (detector != nullptr)
        detector->resetFlags();
}

void BasePlugin::loadPreset (const Preset* preset, int contentType, bool takeSnapshot)
{
    if (preset == nullptr)
        return;

    // The core hears of the load before the first value changes and again after the last.
    // pluginLock is taken for each of the two calls separately and is not held in between, while
    // the values are applied.
    beginPresetChange (contentType);
    applyPreset (preset, contentType, takeSnapshot);
    endPresetChange (contentType);
}

// The current name has no field of its own: it is the text of the type's base parameter. A type
// whose base id is -1 has no name, so nothing is set.
void BasePlugin::setCurrentPresetName (const juce::String& name, int contentType)
{
    const int baseId = getContentTypeBaseId (contentType);

    if (baseId >= 0 && parameterManager != nullptr)
        parameterManager->setParameterValueFromText (baseId, name);
}

juce::String BasePlugin::getCurrentPresetName (int contentType) const
{
    const int baseId = getContentTypeBaseId (contentType);
    return baseId >= 0 && parameterManager != nullptr ? parameterManager->getParameterText (baseId)
                                                      : juce::String();
}

void BasePlugin::beginPresetChange (int contentType)
{
    const juce::ScopedLock sl (pluginLock);

    if (auto* core = getCore())
        core->presetLoadStarting (contentType);
}

void BasePlugin::endPresetChange (int contentType)
{
    const juce::ScopedLock sl (pluginLock);

    if (auto* core = getCore())
        core->presetLoadFinished (contentType);
}

std::unique_ptr<juce::XmlElement> BasePlugin::createPresetXml (int contentType)
{
    Preset preset;
    capturePreset (&preset, contentType);

    // Without a manager capturePreset has filled nothing, so the caller gets a bare element
    // instead of a null pointer.
    if (parameterManager == nullptr)
        return std::make_unique<juce::XmlElement> ("Preset");

    return preset.createXml (ParameterNamesOf<ParameterManager> (*parameterManager), true);
}

bool BasePlugin::loadPresetXml (const juce::XmlElement* element, int contentType)
{
    if (element == nullptr || parameterManager == nullptr)
        return false;

    Preset preset;

    // Read into a local preset first, so an element that is refused leaves the live parameters as
    // they were.
    if (!preset.readXml (element, ParameterNamesOf<ParameterManager> (*parameterManager), false))
        return false;

    loadPreset (&preset, contentType, true);
    return true;
}

// Points at the member itself and takes no lock; copyLoadedPresetSnapshot gives a copy made under
// contentLock instead.
Preset* BasePlugin::getLoadedPresetSnapshot (int contentType)
{
    return hasPresets() && contentType == ContentType::presets ? &loadedPresetSnapshot : nullptr;
}

bool BasePlugin::copyLoadedPresetSnapshot (int contentType, Preset& destination) const
{
    if (!hasPresets() || contentType != ContentType::presets)
        return false;

    const juce::ScopedLock sl (contentLock);
    destination = loadedPresetSnapshot;
    return true;
}

void BasePlugin::takeLoadedPresetSnapshot (int contentType)
{
    if (getLoadedPresetSnapshot (contentType) == nullptr)
        return;

    // Captured outside the lock: reading parameter texts may take other locks.
    Preset snapshot;
    {
        const juce::ScopedLock sl (contentLock);
        snapshot = loadedPresetSnapshot;
    }

    // Refills a copy of the previous snapshot, so whatever capturePreset does not overwrite
    // carries over to the new one.
    capturePreset (&snapshot, contentType);

    const juce::ScopedLock sl (contentLock);
    loadedPresetSnapshot = snapshot;
}

void BasePlugin::revertToLoadedPreset (int contentType)
{
    // Loads from a copy, because loadPreset takes a new snapshot on the way and would otherwise
    // overwrite the preset it is reading.
    Preset snapshot;

    if (copyLoadedPresetSnapshot (contentType, snapshot))
        loadPreset (&snapshot, contentType, true);
}

// With 100 preset parameters, id 99 belongs to the presets, while 100 and -1 give -1.
int BasePlugin::getContentTypeOfParameter (int id) const
{
    return hasPresets() && id >= 0 && id < getNumPresetParameters() ? ContentType::presets : -1;
}

void BasePlugin::revertParameterToLoadedPreset (int id)
{
    if (parameterManager == nullptr || parameterManager->isExcludedFromPresets (id))
        return;

    const int contentType = getContentTypeOfParameter (id);
    Preset snapshot;

    if (contentType < 0 || !copyLoadedPresetSnapshot (contentType, snapshot))
        return;

    // Restored through the text stored in the snapshot. An id that the snapshot does not hold
    // leaves the parameter unchanged.
    for (const auto& value : snapshot.parameters)
    {
        if (value.id == id)
        {
            parameterManager->setParameterValueFromText (id, value.text);
            return;
        }
    }
}

int BasePlugin::getContentTypeBaseId (int contentType) const
{
    return ContentType::isValidIndex (contentType) ? contentTypes[(size_t)contentType].baseId : -1;
}

juce::File BasePlugin::getUserContentFolder (int contentType) const
{
    if (hasPresets() && contentType == ContentType::presets)
        return getFolderByAlias (presetsFolderAlias);

    return {};
}

juce::File BasePlugin::getContentSettingsFolder (int contentType) const
{
    // An empty folder stays empty, so that no relative "settings" path is made from it.
    auto folder = getUserContentFolder (contentType);
    return folder != juce::File() ? folder.getChildFile ("settings") : juce::File();
}

PresetChangeDetector* BasePlugin::getPresetChangeDetector (int contentType) const
{
    return contentType == ContentType::presets ? presetChangeDetector.get() : nullptr;
}
