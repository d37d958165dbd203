/*
 * Turns a skin document into a tree of components. createRootComponent loads the document, checks
 * its version and passes the root panel to createComponent, which finds the row for an element,
 * builds the widget and registers it by name. Builders receive the skin and can call
 * createComponent again for children, so buildDepth and includeStack limit the recursion. The name
 * map is emptied at each load, before any widget of the new document is registered.
 */
#include "editor/skin/Skin.h"

#include "editor/skin/SkinElements.h"
#include "editor/skin/WidgetFactory.h"
#include "widgets/base/GUIController.h"

namespace
{
// The deepest element nesting of an XML text, measured without building
// anything, so that a hostile document cannot exhaust the stack of the
// recursive parser. Stops counting once past the limit.
bool nestsWithin (const juce::String& text, int limit)
{
    const char* s = text.toRawUTF8();
    const auto skipPast = [&s] (const char* terminator)
    {
        // Without a terminator the pointer goes to the closing zero, which ends the main loop
        // instead of reading past the text.
        const char* end = std::strstr (s, terminator);
        s = end != nullptr ? end + std::strlen (terminator) : s + std::strlen (s);
    };

    int depth = 0;

    while (*s != 0)
    {
        if (*s != '<')
        {
            ++s;
            continue;
        }

        // Comments and CDATA must be tested before the general "<!" case, which ends at the first
        // ">" and would take the rest of their content for tags.
        if (std::strncmp (s, "<!--", 4) == 0)
            skipPast ("-->");
        else if (std::strncmp (s, "<![CDATA[", 9) == 0)
            skipPast ("]]>");
        else if (s[1] == '?')
            skipPast ("?>");
        else if (s[1] == '!')
            skipPast (">");
        else if (s[1] == '/')
        {
            --depth;
            skipPast (">");
        }
        else
        {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            char previous = 0;
            ++s;
            for (; *s != 0; ++s)
            {
                if (quote != 0)
                {
                    if (*s == quote)
                        quote = 0;
                }
                else if (*s == '"' || *s == '\'')
                    quote = *s;
                else if (*s == '>')
                    break;

                previous = *s;
            }

            if (*s == '>')
                ++s;

            // A slash right before the ">" marks an element that closes itself and adds no level.
            // With a limit of 2, <a><b/><c> reaches depth 2 and passes, while <a><b><c> reaches 3
            // and is refused.
            if (previous != '/' && ++depth > limit)
                return false;
        }
    }

    return true;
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

// Returns an invalid tree when the document cannot be had or its version differs; errorText is set
// here only for the version. The name map is cleared first, so names of the previous document are
// gone even when loading fails.
juce::ValueTree Skin::loadGuiTree (const juce::String& documentName)
{
    nameMap.clear();

    auto document = getGuiTree (documentName);
    if (!document.isValid())
        return {};

    // Must run before the comparison, since it sets guiVersion. After a refusal the id, version
    // and application of the refused document remain in the members.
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
    // Looks at direct children only and takes the first panel. An invalid document gives an
    // invalid panel, so the caller needs just one check.
    return document.getChildWithName (SkinElements::Ids::panel);
}

std::unique_ptr<juce::Component> Skin::createRootComponent (const juce::String& documentName)
{
    loadedDocumentName = documentName;

    const auto document = loadGuiTree (documentName);
    const auto panel = findRootPanel (document);
    if (!panel.isValid())
        return nullptr;

    // Keeps the main document on the include stack for the whole build, so an include that names
    // it again is refused.
    IncludeScope main (*this, loadedDocumentName);
    return createComponent (panel);
}

std::unique_ptr<juce::Component> Skin::createComponent (const juce::ValueTree& element)
{
    if (!element.isValid() || buildDepth >= maxNesting)
        return nullptr;

    const auto* row = WidgetFactory::findRow (element.getType().toString());
    if (row == nullptr)
        return nullptr;

    // Counts this build until the function returns by whichever path, so calls nested inside a
    // builder see the higher depth.
    DepthScope depth (buildDepth);
    const auto name = element.getProperty ("name").toString();
    std::unique_ptr<juce::Component> widget;

    switch (row->construction)
    {
    case WidgetFactory::Construction::fromElement:
        if (row->fromElement != nullptr)
            widget = row->fromElement (element, *this);
        break;

    case WidgetFactory::Construction::fromName:
        if (row->fromName != nullptr)
        {
            // The widget knows only its name at this point. A GUIController gets its settings from
            // the XML first and takes over the parameter's value afterwards, so that the update
            // works on the loaded settings.
            widget = row->fromName (name);
            if (auto* controller = dynamic_cast<GUIController*> (widget.get()))
            {
                if (auto xml = element.createXml())
                    controller->loadFromXml (*xml, *this);
                controller->updateFromParameter();
            }
        }
        break;

    case WidgetFactory::Construction::standard:
        widget = SkinElements::createStandardComponent (element);
        break;
    }

    if (widget == nullptr)
        return nullptr;

    // Registered before the hook runs, so an override of componentCreated can already look the
    // widget up. Children created inside the builder were registered earlier than their container.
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

    // Typefaces are kept by exact entry name, so each is created from its data once. Failures are
    // not remembered and are tried again at the next call.
    for (const auto& entry : typefaces)
        if (entry.first == entryName)
            return juce::Font (entry.second);

    juce::MemoryBlock data;
    readData (entryName, data);

    // An entry that yields no bytes (a name in other letter case) makes no
    // typeface from nothing.
    if (data.isEmpty())
        return {};

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        return {};

    typefaces.emplace_back (entryName, typeface);
    return juce::Font (typeface);
}

//==============================================================================
Skin::IncludeScope::IncludeScope (Skin& skin, const juce::String& documentName)
    : owner (skin)
{
    // The main document is the stack's first entry, so includes may nest
    // maxIncludeDepth deep below it.
    allowed = !owner.includeStack.contains (documentName) && owner.includeStack.size() <= maxIncludeDepth;
    // Only an allowed scope adds an entry, and only such a scope removes one. If maxIncludeDepth
    // were 3, includes would pass at stack sizes 1, 2 and 3 and be refused at 4.
    if (allowed)
        owner.includeStack.add (documentName);
}

Skin::IncludeScope::~IncludeScope()
{
    // Removes the last entry whatever its name, so scopes have to end in the reverse order of
    // their creation, as local variables do.
    if (allowed)
        owner.includeStack.remove (owner.includeStack.size() - 1);
}

//==============================================================================
juce::ValueTree Skin::parseDocument (const juce::String& text)
{
    if (!nestsWithin (text, maxNesting))
        return {};

    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        return {};

    return juce::ValueTree::fromXml (*root);
}

int Skin::readGuiVersion (const juce::String& text) noexcept
{
    return (int)SkinElements::parseHexadecimal (text);
}

juce::Uuid Skin::readUuid (const juce::String& text)
{
    // The dashed form has 36 characters; checking this first keeps the fixed positions below
    // inside the text. Anything after the 36th is ignored.
    if (text.length() < 36)
        return juce::Uuid::null();

    // The four separators are not looked at.
    const auto digits = text.substring (0, 8) + text.substring (9, 13) + text.substring (14, 18) +
                        text.substring (19, 23) + text.substring (24, 36);

    juce::uint8 bytes[16] = {};
    for (int i = 0; i < 16; ++i)
    {
        // Two digits make one byte: "3f" gives 3 * 16 + 15 = 63. A character that is no hex digit
        // yields -1 and counts as 0, so malformed text still gives a UUID.
        const auto high = juce::CharacterFunctions::getHexDigitValue (digits[2 * i]);
        const auto low = juce::CharacterFunctions::getHexDigitValue (digits[2 * i + 1]);
        bytes[i] = (juce::uint8) (((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
    }

    return juce::Uuid (bytes);
}
