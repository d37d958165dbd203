#pragma once

#include "skin/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The widget factory: makes the widgets of a skin's documents, the root panel
    and everything in it. Its table has one row per element type, in the order
    types are compared. A row without a builder names a widget this build does
    not have yet; its elements build nothing, like an unknown type, until the
    widget's row is filled in (see WidgetFactoryTable.cpp). The skin keeps the
    names, the limits and the include chain of a build (Skin::createComponent).
*/
namespace WidgetFactory
{
enum class Construction
{
    /** Widget (element, skin): reads its own attributes. */
    fromElement,
    /** Widget (name); a GUIController is then configured from the element as
        XML (loadFromXml, updateFromParameter). */
    fromName,
    /** One of the standard widgets of createStandardComponent. */
    standard
};

using ElementBuilder = std::unique_ptr<juce::Component> (*) (const juce::ValueTree& element, Skin& skin);
using NameBuilder = std::unique_ptr<juce::Component> (*) (const juce::String& name);

struct Row
{
    const char* type;
    Construction construction;
    ElementBuilder fromElement = nullptr;
    NameBuilder fromName = nullptr;

    bool isBuilt() const noexcept;
};

/** Builders that fill a row: WidgetFactory::element<ImgKnob> or
    WidgetFactory::named<GFXRocker>. */
template <class Widget> std::unique_ptr<juce::Component> element (const juce::ValueTree& e, Skin& skin)
{
    return std::make_unique<Widget> (e, skin);
}

template <class Widget> std::unique_ptr<juce::Component> named (const juce::String& name)
{
    return std::make_unique<Widget> (name);
}

/** Every row, in the order of comparison. */
const std::vector<Row>& getRows();

/** The row of an element type (exact comparison); null for an unknown type. */
const Row* findRow (const juce::String& type);

/** True when type is one of the element types the factory knows, built or not. */
bool isKnownType (const juce::String& type);

/** The widget tree of a skin's document (the first one for an empty name),
    owned by the caller; null when it cannot be built. */
std::unique_ptr<juce::Component> createRootComponent (Skin& skin, const juce::String& documentName);

/** The widget for an element (Skin::createComponent with this factory), owned
    by the caller; null for an invalid element, an unknown type or a widget
    that cannot be built. */
std::unique_ptr<juce::Component> createComponent (Skin& skin, const juce::ValueTree& element);

/** Builds one of the nine standard widgets from its element; null for any
    other type, and for a standard type whose widget this build has no reader
    for yet. The caller owns the result. */
std::unique_ptr<juce::Component> createStandardComponent (const juce::ValueTree& element);
} // namespace WidgetFactory
