#include "editor/WidgetFactory.h"

namespace WidgetFactory
{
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
    for (const auto& row : getRows())
        if (type == row.type)
            return &row;

    return nullptr;
}

bool isKnownType (const juce::String& type)
{
    return findRow (type) != nullptr;
}
} // namespace WidgetFactory
