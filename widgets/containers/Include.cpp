/*
 * Builds the panel of the included document in the constructor and takes over its size, so the
 * extent is final once construction ends. Without a component it becomes a 100 by 100 icon, and
 * only then does paint draw anything.
 */
#include "widgets/containers/Include.h"

#include "skin/PackageSkin.h"
#include "skin/SkinElements.h"

Include::Include (const juce::ValueTree& element, Skin& skin)
{
    setName (element.getProperty ("name").toString());

    if (element.isValid())
    {
        setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                            SkinElements::getCoordinate (element, "y"));

        const auto documentName =
            element.getProperty ("source").toString() + PackageSkin::guiDocumentExtension;
        // Lives to the end of this block and so spans createComponent, during which nested
        // includes open their own scope on the same skin.
        const Skin::IncludeScope scope (skin, documentName);

        if (scope.isAllowed())
        {
            const auto document = skin.readDocument (documentName);
            const auto panel = document.getChildWithName (SkinElements::Ids::panel);
            included = skin.createComponent (panel);
        }
    }

    if (included != nullptr)
    {
        addAndMakeVisible (*included);
        setSize (included->getWidth(), included->getHeight());
    }
    else
    {
        setIcon (this, SkinElements::createIcon (SkinElements::IconIds::include), 100, 100);
    }
}

Include::~Include() = default;

void Include::paint (juce::Graphics& g)
{
    if (included != nullptr)
        return;

    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);
}
