#include "lookandfeel/dialogs/AboutWindow.h"

#include "SkorvathBinaryData.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "lookandfeel/dialogs/WindowComponent.h"
#include "plugin/BasePlugin.h"

namespace
{
juce::Font aboutFont()
{
    return juce::Font ("Tahoma", 16.0f, juce::Font::plain);
}

int countLines (const juce::String& text)
{
    // The pair must be replaced before the single return. "a\r\nb" then gives two lines; the other
    // order would turn it into "a\n\nb" and count three.
    const auto unified = text.replace ("\r\n", "\n").replace ("\r", "\n");
    return juce::StringArray::fromLines (unified).size();
}
} // namespace

//==============================================================================
CreditsText::CreditsText (const juce::String& creditsText)
    : numberOfLines (countLines (creditsText))
{
    label.setText (creditsText, juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setFont (juce::Font ("Tahoma", 13.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredTop);
    // Clicks on the credits fall through to whatever lies beneath them.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    setInterceptsMouseClicks (false, false);
}

CreditsText::~CreditsText()
{
    // The label is destroyed before the base classes, so the timer has to be stopped here for no
    // tick to reach a dead label.
    stopTimer();
}

void CreditsText::startScrolling()
{
    startTimer (scrollIntervalMs);
    // The text starts 5 pixels below the visible area, so each start scrolls it in from the
    // bottom, wherever the last run stopped.
    label.setTopLeftPosition (0, getHeight() + 5);
}

void CreditsText::stopScrolling()
{
    stopTimer();
}

void CreditsText::resized()
{
    // The label is made as tall as its whole text, because timerCallback uses its bottom edge to
    // tell when the last line has left. Laying out also puts a running scroll back to its start.
    const auto textHeight = juce::jmax (0, (int)((float)numberOfLines * label.getFont().getHeight()));
    label.setBounds (0, getHeight() + 5, getWidth(), textHeight);
}

void CreditsText::timerCallback()
{
    label.setTopLeftPosition (0, label.getY() - 1);

    // In an area 225 high with a text 100 high, y runs from 230 down to -101. There the bottom is
    // -1, the text is fully gone, and it jumps back to 230.
    if (label.getBottom() < 0)
        label.setTopLeftPosition (0, getHeight() + 5);
}

//==============================================================================
AboutWindow::InfoPane::ExtraInfo::ExtraInfo (const BasePlugin& plugin)
    : link (plugin.getWebPage(), juce::URL (plugin.getWebPage()))
{
    const auto font = aboutFont();

    // HyperlinkButton makes its URL the tooltip, which would only repeat the visible text.
    link.setTooltip ({});
    link.setWantsKeyboardFocus (false);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colours::white);
    // Underlined at the labels' size and weight: in bold, its i's lose their dots to the stems
    // at the smaller sizes.
    link.setFont (font.withHeight (linkFontHeight).withStyle (juce::Font::underlined), false,
                  juce::Justification::centred);

    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setFont (font);
    versionLabel.setText (makeVersionLine (plugin.getVersion(), BasePlugin::getOperatingSystemName(),
                                           plugin.getPlatform(), plugin.getPluginFormatName(),
                                           BasePlugin::getProcessorArchitectureName()),
                          juce::dontSendNotification);

    noticeLabel.setJustificationType (juce::Justification::centred);
    noticeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    noticeLabel.setFont (font);
    noticeLabel.setText (makeNoticeText (plugin.getYear(), plugin.getBuildDate()),
                         juce::dontSendNotification);

    addAndMakeVisible (link);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (noticeLabel);
}

void AboutWindow::InfoPane::ExtraInfo::resized()
{
    // Three rows as high as their texts need, so no glyph is cut at a row's edge.
    link.setBounds (0, 0, getWidth(), rowHeight);
    versionLabel.setBounds (0, rowHeight, getWidth(), rowHeight);
    noticeLabel.setBounds (0, 2 * rowHeight, getWidth(), rowHeight);
}

//==============================================================================
AboutWindow::InfoPane::InfoPane (AboutWindow& window, const BasePlugin& plugin,
                                 std::unique_ptr<juce::Drawable> productLogo)
    : logo (std::move (productLogo))
    , closeButton ("CloseButton", juce::DrawableButton::ImageFitted)
    , extraInfo (plugin)
{
    // The logo is drawn in black; on this pane it is white.
    if (logo != nullptr)
        logo->replaceColour (juce::Colours::black, juce::Colours::white);

    WindowComponent::setCloseButtonImages (closeButton);
    closeButton.setWantsKeyboardFocus (false);
    closeButton.setSize (25, 25);
    closeButton.setEdgeIndent (5);
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    closeButton.setColour (DefaultLookAndFeel::buttonOutlineColourId, juce::Colour (0x00000000));
    // The pane only owns the button; the window handles the click in buttonClicked and unregisters
    // in its destructor.
    closeButton.addListener (&window);
    addAndMakeVisible (closeButton);

    if (logo != nullptr)
        addAndMakeVisible (*logo);

    addAndMakeVisible (extraInfo);
}

void AboutWindow::InfoPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void AboutWindow::InfoPane::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (logo != nullptr)
    {
        const auto bounds = logo->getDrawableBounds();

        // A drawing without height would make the scale below a division by zero.
        if (bounds.getHeight() > 0.0f)
        {
            // Scales the logo to a height of 85 and keeps its proportions: 340 by 170 becomes 170
            // by 85, placed from y 8 to 93. Stretching to this rectangle therefore distorts it by
            // no more than the rounding to whole pixels.
            const auto scaled = (bounds * (85.0f / bounds.getHeight())).getSmallestIntegerContainer();
            logo->setTransformToFit (scaled.withCentre ({w / 2, 50}).toFloat(),
                                     juce::RectanglePlacement::stretchToFit);
        }
    }

    // The block is 60 high and starts 70 above the bottom edge, which leaves a margin of 10 under
    // it.
    extraInfo.setBounds (0, h - 70, w, 60);
    closeButton.setTopRightPosition (w, 0);
}

//==============================================================================
AboutWindow::AboutWindow (BasePlugin& aboutPlugin, std::unique_ptr<juce::Drawable> logo)
    : plugin (aboutPlugin)
    , background (DefaultLookAndFeel::createDrawableFromSvg (SkorvathBinaryData::emblem_svg,
                                                             (size_t)SkorvathBinaryData::emblem_svgSize))
    , infoPane (*this, aboutPlugin, std::move (logo))
    , credits (aboutPlugin.getCreditsText())
{
    if (background != nullptr)
    {
        // Must match the black in the drawing, since replaceColour changes only exact matches.
        background->replaceColour (juce::Colours::black, juce::Colour (emblemColour));
        addAndMakeVisible (*background);
    }

    addAndMakeVisible (infoPane);

    // Builds from any other branch carry a yellow line with their build details, raised above the
    // children added so far without taking the focus.
    if (plugin.getBranch() != "master")
    {
        addAndMakeVisible (buildInfoLabel);
        buildInfoLabel.setJustificationType (juce::Justification::centredLeft);
        buildInfoLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
        buildInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffff00));
        buildInfoLabel.setText (plugin.getBuildInfoText(), juce::dontSendNotification);
        buildInfoLabel.toFront (false);
    }

    // Without credits the component is never added, and visibilityChanged tests the same condition
    // so that no timer runs for it.
    if (plugin.hasCredits())
        addAndMakeVisible (credits);
}

AboutWindow::~AboutWindow()
{
    // The members still exist while this body runs, so the button can be reached here.
    infoPane.getCloseButton().removeListener (this);
}

juce::String AboutWindow::makeVersionLine (const juce::String& version, const juce::String& systemName,
                                           const juce::String& platform, const juce::String& formatName,
                                           const juce::String& architecture)
{
    auto line = "Version " + version + " - " + systemName + " " + platform + " " + formatName + " ";

    // An empty architecture leaves out the brackets as well, instead of printing an empty pair.
    if (architecture.isNotEmpty())
        line << "(" << architecture << ")";

    return line;
}

juce::String AboutWindow::makeNoticeText (const juce::String& firstYear, const juce::String& buildDate)
{
    auto years = firstYear;

    const auto buildYear = buildDate.substring (0, 4);
    // The range is shown only for a build date that starts with a four-digit year later than the
    // first one. "2019" with "2024-03-01" gives "2019-2024"; an equal year, or a date that starts
    // with a month name, leaves "2019".
    if (buildYear.length() == 4 && buildYear.containsOnly ("0123456789") &&
        buildYear.getIntValue() > firstYear.getIntValue())
        years << "-" << buildYear;

    // The literal holds UTF-8 bytes outside ASCII, which a juce::String built from a plain char
    // pointer does not accept, hence the explicit pointer type.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + years + " " + makerName +
           ". All rights reserved.";
}

void AboutWindow::buttonClicked (juce::Button* button)
{
    // The window is hidden, not deleted; the change of visibility then stops the credits.
    if (button == &infoPane.getCloseButton())
        setVisible (false);
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void AboutWindow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For a height of 400 the column is 360 wide and the emblem a square of 440 around (180, 200),
    // so it reaches from x -40 to 400. The pane was added after it and is drawn over the part
    // beyond 360.
    const auto column = (int)(0.9 * h);

    if (background != nullptr)
    {
        // A square 1.1 times the window's height, centred in the left column, so the emblem
        // overflows the window at top and bottom.
        const auto side = 1.1f * (float)h;
        const auto centre = juce::Point<float> ((float)(column / 2), (float)(h / 2));
        background->setTransformToFit (juce::Rectangle<float> (side, side).withCentre (centre),
                                       juce::RectanglePlacement::stretchToFit);
    }

    // Only the size is set, so the label keeps its place in the top left corner.
    buildInfoLabel.setSize (background != nullptr ? juce::roundToInt (1.1 * h) : w, 20);
    // At height 400 the logo ends at y 93, the credits fill 100 to 325 and the link row starts at
    // 330, so the three stay apart.
    infoPane.setBounds (column, 0, w - column, h);

    // The credits run in the free band of the information column, between logo and notice.
    credits.setBounds (column, 100, w - column, juce::jmax (0, h - 100 - 75));

    repaint();
}

void AboutWindow::visibilityChanged()
{
    if (!plugin.hasCredits())
        return;

    // Each showing starts the credits afresh, and hiding ends the timer so that a closed window
    // uses no ticks.
    if (isVisible())
        credits.startScrolling();
    else
        credits.stopScrolling();
}
