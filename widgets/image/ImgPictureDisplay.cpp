/*
 * Loads its pictures once, at construction, and draws the one that setFrame last selected,
 * starting with the first.
 */
#include "widgets/image/ImgPictureDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"

ImgPictureDisplay::ImgPictureDisplay (const juce::ValueTree& element, Skin& skin)
{
    setBounds (SkinElements::getBounds (element));

    for (const auto& entry : element.getChildWithName ("pictures"))
    {
        const auto picture = skin.getImage (SkinElements::getText (entry, "file"));
        if (picture.isValid())
            pictures.add (picture);
    }
}

ImgPictureDisplay::~ImgPictureDisplay() = default;

bool ImgPictureDisplay::setFrame (int frame)
{
    if (pictures.isEmpty())
        return false;

    // With 3 pictures, frame 7 becomes 2 and frame -1 becomes 0.
    index = juce::jlimit (0, pictures.size() - 1, frame);
    repaint();
    return true;
}

void ImgPictureDisplay::paint (juce::Graphics& g)
{
    // The index starts at 0 and setFrame keeps it in range, so this branch is taken only when no
    // picture was loaded.
    if (!juce::isPositiveAndBelow (index, pictures.size()))
    {
        g.fillAll (juce::Colour (0xff808080));
        // The context's colour at the start of painting: opaque black.
        g.setColour (juce::Colour (0xff000000));
        g.drawRect (getLocalBounds(), 1);
        return;
    }

    g.drawImageAt (pictures.getReference (index), 0, 0);
}
