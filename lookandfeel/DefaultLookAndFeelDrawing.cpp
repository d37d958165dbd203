// The shared drawing functions, fonts and standard icons of DefaultLookAndFeel.

#include "lookandfeel/DefaultLookAndFeel.h"

#include "SkorvathBinaryData.h"

namespace
{
// A non-owning view of one SVG in the program's embedded data: a pointer and its byte count.
// Copies are cheap and nothing has to be freed.
struct EmbeddedSvg
{
    const char* data;
    int size;
};

// Pastes the icon's name into the two symbols of its resource, so SKORVATH_ICON (close) gives
// EmbeddedSvg { SkorvathBinaryData::close_svg, SkorvathBinaryData::close_svgSize }. Keywords such
// as delete and import work as names because they only ever appear inside a longer identifier. A
// name without a matching resource does not compile.
#define SKORVATH_ICON(name)                                                                                  \
    EmbeddedSvg                                                                                              \
    {                                                                                                        \
        SkorvathBinaryData::name##_svg, SkorvathBinaryData::name##_svgSize                                   \
    }

// The position in this table is the icon's public index, so entries must keep their order. The
// search icon is listed twice on purpose of numbering: it fills 17 and 18, which leaves reload at
// 19. With too few entries the rest would be zero-filled, and createDrawableFromSvg turns such an
// entry into null.
const EmbeddedSvg standardIcons[DefaultLookAndFeel::numStandardIcons] = {
    SKORVATH_ICON (close),       SKORVATH_ICON (settings),    SKORVATH_ICON (save),
    SKORVATH_ICON (open),        SKORVATH_ICON (copy),        SKORVATH_ICON (down),
    SKORVATH_ICON (up),          SKORVATH_ICON (left),        SKORVATH_ICON (right),
    SKORVATH_ICON (arrow_right), SKORVATH_ICON (arrow_left),  SKORVATH_ICON (back),
    SKORVATH_ICON (arrow_up),    SKORVATH_ICON (add),         SKORVATH_ICON (delete),
    SKORVATH_ICON (new_folder),  SKORVATH_ICON (edit),        SKORVATH_ICON (search),
    SKORVATH_ICON (search),      SKORVATH_ICON (reload),      SKORVATH_ICON (import),
    SKORVATH_ICON (export),      SKORVATH_ICON (midi),        SKORVATH_ICON (power),
    SKORVATH_ICON (record),      SKORVATH_ICON (speaker),     SKORVATH_ICON (tag),
    SKORVATH_ICON (user),        SKORVATH_ICON (information),
};

#undef SKORVATH_ICON

// Leaves the path unchanged for an empty area. In maskRoundedCorners this means that an area at
// most 2 pixels wide or high has no inner shape and is filled completely with the mask colour.
void addRoundedRectangle (juce::Path& path, juce::Rectangle<float> area, float cornerSize)
{
    if (!area.isEmpty())
        path.addRoundedRectangle (area, cornerSize);
}
} // namespace

std::unique_ptr<juce::Drawable> DefaultLookAndFeel::createDrawableFromSvg (const void* svgText,
                                                                           size_t numBytes)
{
    // An absent or empty text gives null here, before any parsing.
    if (svgText == nullptr || numBytes == 0)
        return nullptr;

    // The byte count must fit in an int: JUCE takes a negative size to mean "read up to the
    // terminating zero".
    juce::XmlDocument document (juce::String::fromUTF8 (static_cast<const char*> (svgText), (int)numBytes));

    // Only the outer element is read before the tag is known.
    if (auto svg = document.getDocumentElementIfTagMatches ("svg"))
        if (auto full = document.getDocumentElement())
            return juce::Drawable::createFromSVG (*full);

    // Reached when the root element has another tag or when the full parse fails after the tag has
    // matched.
    return nullptr;
}

// Parses the SVG anew on each call and hands the caller a drawable of its own, so changing one
// result does not affect another.
std::unique_ptr<juce::Drawable> DefaultLookAndFeel::createStandardIcon (unsigned int index)
{
    // The index is unsigned, so a negative value converted to it becomes very large and is refused
    // by this one test.
    if (index >= numStandardIcons)
        return nullptr;

    const auto& icon = standardIcons[index];
    return createDrawableFromSvg (icon.data, (size_t)icon.size);
}

void DefaultLookAndFeel::setStandardIcon (juce::DrawableButton& button, unsigned int index)
{
    // setImages makes its own copy, so the drawable may be destroyed when this function returns.
    // The index must be a valid one, since JUCE expects a normal image here.
    const auto icon = createStandardIcon (index);
    button.setImages (icon.get());
}

juce::Font DefaultLookAndFeel::getDefaultFont (int height)
{
    // A static function cannot use the fonts member, so it takes its own reference to the shared
    // instance. That is the same object the look-and-feels hold; if nobody holds it, the fonts are
    // created for this call and released after it.
    const juce::SharedResourcePointer<EmbeddedFonts> fonts;
    // withHeight returns a changed copy and leaves the shared font alone. A height of 20 gives a
    // font 16 high.
    return fonts->defaultFont.withHeight ((float)height * 0.8f);
}

//==============================================================================
void DefaultLookAndFeel::fillRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.fillRoundedRectangle (area, cornerSize);
}

void DefaultLookAndFeel::fillRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                                          float cornerSize)
{
    // The colour stays set in the graphics context after the call; this holds for the other
    // helpers that take a colour too.
    g.setColour (colour);
    fillRoundedRect (g, area, cornerSize);
}

void DefaultLookAndFeel::fillRoundedRect (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize)
{
    fillRoundedRect (g, area.toFloat(), cornerSize);
}

void DefaultLookAndFeel::fillRoundedRect (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                                          float cornerSize)
{
    fillRoundedRect (g, area.toFloat(), colour, cornerSize);
}

void DefaultLookAndFeel::drawRoundedOutline (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                             float thickness)
{
    // JUCE centres a stroke on its path, so half the line would fall outside without the inset.
    // With thickness 1 and corner 4 the path runs 0.5 inside the area with corner 3.5, and the
    // line covers the outermost pixel exactly.
    const auto half = thickness * 0.5f;
    g.drawRoundedRectangle (area.reduced (half), cornerSize - half, thickness);
}

void DefaultLookAndFeel::drawRoundedOutline (juce::Graphics& g, juce::Rectangle<float> area,
                                             juce::Colour colour, float cornerSize, float thickness)
{
    g.setColour (colour);
    drawRoundedOutline (g, area, cornerSize, thickness);
}

void DefaultLookAndFeel::drawRoundedOutline (juce::Graphics& g, juce::Rectangle<int> area,
                                             juce::Colour colour, float cornerSize, float thickness)
{
    drawRoundedOutline (g, area.toFloat(), colour, cornerSize, thickness);
}

void DefaultLookAndFeel::drawRoundedBox (juce::Graphics& g, juce::Rectangle<float> area,
                                         juce::Colour fillColour, juce::Colour outlineColour,
                                         float cornerSize, float thickness)
{
    // A side shorter than 3 pixels leaves nothing to fill inside the 1-pixel inset.
    const auto inner = juce::Rectangle<float> (area.getX() + 1.0f, area.getY() + 1.0f,
                                               area.getWidth() < 3.0f ? 0.0f : area.getWidth() - 2.0f,
                                               area.getHeight() < 3.0f ? 0.0f : area.getHeight() - 2.0f);
    // A box of 10 x 10 at (0, 0) is filled from (1, 1) with 8 x 8. One that is 2.5 wide gets width
    // 0 here and shows its outline only.
    if (!inner.isEmpty())
        fillRoundedRect (g, inner, fillColour, cornerSize);

    // Drawn after the fill, so that a line thicker than the 1-pixel inset lies on top of it.
    drawRoundedOutline (g, area, outlineColour, cornerSize, thickness);
}

void DefaultLookAndFeel::drawRoundedBox (juce::Graphics& g, juce::Rectangle<int> area,
                                         juce::Colour fillColour, juce::Colour outlineColour,
                                         float cornerSize, float thickness)
{
    drawRoundedBox (g, area.toFloat(), fillColour, outlineColour, cornerSize, thickness);
}

void DefaultLookAndFeel::fillRoundedRectOnSide (juce::Graphics& g, juce::Rectangle<float> area, int side,
                                                juce::Colour colour, float cornerSize)
{
    // The flags are compared for equality, not tested as bits: left and bottom combined (17) match
    // none of the three and round the top.
    const auto left = side == juce::Justification::left;
    const auto right = side == juce::Justification::right;
    const auto bottom = side == juce::Justification::bottom;
    const auto top = !(left || right || bottom);

    juce::Path path;
    // The four flags stand for top left, top right, bottom left and bottom right. For side left
    // only the first and third are true, so both right corners stay square.
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize,
                              cornerSize, top || left, top || right, bottom || left, bottom || right);
    g.setColour (colour);
    g.fillPath (path);
}

void DefaultLookAndFeel::maskRoundedCorners (juce::Graphics& g, juce::Rectangle<float> area,
                                             juce::Colour maskColour, juce::Colour outlineColour,
                                             float cornerSize, float thickness)
{
    juce::Path corners;
    corners.addRectangle (area);
    addRoundedRectangle (corners, area.reduced (1.0f), cornerSize);
    // With the even-odd rule, points inside both shapes count twice and stay unpainted, so
    // whatever was drawn there before remains visible. Non-zero winding would fill the whole area
    // with the mask colour.
    corners.setUsingNonZeroWinding (false);

    g.setColour (maskColour);
    g.fillPath (corners);

    // The mask also fills the 1-pixel rim between the two shapes; the outline has to come last to
    // be seen on top of it.
    drawRoundedOutline (g, area, outlineColour, cornerSize, thickness);
}

void DefaultLookAndFeel::maskRoundedCorners (juce::Graphics& g, juce::Rectangle<int> area,
                                             juce::Colour maskColour, juce::Colour outlineColour,
                                             float cornerSize, float thickness)
{
    maskRoundedCorners (g, area.toFloat(), maskColour, outlineColour, cornerSize, thickness);
}

void DefaultLookAndFeel::drawRectOutline (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour,
                                          int thickness)
{
    g.setColour (colour);
    g.drawRect (area, thickness);
}

void DefaultLookAndFeel::fillRectangle (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (area);
}

void DefaultLookAndFeel::drawHorizontalLine (juce::Graphics& g, juce::Rectangle<int> area,
                                             juce::BorderSize<int> border, juce::Colour colour)
{
    g.setColour (colour);
    // For an area 200 wide with borders of 10 left and right and 5 at the top, the line starts at
    // (10, 5) and is 180 wide. Pass an area that starts at (0, 0), such as local bounds, for the
    // line to fall inside it.
    g.fillRect (border.getLeft(), border.getTop(), area.getWidth() - border.getLeftAndRight(), 1);
}

juce::Colour DefaultLookAndFeel::chooseStateColour (bool on, bool enabled, bool, juce::Colour onColour,
                                                    juce::Colour offColour)
{
    const auto colour = on ? onColour : offColour;
    // withAlpha replaces the alpha instead of scaling it, so a translucent colour also comes out
    // at 0.5 when disabled.
    return enabled ? colour : colour.withAlpha (0.5f);
}

juce::Colour DefaultLookAndFeel::chooseStateColour (bool on, bool enabled, juce::Colour onColour,
                                                    juce::Colour offColour)
{
    return chooseStateColour (on, enabled, false, onColour, offColour);
}

juce::Colour DefaultLookAndFeel::pressedColour (juce::Colour colour, bool down)
{
    return down ? colour.darker (0.15f) : colour;
}

juce::Colour DefaultLookAndFeel::getButtonTextColour (juce::Button& button, bool highlighted)
{
    // The text-button colour ids are looked up on the button itself, so other kinds of button can
    // use this too. A colour set on the button wins over the look-and-feel's.
    return chooseStateColour (button.getToggleState(), button.isEnabled(), highlighted,
                              button.findColour (juce::TextButton::textColourOnId),
                              button.findColour (juce::TextButton::textColourOffId));
}

void DefaultLookAndFeel::drawButtonLabel (juce::Graphics& g, juce::Button& button, bool highlighted, bool,
                                          juce::Rectangle<int> textArea, const juce::Font& font,
                                          juce::Justification justification)
{
    g.setColour (getButtonTextColour (button, highlighted));
    g.setFont (font);
    g.drawText (button.getButtonText(), textArea, justification, false);
}

void DefaultLookAndFeel::drawFlatButtonBackground (juce::Graphics& g, juce::Rectangle<int> area,
                                                   juce::Button& button, juce::Colour colour,
                                                   bool highlighted)
{
    if (button.isDown())
        colour = colour.darker (0.75f);

    // Darkening keeps the alpha, so a transparent colour is still transparent here. Returning now
    // skips the focus outline as well as the box.
    if (colour.isTransparent())
        return;

    // Disabled takes precedence: a disabled button is faded but never tinted, even when
    // highlighted. The alpha is scaled, so 0.8 becomes 0.4.
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    else if (highlighted)
        colour = colour.interpolatedWith (juce::Colour (highlightColour), 0.25f);

    fillRoundedRect (g, area, colour, 1.5f);

    // The argument false means that focus on a child component does not count. The outline follows
    // the button's whole bounds, not the area passed in, so the graphics origin must be the
    // button's.
    if (button.hasKeyboardFocus (false))
        drawRectOutline (g, button.getLocalBounds(), juce::Colours::white, 1);
}

void DefaultLookAndFeel::drawButtonOutline (juce::Graphics& g, juce::Button& button)
{
    const auto colour =
        button.findColour (button.getToggleState() ? buttonOutlineOnColourId : buttonOutlineColourId);

    if (colour.isTransparent())
        return;

    // Scaling the alpha keeps a translucent outline translucent: 0.6 becomes 0.3 when the button
    // is disabled.
    drawRoundedOutline (g, button.getLocalBounds(),
                        colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f), 4.0f, 1.0f);
}

void DefaultLookAndFeel::applyDefaultButtonColours (juce::TextButton& button, const GlobalGuiTheme& theme)
{
    // The colours are copied onto the button, where they override the look-and-feel's. They do not
    // follow later theme changes by themselves, so this has to be called again after one.
    button.setColour (juce::TextButton::buttonColourId, theme.colours[GlobalGuiTheme::defaultButtonColour]);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}
