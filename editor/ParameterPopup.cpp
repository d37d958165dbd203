/*
 * Two small windows about one parameter: a panel that shows its value and edits its MIDI CC, and a
 * tooltip that follows it while it changes. The panel keeps no CC of its own but reads the label's
 * text from plugin.midiCcMap, by timer during a learn and directly after button clicks. Learn and
 * Clear both lead to a pending state with OK and Cancel, and Cancel undoes either one. Listeners
 * hear of a changed layout and of OK, and may close the panel then. The tooltip takes text,
 * colours and placement from the editor, is shown by parameter changes and closes when the gesture
 * ends.
 */
#include "editor/ParameterPopup.h"

#include "SkorvathBinaryData.h"
#include "editor/BasePluginEditor.h"
#include "lookandfeel/FrontWindow.h"
#include "lookandfeel/ScaledGUI.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"

namespace
{
// A knob seen from the front: the parameter drawing beside the name.
const char* const parameterDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
    R"(<path d="M7.5 24.5A12 12 0 1 1 24.5 24.5" fill="none" stroke="#000000" stroke-width="2.5" )"
    R"(stroke-linecap="round"/>)"
    R"(<path d="M16 9.5a6.5 6.5 0 1 0 0.01 0Z" fill="#000000"/>)"
    R"(<path d="M16 16L20.5 11.5" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>)"
    R"(</svg>)";

std::unique_ptr<juce::Drawable> drawing (const char* svg)
{
    // For text in the source, which ends in a zero; embedded binary data goes through the overload
    // that takes its size.
    return DefaultLookAndFeel::createDrawableFromSvg (svg, std::strlen (svg));
}

std::unique_ptr<juce::Drawable> drawing (const char* data, int size)
{
    return DefaultLookAndFeel::createDrawableFromSvg (data, (size_t)size);
}

// A copy of a black drawing in another colour.
std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable* source, juce::Colour colour)
{
    if (source == nullptr)
        return nullptr;

    // The copy leaves the source black, so one drawing can be recoloured several times, as the
    // normal and mouse-over arrows are. Parts that are not exactly black keep their colour.
    auto copy = source->createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}

juce::Colour slot (const GlobalGuiTheme& theme, int index)
{
    return theme.colours[(size_t)index];
}
} // namespace

//==============================================================================
juce::Font DialogLabelLF::getLabelFont (juce::Label&)
{
    // The label passed in is ignored, so a font set on a label with this look has no effect on
    // what is drawn.
    return fonts->defaultFont.withHeight (fontHeight);
}

//==============================================================================
ParameterInfo::ParameterInfo (BasePlugin& owner, Parameter* shownParameter, bool expanded)
    : plugin (owner)
    , parameter (shownParameter)
    , nameText (shownParameter != nullptr ? shownParameter->getName() : juce::String())
    , midiHeading ({}, "MIDI CC")
    , parameterIcon (drawing (parameterDrawing), slot (*theme, 0))
    , midiIcon (drawing (SkorvathBinaryData::midi_svg, SkorvathBinaryData::midi_svgSize), slot (*theme, 0))
{
    parameterIcon.setBounds (leftMargin, gap, 20, 20);
    addAndMakeVisible (parameterIcon);

    nameText.setFont (DefaultLookAndFeel::getDefaultFont (20));
    nameText.setJustificationType (juce::Justification::topLeft);
    nameText.setNumberOfLines (2);
    nameText.setBorderSize ({});
    // Only the position is set here. The height depends on whether the name wraps to a second line
    // and comes from fitToWidth in updateLayout.
    nameText.setTopLeftPosition (textColumn, 7);
    addAndMakeVisible (nameText);

    valueLabel.setLookAndFeel (&labelLook);
    valueLabel.setJustificationType (juce::Justification::left);
    valueLabel.setColour (juce::Label::backgroundColourId, slot (*theme, 12));
    valueLabel.setColour (juce::Label::outlineColourId, slot (*theme, 1));
    addChildComponent (valueLabel);
    // Hidden without a parameter or a manager. This has to be settled before updateLayout, which
    // closes the gap of a hidden value row.
    valueLabel.setVisible (parameter != nullptr && plugin.parameterManager != nullptr &&
                           plugin.parameterManager->showsValue (*parameter));

    separator1.setBorder (2 * gap, 0, gap, 0);
    addAndMakeVisible (separator1);
    separator2.setBorder (2 * gap, 0, 0, 0);
    addAndMakeVisible (separator2);
    addAndMakeVisible (midiIcon);

    midiHeading.setSize (100, 20);
    midiHeading.setJustificationType (juce::Justification::centredLeft);
    midiHeading.setBorderSize ({});
    addAndMakeVisible (midiHeading);

    ccLabel.setLookAndFeel (&labelLook);
    ccLabel.setJustificationType (juce::Justification::left);
    ccLabel.setColour (juce::Label::backgroundColourId, slot (*theme, 12));
    ccLabel.setColour (juce::Label::outlineColourId, slot (*theme, 1));
    addAndMakeVisible (ccLabel);

    DefaultLookAndFeel::applyDefaultButtonColours (okButton, *theme);

    for (auto* button : {&learnButton, &clearButton, &okButton, &cancelButton})
    {
        button->setLookAndFeel (&buttonLook);
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
        button->setSize (buttonWidth, buttonHeight);
    }

    addAndMakeVisible (learnButton);
    addAndMakeVisible (clearButton);
    // OK and Cancel start hidden. Their visibility also serves as the record of a pending Learn or
    // Clear, which updateLayout reads from okButton.
    addChildComponent (okButton);
    addChildComponent (cancelButton);

    const auto caretColour = slot (*theme, 5);
    const auto down = drawing (SkorvathBinaryData::down_svg, SkorvathBinaryData::down_svgSize);
    const auto up = drawing (SkorvathBinaryData::up_svg, SkorvathBinaryData::up_svgSize);
    const auto downNormal = recoloured (down.get(), caretColour);
    const auto downOver = recoloured (down.get(), caretColour.contrasting (0.95f));
    const auto upNormal = recoloured (up.get(), caretColour);
    const auto upOver = recoloured (up.get(), caretColour.contrasting (0.95f));
    // The first four images are for the collapsed panel (down arrow), the last four for the
    // expanded one (up arrow). The button makes its own copies, so the local drawings may go.
    // Without disabled images it dims the normal one, which is what shows during a learn.
    expandToggle.setImages (downNormal.get(), downOver.get(), downOver.get(), nullptr, upNormal.get(),
                            upOver.get(), upOver.get(), nullptr);

    for (auto id :
         {(int)juce::DrawableButton::backgroundColourId, (int)juce::DrawableButton::backgroundOnColourId,
          (int)DefaultLookAndFeel::buttonOutlineColourId, (int)DefaultLookAndFeel::buttonOutlineOnColourId})
        expandToggle.setColour (id, juce::Colours::transparentBlack);

    expandToggle.setClickingTogglesState (true);
    expandToggle.setEdgeIndent (0);
    expandToggle.setWantsKeyboardFocus (false);
    expandToggle.addListener (this);
    expandToggle.setSize (16, 16);
    // Without notification, as buttonClicked would otherwise lay out and call listeners from a
    // half-built panel; the constructor lays out once at its end.
    expandToggle.setToggleState (expanded, juce::dontSendNotification);
    addAndMakeVisible (expandToggle);

    updateCcText();
    addParameter (parameter);
    updateLayout();
}

ParameterInfo::~ParameterInfo()
{
    stopTimer();

    // Components do not own their look, so each is detached before the look objects are destroyed.
    for (auto* button : {&learnButton, &clearButton, &okButton, &cancelButton})
        button->setLookAndFeel (nullptr);

    valueLabel.setLookAndFeel (nullptr);
    ccLabel.setLookAndFeel (nullptr);
}

void ParameterInfo::addListener (Listener* listener)
{
    // Duplicates are refused, so a listener gets one call per event and a single removal is
    // enough.
    if (listener != nullptr)
        popupListeners.addIfNotAlreadyThere (listener);
}

void ParameterInfo::removeListener (Listener* listener)
{
    popupListeners.removeFirstMatchingValue (listener);
}

juce::String ParameterInfo::ccText (int cc)
{
    // Zero is a valid CC and gives "#0"; only negative numbers, meaning none assigned, give "#
    // ---".
    return cc < 0 ? juce::String ("# ---") : "#" + juce::String (cc);
}

void ParameterInfo::updateCcText()
{
    ccLabel.setText (ccText (plugin.midiCcMap.ccOfParameter (parameter)), juce::dontSendNotification);
}

void ParameterInfo::parameterChanged (Parameter* changed)
{
    if (changed != nullptr)
        valueLabel.setText (changed->getDisplayText(), juce::dontSendNotification);
}

void ParameterInfo::updateLayout()
{
    const bool expanded = expandToggle.getToggleState();
    const int contentWidth = popupWidth - leftMargin - rightMargin;

    midiHeading.setVisible (expanded);
    // While OK is showing, Learn and Clear stay hidden even in an expanded panel, because the
    // other pair occupies their places.
    learnButton.setVisible (expanded && !okButton.isVisible());
    clearButton.setVisible (expanded && !okButton.isVisible());

    // The name comes first since its height is known only after fitting, and each row below is
    // placed from the bottom of the one above. Changing this order would use stale bounds.
    nameText.fitToWidth (popupWidth - textColumn - rightMargin);
    valueLabel.setBounds (leftMargin, nameText.getBottom() + rowGap, contentWidth, rowHeight);

    separator1.fitToWidth (contentWidth);
    separator1.setTopLeftPosition (leftMargin,
                                   valueLabel.isVisible() ? valueLabel.getBottom() : nameText.getBottom());

    midiIcon.setBounds (leftMargin, separator1.getBottom() + (expanded ? 0 : 6), 20, 20);
    midiHeading.setTopLeftPosition (textColumn, separator1.getBottom());

    // Expanded, the CC row takes the full width under its heading; collapsed, it moves up beside
    // the icon, where the heading would be.
    if (expanded)
        ccLabel.setBounds (leftMargin, midiHeading.getBottom() + rowGap, contentWidth, rowHeight);
    else
        ccLabel.setBounds (textColumn, separator1.getBottom() + 4, popupWidth - rightMargin - textColumn,
                           rowHeight);

    const int buttonsTop = ccLabel.getBottom() + 2 * gap;
    learnButton.setTopLeftPosition (leftMargin, buttonsTop);
    clearButton.setTopRightPosition (popupWidth - rightMargin, buttonsTop);
    cancelButton.setTopLeftPosition (learnButton.getPosition());
    okButton.setTopRightPosition (popupWidth - rightMargin, buttonsTop);

    separator2.fitToWidth (contentWidth);
    // Collapsed, the separator follows the CC row directly, so the hidden buttons take no room
    // although they are still positioned.
    separator2.setTopLeftPosition (leftMargin, expanded ? learnButton.getBottom() : ccLabel.getBottom());

    // The toggle is 16 high and centred 10 below the separator, so it covers 2 to 18 below it;
    // with the margin of 4 the panel ends 22 below the separator.
    expandToggle.setCentrePosition (leftMargin + contentWidth / 2, separator2.getBottom() + 10);
    setSize (popupWidth, expandToggle.getBottom() + 4);
}

void ParameterInfo::setLearnMode (bool learning)
{
    learnButton.setVisible (!learning);
    clearButton.setVisible (!learning);
    okButton.setVisible (learning);
    cancelButton.setVisible (learning);
    // The toggle is locked while a choice is pending. So the panel is still expanded when this is
    // called with false, and Learn and Clear can be shown without asking for the toggle's state.
    expandToggle.setEnabled (!learning);
}

void ParameterInfo::buttonClicked (juce::Button* button)
{
    auto& map = plugin.midiCcMap;

    if (button == &learnButton)
    {
        map.startLearn (parameter);
        midiIcon.setColour (slot (*theme, 4));
        setLearnMode (true);
        // The label is refreshed 20 times a second, so a CC the map picks up appears without the
        // map having to call the panel.
        startTimer (50);
    }
    else if (button == &clearButton)
    {
        // Clear takes effect at once, and the CC it replaced is kept for Cancel. With CC 7
        // assigned, the label turns to "# ---", savedCc is 7, and Cancel assigns 7 again.
        savedCc = map.assign (parameter, -1);
        updateCcText();
        setLearnMode (true);
    }
    else if (button == &okButton)
    {
        // OK and Cancel serve both Learn and Clear; isLearning tells which is pending. A Clear has
        // already been applied, so OK has nothing to commit for it.
        if (map.isLearning())
        {
            map.stopLearn (true);
            midiIcon.setColour (juce::Colour (outlineColour));
            stopTimer();
        }

        updateCcText();
        setLearnMode (false);
        // Last, because a listener may delete the panel in this call.
        tellDismissed();
    }
    else if (button == &cancelButton)
    {
        if (map.isLearning())
        {
            map.stopLearn (false);
            midiIcon.setColour (juce::Colour (outlineColour));
            stopTimer();
        }
        else if (savedCc >= 0)
        {
            map.assign (parameter, savedCc);
        }

        savedCc = -1;
        updateCcText();
        setLearnMode (false);
    }
    else if (button == &expandToggle)
    {
        // The button has flipped its toggle state before this call, so the layout already follows
        // the new state, and listeners then see the new size.
        updateLayout();

        for (int i = popupListeners.size(); --i >= 0;)
        {
            // A listener may remove itself or others during the call, so the index is pulled back
            // into the list before each access. The panel itself must outlive these calls, as the
            // list is read again after each.
            i = juce::jmin (i, popupListeners.size() - 1);
            if (i < 0)
                break;
            popupListeners.getUnchecked (i)->parameterInfoLayoutChanged (this);
        }
    }
}

void ParameterInfo::tellDismissed()
{
    // Becomes null if a listener deletes the panel, after which no member may be touched, not even
    // the list.
    const juce::Component::SafePointer<juce::Component> self (this);

    for (int i = popupListeners.size(); --i >= 0;)
    {
        popupListeners.getUnchecked (i)->parameterInfoDismissed (this);

        if (self == nullptr)
            return;

        // The loop's decrement follows, so the size itself is the right limit. With three
        // listeners and i at 2, a call that leaves one gives i = 1, then 0, the one that remains.
        i = juce::jmin (i, popupListeners.size());
    }
}

void ParameterInfo::timerCallback()
{
    updateCcText();
}

void ParameterInfo::paint (juce::Graphics& g)
{
    g.fillAll (slot (*theme, 9));
    DefaultLookAndFeel::drawRectOutline (g, getLocalBounds(), juce::Colour (outlineColour), 1);
}

//==============================================================================
int ParameterTooltip::anchorFor (int j) noexcept
{
    // Mirrors a juce::Justification: left (1) and right (2) swap, top (8) and bottom (16) swap,
    // and the two centre flags (4 and 32, together 36) stay. Centred left, 33, becomes 34, centred
    // right; centred bottom, 20, becomes 12, centred top.
    return (j & 36) | ((j & 1) << 1) | ((j & 2) >> 1) | ((j & 8) << 1) | ((j & 16) >> 1);
}

ParameterTooltip::ParameterTooltip (BasePluginEditor& owner, Parameter* parameter,
                                    juce::Component* controlComponent)
    : editor (owner)
    , control (controlComponent)
{
    label.setColour (juce::Label::backgroundColourId, editor.getTooltipBackgroundColour());
    label.setColour (juce::Label::textColourId, editor.getTooltipTextColour());
    label.setColour (juce::Label::outlineColourId, editor.getTooltipOutlineColour());
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    // Neither the label nor the tooltip takes the mouse, so a drag on the control beneath is not
    // interrupted.
    setInterceptsMouseClicks (false, false);

    if (parameter != nullptr)
    {
        justification = editor.getTooltipJustification (parameter->getId());
        anchor = anchorFor (justification);
    }

    ScaledGUI::applyScale (*this, &editor);
    addParameter (parameter);
}

ParameterTooltip::~ParameterTooltip() = default;

void ParameterTooltip::updateSize()
{
    if (label.getText().isEmpty())
    {
        setSize (0, 0);
        return;
    }

    // The text is centred, so the extra 10 leaves 5 on each side: a text 48 wide gives a tooltip
    // 58 wide.
    const int w = DefaultLookAndFeel::getDefaultFont (20).getStringWidth (label.getText()) + 10;
    label.setSize (w, height);
    setSize (w, height);
}

void ParameterTooltip::parameterChanged (Parameter* changed)
{
    if (changed == nullptr)
        return;

    label.setText (editor.getTooltipText (changed), juce::dontSendNotification);
    // The size must be right before the tooltip is placed, since a new text can change its width.
    updateSize();

    // The first call only prepares text and size; the tooltip appears from the second on, and each
    // later change places it again.
    if (firstChange)
    {
        firstChange = false;
        return;
    }

    FrontWindow::showRelativeTo (editor, *this, control.getComponent(), anchor, justification,
                                 editor.getTooltipOffset (changed->getId()), FrontWindow::popup);
}

void ParameterTooltip::parameterGestureEnded (Parameter*)
{
    FrontWindow::closeIn (editor, *this);

    // Called after the window is closed and as the last step, so the owner can let go of the
    // tooltip here.
    if (onDismiss)
        onDismiss();
}
