/*
 * Draws one line of text over an optional rounded box and an optional shadow text. Setters
 * compare, store and ask for a repaint, so paint works from stored state; a bound parameter's
 * display text takes the same path through parameterChanged and setText. Typeface and colours are
 * looked up while painting, which lets the look-and-feel supply what the component does not set
 * itself. The element constructor reads geometry, texts, font and colours before it binds the
 * parameter and creates the child container.
 */
#include "widgets/displays/TextDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/DefaultLookAndFeel.h"

#include <cmath>

TextDisplay::TextDisplay (const juce::String& name, const juce::String& initialText)
    : juce::Component (name)
    , text (initialText)
{
    // The text colour comes from the look-and-feel (the theme); no box and no shadow.
    setColour (SkinColourIds::backgroundColourId, juce::Colour (0x00000000));
    // Both colours are set on the component, so findColour returns them without asking the
    // look-and-feel, and paint skips box and shadow while their alpha is 0.
    setColour (SkinColourIds::shadowColourId, juce::Colour (0x00000000));
}

TextDisplay::TextDisplay (const juce::ValueTree& element, Skin& skin)
    : TextDisplay (element, skin, true)
{
}

TextDisplay::TextDisplay (const juce::ValueTree& element, Skin& skin, bool bindFromElement)
    : TextDisplay (SkinElements::getText (element, "name"), {})
{
    // Set before the attributes are read, so a skin's text stays black under any theme unless
    // "txtCol" replaces it below.
    setColour (SkinColourIds::textColourId, juce::Colour (0xff000000));

    setTopLeftPosition (SkinElements::getCoordinate (element, "x"),
                        SkinElements::getCoordinate (element, "y"));
    setSize (SkinElements::getExtent (element, "w"), SkinElements::getExtent (element, "h"));
    // One bad extent replaces both: w = 200 with h = 0 gives 150 x 30, not 200 x 30.
    if (getWidth() <= 0 || getHeight() <= 0)
        setSize (150, 30);

    setPlaceholder (SkinElements::getText (element, "placeholder"));
    // An attribute that is present but empty turns the shadow text off; only a missing one brings
    // the default.
    shadow =
        element.hasProperty ("shadow") ? SkinElements::getText (element, "shadow") : getDefaultShadowText();

    if (element.hasProperty ("justification"))
        setJustification (
            SkinElements::parseJustification (SkinElements::getText (element, "justification")));

    if (const auto skinFont = readFont (element, skin))
        setFont (skinFont->font, skinFont->ownTypeface);

    const std::pair<const char*, int> colours[] = {{"txtCol", SkinColourIds::textColourId},
                                                   {"bkgCol", SkinColourIds::backgroundColourId},
                                                   {"shdCol", SkinColourIds::shadowColourId}};
    // Attributes that are absent leave the earlier colours alone, so box and shadow stay
    // transparent.
    for (const auto& c : colours)
        if (element.hasProperty (c.first))
            setColour (c.second, SkinElements::getColour (element, c.first, {}));

    // While this constructor runs, virtual calls do not reach a subclass's overrides. A subclass
    // therefore passes false and binds in its own constructor.
    if (bindFromElement)
        bindParameter (element, skin.getParameterManager());

    createContainer (element, *this);
}

std::optional<TextDisplay::SkinFont> TextDisplay::readFont (const juce::ValueTree& element, Skin& skin)
{
    const auto fontNode = element.getChildWithName ("font");
    if (!fontNode.isValid())
        return std::nullopt;

    const auto entry =
        fontNode.hasProperty ("name") ? SkinElements::getText (fontNode, "name") : juce::String ("Tahoma");
    // The default font when the package has no such entry (or no usable one).
    SkinFont result;
    result.font = skin.getFont (entry);
    // Both tests are needed: an entry can exist and still yield the default font, which must stay
    // replaceable by the look-and-feel.
    result.ownTypeface =
        skin.hasFile (entry) && result.font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName();

    // Heights beyond any screen would only make glyph caches huge.
    const auto height =
        fontNode.hasProperty ("height") ? fontNode.getProperty ("height").toString().getFloatValue() : 13.0f;
    // Text that is no number reads as 0 and becomes 1, and 5000 becomes 1000. NaN would pass
    // through jlimit unchanged, hence the separate test that falls back to 13.
    result.font.setHeight (juce::jlimit (1.0f, 1000.0f, std::isfinite (height) ? height : 13.0f));

    if (fontNode.hasProperty ("kerning"))
    {
        // The factor is a proportion of the font height: 0.1 at height 13 adds 1.3 units between
        // characters.
        const auto kerning = fontNode.getProperty ("kerning").toString().getFloatValue();
        result.font.setExtraKerningFactor (std::isfinite (kerning) ? juce::jlimit (-1.0f, 10.0f, kerning)
                                                                   : 0.0f);
    }

    return result;
}

TextDisplay::~TextDisplay() = default;

juce::String TextDisplay::getDefaultShadowText()
{
    return juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar)0xa5), 200);
}

void TextDisplay::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void TextDisplay::setPlaceholder (const juce::String& newPlaceholder)
{
    if (newPlaceholder == placeholder)
        return;
    placeholder = newPlaceholder;
    // While a text is shown the new placeholder is only stored; it appears when setText next
    // empties the text and repaints.
    if (text.isEmpty())
        repaint();
}

void TextDisplay::setShadowText (const juce::String& newShadow)
{
    if (newShadow == shadow)
        return;
    shadow = newShadow;
    repaint();
}

void TextDisplay::setFont (const juce::Font& newFont, bool hasOwnTypeface)
{
    // The flag is compared too, because the same font can be drawn on another typeface once the
    // flag changes.
    if (newFont == font && hasOwnTypeface == ownTypeface)
        return;
    font = newFont;
    ownTypeface = hasOwnTypeface;
    repaint();
}

void TextDisplay::setJustification (int newFlags)
{
    if (newFlags == justification)
        return;
    justification = newFlags;
    repaint();
}

juce::Font TextDisplay::getDrawingFont()
{
    if (ownTypeface)
        return font;

    auto typeface = getLookAndFeel().getTypefaceForFont (font);
    if (typeface == nullptr)
        return font;

    // A font built from a typeface starts with default metrics, so height, scale, kerning and
    // underline have to be carried over. Bold and italic come with the typeface itself.
    juce::Font drawn (typeface);
    drawn.setHeight (font.getHeight());
    drawn.setHorizontalScale (font.getHorizontalScale());
    drawn.setExtraKerningFactor (font.getExtraKerningFactor());
    drawn.setUnderline (font.isUnderlined());
    return drawn;
}

juce::Rectangle<float> TextDisplay::getTextArea() const
{
    return getLocalBounds().toFloat();
}

void TextDisplay::parameterChanged (Parameter* parameter)
{
    // Only the first bound parameter supplies the text; a call for another one is ignored.
    if (parameter == getParameter (0))
        setText (parameter->getDisplayText());
}

void TextDisplay::paint (juce::Graphics& g)
{
    const auto background = findColour (SkinColourIds::backgroundColourId);
    if (background.getAlpha() != 0)
        DefaultLookAndFeel::fillRoundedRect (g, getLocalBounds(), background, 3.5f);

    // The box above fills the whole component, while the texts keep to this area, which a subclass
    // may make smaller.
    const auto area = getTextArea();
    const juce::Justification placement (justification);
    g.setFont (getDrawingFont());

    const auto shadowColour = findColour (SkinColourIds::shadowColourId);
    if (shadowColour.getAlpha() != 0)
    {
        g.setColour (shadowColour);
        // The shadow goes first so that the text lies on top of it. Passing false turns ellipses
        // off in both calls, so an overlong text is cut at the edge and its characters keep their
        // places.
        g.drawText (shadow, area, placement, false);
    }

    g.setColour (getTextColour());
    g.drawText (text.isNotEmpty() ? text : placeholder, area, placement, false);
}

juce::Colour TextDisplay::getTextColour()
{
    // A look-and-feel other than the product's may not know the id: black then.
    const auto id = SkinColourIds::textColourId;
    // Asking the look-and-feel first avoids findColour's assertion for an id that is not
    // registered.
    return isColourSpecified (id) || getLookAndFeel().isColourSpecified (id) ? findColour (id)
                                                                             : juce::Colour (0xff000000);
}

void TextDisplay::colourChanged()
{
    repaint();
}
