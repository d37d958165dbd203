#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class ParameterManager;

/** A loaded skin: GUI documents, images, texts and fonts by entry name, the
    check of a document's header, and what a build of widgets from its
    documents keeps: the names of the widgets, the limits and the include chain.
    The widgets themselves are made by a WidgetBuilder (the editor's widget
    factory, which knows every widget), never by the skin.

    A skin lives only while one skin is loaded and applied: the widgets it built
    outlive it and keep its images and typefaces through their reference counts,
    never a pointer to the skin. Used by one thread at a time (the loading
    thread under the message-manager lock, then the message thread); no lock.
*/
class Skin
{
public:
    /** What makes the widget of an element. */
    class WidgetBuilder
    {
    public:
        virtual ~WidgetBuilder() = default;

        /** True for an element type the builder knows, whether it can build it or not. */
        virtual bool knowsType (const juce::String& type) const = 0;

        /** The widget of an element of a known type, owned by the caller; null when it cannot
            be built. */
        virtual std::unique_ptr<juce::Component> build (const juce::ValueTree& element, Skin& skin) const = 0;
    };

    /** The manager is not owned; widgets bind their parameters through it. */
    explicit Skin (ParameterManager* manager);
    virtual ~Skin();

    virtual juce::Image getImage (const juce::String& entryName) = 0;
    virtual bool hasFile (const juce::String& entryName) = 0;
    /** The entry as text; empty when absent. */
    virtual juce::String readText (const juce::String& entryName) = 0;
    /** The named GUI document (the first one for an empty name); invalid when
        absent or unusable. */
    virtual juce::ValueTree getGuiTree (const juce::String& documentName) = 0;
    /** Appends the entry's bytes; appends nothing when absent. */
    virtual void readData (const juce::String& entryName, juce::MemoryBlock& out) = 0;
    /** Called for every widget the factory built and registered. */
    virtual void componentCreated (juce::Component* widget);

    ParameterManager* getParameterManager() const noexcept { return parameterManager; }

    /** Why the last loadGuiTree failed; empty when it did not fail on the
        version. */
    const juce::String& getErrorText() const noexcept { return errorText; }

    /** The document after the header check; invalid when it is missing or its
        version is not the code's. Clears the name table. */
    juce::ValueTree loadGuiTree (const juce::String& documentName);

    /** Stores the document's "id", "gui_ver" and "application". */
    void readGuiHeader (const juce::ValueTree& document);

    /** The first child of type "Panel"; invalid when there is none. */
    static juce::ValueTree findRootPanel (const juce::ValueTree& document);

    /** The root panel element of a document (the first one for an empty name)
        after the header check; invalid when there is none. The document it read
        is then getLoadedDocumentName(). */
    juce::ValueTree loadRootPanel (const juce::String& documentName);

    const juce::String& getLoadedDocumentName() const noexcept { return loadedDocumentName; }

    /** The widget the builder makes for an element, owned by the caller, or
        null for an invalid element, a type the builder does not know, a widget
        that cannot be built or one beyond the limits below. Registers the
        widget under the element's "name" when that name is still free. Widgets
        built meanwhile build their own elements with the same builder. */
    std::unique_ptr<juce::Component> createComponent (const WidgetBuilder& builder,
                                                      const juce::ValueTree& element);

    /** For a widget that builds elements of its own (a panel's controls, an
        include's panel): createComponent with the builder that is building
        it; null outside a build. */
    std::unique_ptr<juce::Component> createComponent (const juce::ValueTree& element);

    /** A font on the typeface of a font entry (made once, then shared); the
        default font when there is no such entry or it yields no data. */
    juce::Font getFont (const juce::String& entryName);

    /** The widget registered under name, when it is a T. */
    template <class T> T* findComponent (const juce::String& name) const
    {
        return dynamic_cast<T*> (findRegistered (name));
    }

    juce::Component* findRegistered (const juce::String& name) const;

    int getGuiVersion() const noexcept { return guiVersion; }
    const juce::String& getApplication() const noexcept { return application; }
    const juce::Uuid& getId() const noexcept { return id; }

    //==============================================================================
    /** Deepest include chain below the main document. */
    static constexpr int maxIncludeDepth = 8;
    /** Deepest nesting of elements in a document and of widgets the factory
        builds inside one another. */
    static constexpr int maxNesting = 128;
    /** Most widgets one outermost createComponent call builds, its includes'
        widgets counted: documents that include others many times over would
        otherwise multiply at every level. */
    static constexpr int maxWidgets = 8192;
    /** Largest GUI document, and most elements in one. */
    static constexpr int maxDocumentBytes = 4 * 1024 * 1024;
    static constexpr int maxDocumentElements = 65536;

    /** Marks a document as being built for the scope's life, so that a
        document cannot include itself, directly or through others. */
    class IncludeScope
    {
    public:
        IncludeScope (Skin& skin, const juce::String& documentName);
        ~IncludeScope();

        /** False when the document is already being built or the chain is at
            its deepest: the include must then build nothing. */
        bool isAllowed() const noexcept { return allowed; }

    private:
        Skin& owner;
        bool allowed = false;

        JUCE_DECLARE_NON_COPYABLE (IncludeScope)
    };

    /** A GUI document's root element as a value tree, read through the safe XML
        reader; invalid when the bytes are not UTF-8 XML, exceed maxDocumentBytes
        or maxDocumentElements, or nest deeper than maxNesting. Text between the
        elements is dropped. */
    static juce::ValueTree parseDocument (const void* data, size_t numBytes);

    /** The entry's document (parseDocument of its bytes), read once and then kept
        for the skin's life, valid or not; invalid when there is no such entry.
        Includes read their documents here, so a document included many times is
        parsed once. */
    juce::ValueTree readDocument (const juce::String& entryName);

    /** The "gui_ver" text read as a number: its hexadecimal digits, others
        skipped. */
    static int readGuiVersion (const juce::String& text) noexcept;

    /** The UUID of an "id" text in its 8-4-4-4-12 form. */
    static juce::Uuid readUuid (const juce::String& text);

protected:
    /** Implementations tell which document getGuiTree actually read, so the
        main document counts against its own inclusion. */
    void setLoadedDocumentName (const juce::String& name) { loadedDocumentName = name; }

private:
    void registerWidget (const juce::String& name, juce::Component& widget);

    ParameterManager* parameterManager;
    std::map<juce::String, juce::Component::SafePointer<juce::Component>> nameMap;
    std::vector<std::pair<juce::String, juce::Typeface::Ptr>> typefaces;
    juce::String errorText, application, loadedDocumentName;
    juce::Uuid id = juce::Uuid::null();
    int guiVersion = 0;

    std::map<juce::String, juce::ValueTree> documents;
    juce::StringArray includeStack;
    const WidgetBuilder* activeBuilder = nullptr;
    int buildDepth = 0, widgetsStarted = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Skin)
};
