#pragma once

#include "widgets/base/AnimatedComponent.h"

class Skin;

/** Shows one picture of a list of skin images, chosen by index through the frame interface.
    Nothing in the product binds it to a parameter.

    Skin element "ImgPictureDisplay": "x", "y", "w", "h" and a child "pictures" whose children
    (of any type) name images of the package in "file"; names that are no image are skipped, so
    indices count valid pictures only. Without a picture to show it is a grey box with an
    outline. The factory gives it the element's name.
*/
class ImgPictureDisplay : public juce::Component, public AnimatedComponent
{
public:
    ImgPictureDisplay (const juce::ValueTree& element, Skin& skin);
    ~ImgPictureDisplay() override;

    int getFrame() const override { return index; }
    /** Clamps to the pictures and repaints; false, and nothing changes, without pictures. */
    bool setFrame (int frame) override;
    int getNumFrames() const override { return pictures.size(); }

    const juce::Array<juce::Image>& getPictures() const noexcept { return pictures; }

    void paint (juce::Graphics& g) override;

private:
    juce::Array<juce::Image> pictures;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgPictureDisplay)
};
