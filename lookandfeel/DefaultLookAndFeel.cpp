/*
 * Paints JUCE widgets in one flat style from a colour table, a shared theme and shared fonts. The
 * constructor fills the table with fixed colours and then theme colours, and a theme change
 * repeats only the second step. Drawing methods look colours up while painting, so new values show
 * at the next repaint. Size and font methods are paired with the painting that fills those sizes,
 * so change both sides together. The constructor also sets JUCE's default minimum text scale,
 * which is process-wide and is not put back by the destructor.
 */
#include "lookandfeel/DefaultLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include "SkorvathBinaryData.h"

namespace
{
// JUCE counts a component as disabled when a parent is, so disabling a panel fades its children
// too. Callers multiply this into a colour's own alpha: 0.8 becomes 0.4 when disabled.
float enabledAlpha (const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.5f;
}

juce::Colour orange()
{
    return juce::Colour (DefaultLookAndFeel::highlightColour);
}

// The check mark is drawn as a round stroke; callers fill the tick shape, so it is outlined once.
juce::Path createTickShape()
{
    juce::Path shape;
    const auto xml = juce::parseXML (
        juce::String::fromUTF8 (SkorvathBinaryData::check_svg, SkorvathBinaryData::check_svgSize));
    // If the image can't be parsed the path stays empty, and filling it draws nothing.
    if (xml == nullptr)
        return shape;

    // Only the first path directly under the root element is used; one nested in a group is not
    // found, and the shape stays empty.
    if (const auto* element = xml->getChildByName ("path"))
    {
        const auto line = juce::Drawable::parseSVGPath (element->getStringAttribute ("d"));
        const auto width = (float)element->getDoubleAttribute ("stroke-width", 2.5);
        // The stroke becomes a closed outline reaching 1.25 units to each side of the line at the
        // default width of 2.5. Filling the bare open line would paint the area between its ends
        // instead.
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (shape, line);
    }
    return shape;
}
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel()
{
    folderImage =
        createDrawableFromSvg (SkorvathBinaryData::new_folder_svg, SkorvathBinaryData::new_folder_svgSize);
    documentImage =
        createDrawableFromSvg (SkorvathBinaryData::document_svg, SkorvathBinaryData::document_svgSize);

    theme->addListener (this);

    // Fitted text is never squeezed sideways.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    // Fixed colours go in first, so an id listed in both tables would end up with its theme
    // colour.
    setFixedColours();
    createArrows();

    // A subclass's override is not called from here, only on later theme changes.
    DefaultLookAndFeel::applyThemeColours();
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // Without this the theme could call guiThemeChanged() on a destroyed object.
    theme->removeListener (this);
}

// Called from the constructor and not on a theme change, so these values stay put when the theme
// switches. They are defaults: a colour set on a component itself wins when that component looks
// it up.
void DefaultLookAndFeel::setFixedColours()
{
    // brighter (0.6) divides each channel's distance from white by 1.6: a channel of 100 is 155
    // away, which shrinks to about 97, giving 158.
    const auto lightOrange = orange().brighter (0.6f);

    const std::pair<int, juce::Colour> fixed[] = {
        {juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (0xff000000)},
        {juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (0xffeb6e2a)},
        {juce::HyperlinkButton::textColourId, juce::Colour (0x00000000)},
        {frameBorderColourId, juce::Colour (0xff000000)},
        {frameTextColourId, juce::Colour (0xffffffff)},
        {0xe000000, lightOrange},
        {0xe000001, orange()},
        {0xe000002, juce::Colour (0xffffffff)},
        {0xe000003, juce::Colour (0xff000000)},
        {0xf006000, juce::Colour (0xffffffff)},
        {0xf006001, juce::Colour (0xff000000)},
        {checkBoxColourId, juce::Colour (0xffffffff)},
        {juce::DrawableButton::backgroundColourId, juce::Colour (0xfff0f0f0)},
        {juce::DrawableButton::backgroundOnColourId, juce::Colour (0xfff0f0f0)},
        {juce::DrawableButton::textColourId, juce::Colour (0xff000000)},
        {juce::TooltipWindow::outlineColourId, juce::Colour (0xff444444)},
        {juce::TooltipWindow::textColourId, juce::Colour (0xff000000)},
        {0, juce::Colour (0xff000000)},
        {1, juce::Colour (0xff808080)},
        {2, juce::Colour (0xffffffff)},
        {3, juce::Colour (0xffffff00)},
        {0xf005000, juce::Colour (0xff7c7c7c)},
        {0xf002200, juce::Colour (0xffd0d0d0)},
        {0xf002201, juce::Colour (0xff000000)},
        {0xf002202, juce::Colour (0xffd0d0d0)},
        {tabBackgroundColourId, juce::Colour (0xffc5c5c5)},
        {tabFrontTextColourId, juce::Colour (0xff000000)},
        {tabOutlineColourId, juce::Colour (0xff5b5b5b)},
        {0xf000000, juce::Colour (0xffe3e3e3)},
        {juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, lightOrange},
        {juce::MidiKeyboardComponent::keyDownOverlayColourId, orange()},
    };

    for (const auto& [id, colour] : fixed)
        setColour (id, colour);
}

// setColour() replaces the stored value for an id, so this can run any number of times. It
// repaints nothing by itself. An override that adds colours needs to call this version too, or the
// ids below keep their old theme's values.
void DefaultLookAndFeel::applyThemeColours()
{
    const auto& c = theme->colours;
    using T = GlobalGuiTheme;
    // Full transparency works as an off switch: drawLabel() skips a background or outline in this
    // colour, and getLabelFont() then reserves no height for the outline.
    const auto none = juce::Colour (0x00000000);

    const std::pair<int, juce::Colour> fromTheme[] = {
        {buttonOutlineColourId, c[T::buttonOutlineColour]},
        {buttonOutlineOnColourId, c[T::buttonOutlineColour]},
        {windowBackgroundColourId, c[T::windowBackgroundColour]},
        {windowFrameColourId, c[T::windowFrameColour]},
        {windowTitleColourId, c[T::windowTitleColour]},
        {buttonIconColourId, c[T::buttonTextColour]},
        {editorTextColourId, c[T::textColour]},
        {editorBackgroundColourId, c[T::editorBackgroundColour]},
        {readOnlyEditorBackgroundColourId, none},
        {juce::Label::textColourId, c[T::textColour]},
        {juce::Label::outlineColourId, none},
        {juce::Label::backgroundColourId, none},
        {juce::TextEditor::backgroundColourId, c[T::editorBackgroundColour]},
        {juce::TextEditor::textColourId, c[T::textColour]},
        {juce::TextEditor::outlineColourId, c[T::editorOutlineColour]},
        {juce::TextEditor::highlightColourId, c[T::accentColour]},
        {juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000)},
        {juce::CaretComponent::caretColourId, c[T::textColour]},
        {juce::TextButton::buttonColourId, c[T::buttonColour]},
        {juce::TextButton::buttonOnColourId, c[T::accentColour]},
        {juce::TextButton::textColourOnId, c[T::accentTextColour]},
        {juce::TextButton::textColourOffId, c[T::buttonTextColour]},
        {juce::PopupMenu::backgroundColourId, c[T::windowBackgroundColour]},
        {juce::PopupMenu::highlightedBackgroundColourId, c[T::accentColour]},
        {juce::PopupMenu::highlightedTextColourId, c[T::accentTextColour]},
        {juce::PopupMenu::textColourId, c[T::textColour]},
        {SkinColourIds::textColourId, c[T::textColour]},
        {juce::ScrollBar::thumbColourId, c[T::scrollbarThumbColour]},
    };

    for (const auto& [id, colour] : fromTheme)
        setColour (id, colour);
}

void DefaultLookAndFeel::guiThemeChanged()
{
    applyThemeColours();
}

// JUCE asks its default look and feel for typefaces, so the faces chosen here reach text only
// while this object is installed as that default.
juce::Typeface::Ptr DefaultLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return fonts->getTypefaceFor (font);
}

// Builds one arrow around the centre (6.5, 6.5) and turns copies of it for the other directions.
// Call it only once: the points are appended to arrowUp, so a second call would leave two outlines
// in it.
void DefaultLookAndFeel::createArrows()
{
    arrowUp.startNewSubPath (4.0f, 11.0f);
    arrowUp.lineTo (4.0f, 8.0f);
    arrowUp.lineTo (1.75f, 8.0f);
    arrowUp.lineTo (6.5f, 1.6f);
    arrowUp.lineTo (11.25f, 8.0f);
    arrowUp.lineTo (9.0f, 8.0f);
    arrowUp.lineTo (9.0f, 11.0f);
    // Closing adds the base of the shaft, from (9, 11) back to (4, 11).
    arrowUp.closeSubPath();

    const auto turn = [this] (float quarterTurns)
    {
        auto rotated = arrowUp;
        // Positive angles turn clockwise on screen because y grows downwards. One quarter turn
        // takes the tip from (6.5, 1.6) to (11.4, 6.5), so the arrow points right.
        rotated.applyTransform (
            juce::AffineTransform::rotation (quarterTurns * juce::MathConstants<float>::halfPi, 6.5f, 6.5f));
        return rotated;
    };

    arrowRight = turn (1.0f);
    arrowDown = turn (2.0f);
    arrowLeft = turn (3.0f);
}

// Directions run clockwise from 0 for up, as JUCE numbers its scrollbar buttons; a value outside 1
// to 3 gives the up arrow. The reference is to a member, so it must not outlive this object.
const juce::Path& DefaultLookAndFeel::getArrow (int direction) const
{
    switch (direction)
    {
    case 1:
        return arrowRight;
    case 2:
        return arrowDown;
    case 3:
        return arrowLeft;
    default:
        return arrowUp;
    }
}

//==============================================================================
void DefaultLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver,
                                            bool isMouseDragging)
{
    const auto active = isMouseOver || isMouseDragging;

    // The right angle sits at the bottom right: a 16 by 16 resizer gets the corners (4, 13), (13,
    // 4) and (13, 13).
    juce::Path triangle;
    triangle.addTriangle (4.0f, (float)h - 3.0f, (float)w - 3.0f, 4.0f, (float)w - 3.0f, (float)h - 3.0f);

    g.setColour (active ? juce::Colour (0xff000000) : juce::Colour (0xff808080));
    g.strokePath (triangle, juce::PathStrokeType (1.0f));
    // The fill comes after the stroke and covers its inner half, leaving a thin dark edge while
    // active. When idle both use the same grey, so no edge shows.
    g.setColour (active ? juce::Colour (0xffccff52) : juce::Colour (0xff808080));
    g.fillPath (triangle);
}

void DefaultLookAndFeel::drawDisclosureTriangle (juce::Graphics& g, int x, int y, int w, int h,
                                                 bool collapsed)
{
    const auto fx = (float)x, fy = (float)y, fw = (float)w, fh = (float)h;

    // A collapsed item points right and an open one points down. In a 16 by 16 box at the origin
    // the corners are (4, 3), (4, 13), (14, 8) when collapsed and (3, 4), (15, 4), (9, 12) when
    // open.
    juce::Path triangle;

    if (collapsed)
        triangle.addTriangle (fx + 4.0f, fy + 3.0f, fx + 4.0f, fy + fh - 3.0f, fx + fw - 2.0f,
                              fy + (float)(h / 2));
    else
        triangle.addTriangle (fx + 3.0f, fy + 4.0f, fx + fw - 1.0f, fy + 4.0f, fx + (float)(w / 2) + 1.0f,
                              fy + fh - 4.0f);

    g.setColour (juce::Colour (0xff808080));
    g.fillPath (triangle);
}

int DefaultLookAndFeel::getDefaultScrollbarWidth()
{
    return 10;
}

int DefaultLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 12;
}

// While this is false JUCE sets no room aside for end buttons, so getScrollbarButtonSize() and
// drawScrollbarButton() matter only under an override that returns true.
bool DefaultLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void DefaultLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int, int,
                                              int direction, bool, bool isMouseOverButton, bool)
{
    const auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);

    if (!bar.isEnabled())
        g.setColour (thumb.withAlpha (0.5f));
    else
        g.setColour (isMouseOverButton ? juce::Colour (0xff000000) : thumb);

    // The path is filled at the size createArrows() gave it; the button's width and height do not
    // scale it.
    g.fillPath (getArrow (direction));
}

void DefaultLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                        int height, bool isScrollbarVertical, int thumbStartPosition,
                                        int thumbSize, bool isMouseOver, bool)
{
    // The track colour is read from this look and the thumb colour from the bar, so a single bar
    // can recolour its thumb but not its track.
    const auto background = findColour (juce::ScrollBar::backgroundColourId);

    if (!background.isTransparent())
    {
        g.setColour (background);
        g.fillRect (x, y, width, height);
    }

    const auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);

    // withAlpha() sets the alpha outright instead of multiplying it, so a disabled thumb is half
    // opaque whatever alpha its colour had. Being disabled also takes priority over the hover
    // colour.
    if (!bar.isEnabled())
        g.setColour (thumb.withAlpha (0.5f));
    else
        g.setColour (isMouseOver ? juce::Colour (0xff000000) : thumb);

    // Three pixels stay free on each long side: at the default width of 10 the thumb is 4 wide.
    // The start position already lies along the bar's length, so x or y is added only across it.
    const auto area = isScrollbarVertical
                          ? juce::Rectangle<int> (x + 3, thumbStartPosition, width - 6, thumbSize)
                          : juce::Rectangle<int> (thumbStartPosition, y + 3, thumbSize, height - 6);
    fillRoundedRect (g, area, 1.5f);
}

void DefaultLookAndFeel::drawProgressBar (juce::Graphics&, juce::ProgressBar&, int, int, double,
                                          const juce::String&)
{
}

void DefaultLookAndFeel::drawLevelMeter (juce::Graphics&, int, int, float)
{
}

void DefaultLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The 20 pixels on the right stay clear of text for the box's arrow: a box 100 wide gets a
    // label 80 wide. The label's height also sets its text size, through getLabelFont().
    label.setBounds (0, 0, box.getWidth() - 20, box.getHeight());
}

void DefaultLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY,
                                          int imageW, int imageH, const juce::Colour& overlayColour,
                                          float imageOpacity, juce::ImageButton& button)
{
    // JUCE dims a disabled image to 0.3; the plug-in's look keeps it a little brighter.
    if (!button.isEnabled())
        imageOpacity *= 1.4f;

    // With JUCE's 0.3 for a disabled button, the base method receives 0.42.
    juce::LookAndFeel_V2::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour,
                                           imageOpacity, button);
}

// Paints just the background and outline, through the same method as other buttons. The image is a
// child component of the button and draws itself on top.
void DefaultLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                             bool isMouseOverButton, bool isButtonDown)
{
    const auto colour =
        button.findColour (button.getToggleState() ? juce::DrawableButton::backgroundOnColourId
                                                   : juce::DrawableButton::backgroundColourId);
    drawButtonBackground (g, button, colour, isMouseOverButton, isButtonDown);
}

//==============================================================================
juce::Rectangle<int> DefaultLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                           juce::Point<int> screenPos, juce::Rectangle<int>)
{
    // Measured with the same font that drawTooltip() uses, as one line; a different font there
    // would clip the text or leave it loose. Text 80 pixels wide gives a box 92 wide, so 6 pixels
    // remain on each side.
    const auto font = getRegularFont();
    return {screenPos.x, screenPos.y, juce::roundToInt (font.getStringWidthFloat (tipText)) + 12,
            juce::roundToInt (font.getHeight()) + 7};
}

void DefaultLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawRoundedBox (g, juce::Rectangle<int> (0, 0, width, height),
                    findColour (juce::TooltipWindow::backgroundColourId),
                    findColour (juce::TooltipWindow::outlineColourId), 4.0f, 1.2f);

    g.setFont (getRegularFont());
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

//==============================================================================
juce::Font DefaultLookAndFeel::getRegularFont()
{
    return fonts->regularFont;
}

juce::Font DefaultLookAndFeel::getBoldFont()
{
    return fonts->boldFont;
}

// Unlike drawLabel(), this paints text only: no background, no outline and no check for a label
// being edited. The size still comes from getLabelFont().
void DefaultLookAndFeel::drawHardLabel (juce::Graphics& g, juce::Label& label)
{
    const auto border = label.getBorderSize();

    g.setFont (getLabelFont (label));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (enabledAlpha (label)));
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop(),
                      label.getWidth() - border.getLeftAndRight(),
                      label.getHeight() - border.getTopAndBottom(), label.getJustificationType(), 0);
}

juce::Font DefaultLookAndFeel::getWindowTitleFont()
{
    // withHeight() returns a changed copy, so the shared bold font keeps its own size for other
    // users.
    return fonts->boldFont.withHeight (15.0f);
}

juce::Font DefaultLookAndFeel::getPanelFont()
{
    return fonts->boldFont;
}

juce::Font DefaultLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fonts->regularFont;
}

juce::Font DefaultLookAndFeel::getPopupMenuFont()
{
    return fonts->regularFont.withHeight (16.0f);
}

void DefaultLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth,
                                                    int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Without a standard height the row is 11 high, which puts the line that
        // drawPopupMenuItem() draws 5 pixels down exactly in the middle.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 11;
        return;
    }

    auto font = getPopupMenuFont();

    // Keeps the row at least 1.3 times as high as its text. The 16 pixel menu font is reduced only
    // in rows under 20.8 pixels: a 20 pixel row brings it to about 15.4.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float)standardMenuItemHeight / 1.3f)
        font.setHeight ((float)standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 24;
    // The extra 2.5 row heights leave room beside the text, such as for the tick and the submenu
    // arrow: a 24 pixel row adds 60 pixels to the text width.
    idealWidth = (int)((float)idealHeight * 2.5f + font.getStringWidthFloat (text));
}

void DefaultLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0xff000000));
    // The frame is 2 pixels thick, but the fill starts 1 pixel in and covers its inner half, so an
    // opaque background leaves a 1 pixel border. Drawing in the other order would leave both
    // pixels black.
    g.drawRect (0, 0, width, height, 2);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    // The limits at zero keep a menu under 2 pixels wide or high from passing a negative size.
    g.fillRect (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));
}

void DefaultLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted,
                                            bool isTicked, bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Read at drawing time, so an open menu follows the theme too.
        g.setColour (theme->colours[GlobalGuiTheme::separatorColour]);
        g.fillRect (area.getX() + 5, area.getY() + 5, area.getWidth() - 10, 1);
        return;
    }

    // Separators have returned by now, hence the fixed false. The base method calls back into
    // getPopupMenuFont() and getTickShape(), so those overrides shape the row as well.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
}

juce::Path DefaultLookAndFeel::getTickShape (float)
{
    // The image is parsed on the first call and the result is kept for the life of the program,
    // even if it is empty. Callers get a copy, so transforming it leaves the shared shape alone.
    static const juce::Path tick = createTickShape();
    return tick;
}

void DefaultLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::backgroundColourId);

    // The radius of 4 matches the one in drawTextEditorOutline(); if they differ, the fill shows
    // outside the outline's corners or leaves gaps there.
    if (!colour.isTransparent())
        fillRoundedRect (g, editor.getLocalBounds(), colour.withMultipliedAlpha (enabledAlpha (editor)),
                         4.0f);
}

void DefaultLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::outlineColourId);

    if (!colour.isTransparent())
        drawRoundedOutline (g, editor.getLocalBounds(), colour.withMultipliedAlpha (enabledAlpha (editor)),
                            4.0f, 1.0f);
}

//==============================================================================
float DefaultLookAndFeel::getTextButtonFontScale()
{
    return 0.8f;
}

float DefaultLookAndFeel::getTextButtonInsetRatio()
{
    return 0.5f;
}

// The size follows the button's current height, not the height argument, so set the button's
// bounds before asking. A visible outline takes 2 pixels first: with the default scale, a 24 pixel
// button gets 22 * 0.8 = 17.6, or 19.2 without an outline.
juce::Font DefaultLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    const auto hasOutline = !button.findColour (buttonOutlineColourId).isTransparent();
    const auto height = (float)(hasOutline ? button.getHeight() - 2 : button.getHeight());
    return fonts->buttonFont.withHeight (height * getTextButtonFontScale());
}

void DefaultLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool, bool isButtonDown)
{
    if (!backgroundColour.isTransparent())
        fillRoundedRect (
            g, button.getLocalBounds(),
            pressedColour (backgroundColour, isButtonDown).withMultipliedAlpha (enabledAlpha (button)), 4.0f);

    // Drawn after the fill so that the outline stays on top, and outside the condition so that a
    // button with a transparent background still gets it.
    drawButtonOutline (g, button);
}

void DefaultLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton,
                                         bool isButtonDown)
{
    const auto inset = (int)((float)button.getHeight() * getTextButtonInsetRatio());
    auto area = button.getLocalBounds();
    // setLeft() keeps the right edge in place, so the width has to be set afterwards to free the
    // same margin on the right. A 100 by 24 button has an inset of 12 and a text area from 12 to
    // 88. The limit at zero covers buttons narrower than both margins.
    area.setLeft (inset);
    area.setWidth (juce::jmax (0, button.getWidth() - 2 * inset));

    drawButtonLabel (g, button, isMouseOverButton, isButtonDown, area,
                     getTextButtonFont (button, button.getHeight()), juce::Justification::centred);
}

int DefaultLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto font = getTextButtonFont (button, buttonHeight);
    // Adds the two margins that drawButtonText() takes off again, so both must use the same ratio.
    // At 0.5 they come to one button height together: 24 pixels for a height of 24.
    return font.getStringWidth (button.getButtonText()) +
           (int)(getTextButtonInsetRatio() * (float)buttonHeight * 2.0f);
}

//==============================================================================
juce::Font DefaultLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto outline = label.findColour (juce::Label::outlineColourId).isTransparent() ? 0 : 2;
    const auto border = label.getBorderSize().getTopAndBottom();
    // Outline and border overlap, so the larger one is taken off, not their sum. A 20 pixel label
    // with 1 pixel of border above and below gives 18 * 0.8 = 14.4, with or without an outline.
    const auto height = (float)(label.getHeight() - juce::jmax (outline, border)) * 0.8f;

    // A label asked to be bold (a bar slider's value box) keeps it.
    const auto& face = label.getFont().isBold() ? fonts->boldFont : fonts->defaultFont;
    return face.withHeight (height);
}

void DefaultLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto alpha = enabledAlpha (label);
    const auto background = label.findColour (juce::Label::backgroundColourId);

    if (!background.isTransparent())
        fillRoundedRect (g, label.getLocalBounds(), background.withMultipliedAlpha (alpha), 4.0f);

    // During editing the label's text editor shows the text, so drawing it here as well would
    // double it. Background and outline are still painted.
    if (!label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int)((float)area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    const auto outline = label.findColour (juce::Label::outlineColourId);

    if (!outline.isTransparent())
        drawRoundedOutline (g, label.getLocalBounds(), outline.withMultipliedAlpha (alpha), 4.0f, 1.0f);
}

//==============================================================================
juce::Font DialogButtonLF::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The base version supplies the typeface and style, and its height is then replaced, so the
    // text stays at 14.5 however tall the button is. getTextButtonWidthToFitText() picks up this
    // override too, so measured widths match.
    return DefaultLookAndFeel::getTextButtonFont (button, buttonHeight).withHeight (14.5f);
}
