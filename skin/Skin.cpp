#include "skin/Skin.h"

#include "content/SafeXml.h"
#include "skin/SkinElements.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace
{
// Whether the bytes are a font that JUCE's typeface can use: it dereferences a
// face FreeType could not open and the first character map of one that has
// none, and divides by the height between ascender and descender.
bool isUsableFont (const juce::MemoryBlock& data)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()), (FT_Long)data.getSize(), 0,
                            &face) == 0)
    {
        usable = FT_IS_SCALABLE (face) && face->num_charmaps > 0 && face->charmaps != nullptr &&
                 face->family_name != nullptr && face->ascender > 0 && face->ascender > face->descender;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

// Counts the builds in progress for the life of the scope.
struct DepthScope
{
    explicit DepthScope (int& d)
        : depth (++d)
    {
    }
    ~DepthScope() { --depth; }

    int& depth;
};
} // namespace

//==============================================================================
Skin::Skin (ParameterManager* manager)
    : parameterManager (manager)
{
}

Skin::~Skin() = default;

void Skin::componentCreated (juce::Component*)
{
}

juce::ValueTree Skin::loadGuiTree (const juce::String& documentName)
{
    nameMap.clear();

    auto document = getGuiTree (documentName);
    if (!document.isValid())
        return {};

    readGuiHeader (document);

    const auto codeVersion = SkinElements::getGuiVersion();
    if (guiVersion == codeVersion)
        return document;

    errorText =
        juce::String ("Skin is not compatible. ") +
        (guiVersion < codeVersion ? "Skin is older than current code." : "Current code is older than skin.");
    return {};
}

void Skin::readGuiHeader (const juce::ValueTree& document)
{
    id = readUuid (document.getProperty ("id").toString());
    guiVersion = readGuiVersion (document.getProperty (SkinElements::Ids::guiVersion).toString());
    application = document.getProperty ("application").toString();
}

juce::ValueTree Skin::findRootPanel (const juce::ValueTree& document)
{
    return document.getChildWithName (SkinElements::Ids::panel);
}

juce::ValueTree Skin::loadRootPanel (const juce::String& documentName)
{
    loadedDocumentName = documentName;
    return findRootPanel (loadGuiTree (documentName));
}

std::unique_ptr<juce::Component> Skin::createComponent (const juce::ValueTree& element)
{
    return activeBuilder != nullptr ? createComponent (*activeBuilder, element) : nullptr;
}

std::unique_ptr<juce::Component> Skin::createComponent (const WidgetBuilder& builder,
                                                        const juce::ValueTree& element)
{
    if (buildDepth == 0)
        widgetsStarted = 0;

    if (!element.isValid() || buildDepth >= maxNesting || widgetsStarted >= maxWidgets)
        return nullptr;

    if (!builder.knowsType (element.getType().toString()))
        return nullptr;

    // Counted before the widget builds its children, so that the limit holds
    // while they are being built.
    ++widgetsStarted;

    DepthScope depth (buildDepth);
    const juce::ScopedValueSetter<const WidgetBuilder*> building (activeBuilder, &builder);
    const auto name = element.getProperty ("name").toString();
    auto widget = builder.build (element, *this);

    if (widget == nullptr)
        return nullptr;

    registerWidget (name, *widget);
    componentCreated (widget.get());
    return widget;
}

void Skin::registerWidget (const juce::String& name, juce::Component& widget)
{
    // Each widget is registered right after it was built, so it can hold no
    // other name yet: only the name decides.
    if (!nameMap.emplace (name, &widget).second)
        return;

    widget.setName (name);
}

juce::Component* Skin::findRegistered (const juce::String& name) const
{
    const auto found = nameMap.find (name);
    return found != nameMap.end() ? found->second.getComponent() : nullptr;
}

juce::Font Skin::getFont (const juce::String& entryName)
{
    if (!hasFile (entryName))
        return {};

    // An entry that gave no typeface is remembered too, so that its bytes are not
    // read again for every widget that names it.
    for (const auto& entry : typefaces)
        if (entry.first == entryName)
            return entry.second != nullptr ? juce::Font (entry.second) : juce::Font();

    juce::MemoryBlock data;
    readData (entryName, data);

    // An entry that yields no bytes (a name in other letter case) makes no
    // typeface from nothing, and one that is no usable font none from its bytes.
    juce::Typeface::Ptr typeface;
    if (!data.isEmpty() && isUsableFont (data))
        typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    typefaces.emplace_back (entryName, typeface);
    return typeface != nullptr ? juce::Font (typeface) : juce::Font();
}

//==============================================================================
Skin::IncludeScope::IncludeScope (Skin& skin, const juce::String& documentName)
    : owner (skin)
{
    // The main document is the stack's first entry, so includes may nest
    // maxIncludeDepth deep below it.
    allowed = !owner.includeStack.contains (documentName) && owner.includeStack.size() <= maxIncludeDepth;
    if (allowed)
        owner.includeStack.add (documentName);
}

Skin::IncludeScope::~IncludeScope()
{
    if (allowed)
        owner.includeStack.remove (owner.includeStack.size() - 1);
}

//==============================================================================
juce::ValueTree Skin::parseDocument (const void* data, size_t numBytes)
{
    SafeXml::Options options;
    options.maxDepth = maxNesting;
    options.maxBytes = maxDocumentBytes;
    options.maxElements = maxDocumentElements;

    const auto parsed = SafeXml::parse (data, numBytes, options);
    if (!parsed)
        return {};

    // Value trees have no text; the widgets never read any.
    std::vector<juce::XmlElement*> pending{parsed.element.get()};
    while (!pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        element->deleteAllTextElements();

        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return juce::ValueTree::fromXml (*parsed.element);
}

juce::ValueTree Skin::readDocument (const juce::String& entryName)
{
    const auto found = documents.find (entryName);
    if (found != documents.end())
        return found->second;

    juce::MemoryBlock data;
    readData (entryName, data);

    const auto document = data.isEmpty() ? juce::ValueTree() : parseDocument (data.getData(), data.getSize());
    if (hasFile (entryName))
        documents.emplace (entryName, document);

    return document;
}

int Skin::readGuiVersion (const juce::String& text) noexcept
{
    return (int)SkinElements::parseHexadecimal (text);
}

juce::Uuid Skin::readUuid (const juce::String& text)
{
    if (text.length() < 36)
        return juce::Uuid::null();

    // The four separators are not looked at.
    const auto digits = text.substring (0, 8) + text.substring (9, 13) + text.substring (14, 18) +
                        text.substring (19, 23) + text.substring (24, 36);

    juce::uint8 bytes[16] = {};
    for (int i = 0; i < 16; ++i)
    {
        const auto high = juce::CharacterFunctions::getHexDigitValue (digits[2 * i]);
        const auto low = juce::CharacterFunctions::getHexDigitValue (digits[2 * i + 1]);
        bytes[i] = (juce::uint8) (((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
    }

    return juce::Uuid (bytes);
}
