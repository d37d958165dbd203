/*
 * Turns the elements of a skin's document into widgets by looking up each element's type in a
 * table of rows. createRootComponent loads the document's root panel and passes it to
 * createComponent, which gives the skin a TableBuilder; its build finds the row and calls the
 * builder that the row's construction selects. An unknown type or a row without its builder yields
 * null.
 */
#include "editor/WidgetFactory.h"

#include "widgets/base/GUIController.h"

namespace WidgetFactory
{
namespace
{
struct TableBuilder final : public Skin::WidgetBuilder
{
    bool knowsType (const juce::String& type) const override { return isKnownType (type); }

    std::unique_ptr<juce::Component> build (const juce::ValueTree& element, Skin& skin) const override
    {
        const auto* row = findRow (element.getType().toString());
        if (row == nullptr)
            return nullptr;

        switch (row->construction)
        {
        case Construction::fromElement:
            if (row->fromElement != nullptr)
                return row->fromElement (element, skin);
            break;

        case Construction::fromName:
            if (row->fromName != nullptr)
            {
                // A widget that is no GUIController gets just its name; the element's other
                // attributes are not passed to it.
                auto widget = row->fromName (element.getProperty ("name").toString());
                if (auto* controller = dynamic_cast<GUIController*> (widget.get()))
                {
                    if (auto xml = element.createXml())
                        controller->loadFromXml (*xml, skin);
                    controller->updateFromParameter();
                }
                return widget;
            }
            break;

        case Construction::standard:
            return createStandardComponent (element);
        }

        return nullptr;
    }
};
} // namespace

bool Row::isBuilt() const noexcept
{
    switch (construction)
    {
    case Construction::fromElement:
        return fromElement != nullptr;
    case Construction::fromName:
        return fromName != nullptr;
    case Construction::standard:
        return true;
    }
    return false;
}

const Row* findRow (const juce::String& type)
{
    // The search runs from the top and stops at the first match, so a second row of the same type
    // would have no effect.
    for (const auto& row : getRows())
        if (type == row.type)
            return &row;

    return nullptr;
}

bool isKnownType (const juce::String& type)
{
    return findRow (type) != nullptr;
}

std::unique_ptr<juce::Component> createRootComponent (Skin& skin, const juce::String& documentName)
{
    const auto panel = skin.loadRootPanel (documentName);
    if (!panel.isValid())
        return nullptr;

    // The main document is being built too: an include of it builds nothing.
    Skin::IncludeScope main (skin, skin.getLoadedDocumentName());
    // The scope above must still be alive while this call builds the tree, hence the call within
    // the return.
    return createComponent (skin, panel);
}

std::unique_ptr<juce::Component> createComponent (Skin& skin, const juce::ValueTree& element)
{
    // Holds no state, so one instance serves all builds.
    static const TableBuilder builder;
    return skin.createComponent (builder, element);
}
} // namespace WidgetFactory
