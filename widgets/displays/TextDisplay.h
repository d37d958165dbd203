#pragma once

#include "lookandfeel/SkinColourIds.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/containers/ContainedComponent.h"

#include <optional>

class Skin;

/** One line of text in a box: a skin's value readout, showing the display text of the parameter
    its "param" names; also the base of the preset-name display, and a readout that owners fill
    with setText.

    Under the text it can draw a shadow text in a colour of its own (the unlit cells of a segment
    font), in the same area and with the same justification. Texts that do not fit are cut off.
    Its colours are its own, under SkinColourIds: background, text and shadow.

    Fonts: a font without a typeface of its own (a family name such as "Tahoma", which skins may
    name) is drawn on the typeface the look-and-feel gives for it, so the product's embedded faces
    serve; a font loaded from a skin entry keeps its typeface.

    Skin element "TextDisplay": "name", "x", "y", "w", "h" (150 x 30 when either is not
    positive), "placeholder" (shown while the text is empty), "shadow" (default 200 x U+00A5),
    "justification" (default centredLeft), child "font" ("name" of a font entry, default
    "Tahoma"; "height", default 13; "kerning"), "txtCol" (default black), "bkgCol" and "shdCol"
    (default transparent), "param", child "Container". It does nothing on a mouse press itself.
*/
class TextDisplay : public juce::Component,
                    public ParameterController,
                    public juce::SettableTooltipClient,
                    public ContainedComponent
{
public:
    /** A readout filled in code: "Tahoma" 13, centredLeft, colours from the look-and-feel. */
    TextDisplay (const juce::String& name, const juce::String& text);
    TextDisplay (const juce::ValueTree& element, Skin& skin);
    ~TextDisplay() override;

    /** Each stores the value and repaints when it changed. */
    void setText (const juce::String& newText);
    /** Repaints only while the text is empty, the only time the placeholder shows. */
    void setPlaceholder (const juce::String& newPlaceholder);
    void setShadowText (const juce::String& newShadow);
    /** hasOwnTypeface: the font carries a typeface of its own (a skin's font entry) that the
        look-and-feel must not replace. */
    void setFont (const juce::Font& newFont, bool hasOwnTypeface = false);
    void setJustification (int newFlags);

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getPlaceholder() const noexcept { return placeholder; }
    const juce::String& getShadowText() const noexcept { return shadow; }
    const juce::Font& getFont() const noexcept { return font; }
    int getJustification() const noexcept { return justification; }

    /** The font the texts are drawn in: the set font on the look-and-feel's typeface for it,
        unless it has a typeface of its own. */
    juce::Font getDrawingFont();

    /** The text colour: the component's, else the look-and-feel's, else black. */
    juce::Colour getTextColour();

    /** Where the texts are drawn; the whole component here. Subclasses narrow it. */
    virtual juce::Rectangle<float> getTextArea() const;

    /** The text becomes the parameter's display text. */
    void parameterChanged (Parameter* parameter) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void colourChanged() override;

    /** Default of the "shadow" attribute: 200 x U+00A5. */
    static juce::String getDefaultShadowText();

    /** A font read from a skin element's child "font". */
    struct SkinFont
    {
        juce::Font font;
        /** The font comes from a font entry of the package, with a typeface of its own. */
        bool ownTypeface = false;
    };

    /** The element's child "font": the entry its "name" names (default "Tahoma") through the
        skin (the default font when the package has no usable entry), at its "height" (default 13)
        and with its "kerning" when given, both bounded. Nothing without the child. Shared by the
        text-drawing displays. */
    static std::optional<SkinFont> readFont (const juce::ValueTree& element, Skin& skin);

protected:
    /** Reads every attribute of the element; binds "param" only with bindFromElement, so that a
        subclass can bind with its own acceptsParameter in effect. */
    TextDisplay (const juce::ValueTree& element, Skin& skin, bool bindFromElement);

private:
    juce::String text, placeholder, shadow;
    juce::Font font{"Tahoma", 13.0f, juce::Font::plain};
    bool ownTypeface = false;
    int justification = juce::Justification::centredLeft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextDisplay)
};
