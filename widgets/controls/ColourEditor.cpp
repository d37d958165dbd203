/*
 * Holds one ARGB colour and keeps a hexadecimal text field and a pop-up selector in step with it.
 * Typed text arrives through commitText and selector moves through changeListenerCallback; both
 * end in setColour, which stores the colour, tells the listeners and rewrites the field.
 * showSelector builds the selector, its look and its call-out box as one set, and closeSelector
 * gives up all three at once but leaves their deletion to a later message.
 */
#include "widgets/controls/ColourEditor.h"

#include "lookandfeel/ScaledGUI.h"
#include "lookandfeel/DefaultLookAndFeel.h"

/** The selector's look: the product's, with each label in its own font, so the colour's text fits
    the label the selector sized for it. */
class ColourEditor::SelectorLF : public DefaultLookAndFeel
{
public:
    juce::Font getLabelFont (juce::Label& label) override { return label.getFont(); }
};

ColourEditor::PickButton::PickButton()
    : juce::TextButton ("#")
{
}

void ColourEditor::PickButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                             shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // Given the full bounds instead of going through the look's own text routine, so that no side
    // indent eats into a button at most 20 pixels wide.
    DefaultLookAndFeel::drawButtonLabel (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                                         getLocalBounds(), lf.getTextButtonFont (*this, getHeight()),
                                         juce::Justification::centred);
}

ColourEditor::ValueFilter::ValueFilter()
    : juce::TextEditor::LengthAndCharacterRestriction (8, "0123456789abcdefABCDEF")
{
}

juce::String ColourEditor::ValueFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    // The base class first drops other characters and cuts to the room left, so both letter cases
    // must be in its set; raising the case afterwards keeps the length. Pasting "ff80zz" into an
    // empty field enters "FF80".
    return LengthAndCharacterRestriction::filterNewText (editor, newInput).toUpperCase();
}

//==============================================================================
ColourEditor::ColourEditor (const juce::String& name)
    : juce::Component (name)
{
    textField.setSelectAllWhenFocused (true);
    // False keeps ownership here: the filter is a member, and the field would otherwise delete it.
    textField.setInputFilter (&valueFilter, false);
    // Seen for colour 0, whose text is empty.
    textField.setTextToShowWhenEmpty ("AARRBBGG", juce::Colour (0xff808080));
    textField.addListener (this);
    pickButton.addListener (this);
    addAndMakeVisible (textField);
    addAndMakeVisible (pickButton);
    setSize (100, 20);
}

ColourEditor::~ColourEditor()
{
    // Safe to run during destruction because the deferred deletion captures the three objects and
    // not this editor.
    closeSelector();
    textField.removeListener (this);
    pickButton.removeListener (this);
}

void ColourEditor::setColour (juce::Colour newColour)
{
    // The colour is stored before anyone is told, so a listener that reads it sees the new one,
    // and one that sets the same colour again ends the recursion here.
    if (newColour != colour)
    {
        colour = newColour;

        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->colourEditorChanged (this);
            // A callback may remove listeners, so the index is pulled back into range. With five
            // listeners and i at 4, a callback that removes three leaves i at 2, and the next turn
            // calls index 1.
            i = juce::jmin (i, listeners.size());
        }
    }

    // Needed for an unchanged colour too: "FF" typed while the colour is already FF000000
    // announces nothing, yet the field must still show all eight digits.
    updateText();
}

juce::String ColourEditor::getColourText() const
{
    if (colour.getARGB() == 0)
        return {};

    // The padding restores leading zeros that the conversion drops: 0x00ff8000 gives "ff8000",
    // then "00FF8000".
    return juce::String::toHexString ((juce::int64)colour.getARGB()).paddedLeft ('0', 8).toUpperCase();
}

void ColourEditor::updateText()
{
    textField.setText (getColourText(), juce::dontSendNotification);
}

void ColourEditor::commitText()
{
    // Short input fills from the alpha end: "80" becomes 80000000, half-transparent black. An
    // empty field becomes colour 0, whose text is empty again.
    const auto text = textField.getText().paddedRight ('0', 8);
    setColour (juce::Colour ((juce::uint32)text.getHexValue32()));
}

void ColourEditor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ColourEditor::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void ColourEditor::showSelector()
{
    auto* stack = FrontWindow::find (this);
    if (stack == nullptr)
        return;

    // An earlier selector has to be retired first; assigning the new one below would delete it on
    // the spot while its box still shows it.
    closeSelector();

    selector = std::make_unique<juce::ColourSelector> (
        juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
            juce::ColourSelector::editableColour | juce::ColourSelector::showColourspace,
        4, 7);
    selectorLookAndFeel = std::make_unique<SelectorLF>();
    // The selector only refers to the look, which therefore has to be detached before it is
    // deleted; closeSelector does so.
    selector->setLookAndFeel (selectorLookAndFeel.get());
    selector->setName ("background");
    // Any colour with alpha 0 starts the selector at opaque grey, since a hue picked at alpha 0
    // would stay invisible. Opening alone leaves the editor's colour as it was.
    selector->setCurrentColour (colour.isTransparent() ? juce::Colour (0xff808080) : colour,
                                juce::dontSendNotification);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    // The size must be set before the box is built, because the box fits itself around its
    // content.
    selector->setSize (300, 400);
    selector->addChangeListener (this);

    // The box is laid out in unscaled pixels of the editor and carries its GUI scale.
    auto& owner = stack->getOwnerComponent();
    const auto scale = ScaledGUI::getScaleFactorFor (this);
    const auto target = owner.getLocalArea (this, getLocalBounds());
    callOut = std::make_unique<juce::CallOutBox> (*selector, target, &owner);

    if (scale != 1.0f)
    {
        // The transform also scales the box's position, so the placement is worked out in
        // coordinates divided by the scale. At scale 2 a target at (400, 200), 200 x 40, is passed
        // as (200, 100), 100 x 20.
        callOut->setTransform (juce::AffineTransform::scale (scale));
        callOut->updatePosition (target.toFloat()
                                     .transformedBy (juce::AffineTransform::scale (1.0f / scale))
                                     .getSmallestIntegerContainer(),
                                 owner.getLocalBounds()
                                     .toFloat()
                                     .transformedBy (juce::AffineTransform::scale (1.0f / scale))
                                     .getSmallestIntegerContainer());
    }

    // Where the box has placed itself, as the stack's offset from the editor's top left.
    const auto at = callOut->getPosition().toFloat() * scale;
    stack->show (this, callOut.get(), nullptr, 0, 0, at.roundToInt(), FrontWindow::popup);
}

void ColourEditor::closeSelector()
{
    if (selector != nullptr)
        selector->removeChangeListener (this);

    // The box may be closing itself right now: both go once its message has been handled.
    if (callOut != nullptr || selector != nullptr)
    {
        // Releasing the members now makes a repeated call find nothing to do. The pointers are
        // shared because the callback must be copyable, which a captured unique_ptr would prevent.
        std::shared_ptr<juce::CallOutBox> box (callOut.release());
        std::shared_ptr<juce::ColourSelector> content (selector.release());
        std::shared_ptr<SelectorLF> look (selectorLookAndFeel.release());
        if (box != nullptr)
            box->setVisible (false);
        juce::MessageManager::callAsync (
            [box, content, look]() mutable
            {
                // The order matters: the box goes before the content it shows, and the selector
                // lets go of its look before either of those is deleted.
                box.reset();
                if (content != nullptr)
                    content->setLookAndFeel (nullptr);
                content.reset();
                look.reset();
            });
    }
}

void ColourEditor::frontComponentClosed (juce::Component* closed, juce::Component*)
{
    // The null test keeps a null argument from matching an empty callOut once the selector is
    // gone.
    if (closed != nullptr && closed == callOut.get())
        closeSelector();
}

void ColourEditor::buttonClicked (juce::Button* button)
{
    if (button != &pickButton)
        return;

    // A colour typed without Return is the one to pick from: the field's own commit on losing
    // the focus comes only after the selector has been made with the colour before it.
    if (textField.getText() != getColourText())
        commitText();

    showSelector();
}

void ColourEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Selector changes take effect live, so listeners hear of intermediate colours while the user
    // drags.
    if (selector != nullptr && source == selector.get())
        setColour (selector->getCurrentColour());
}

void ColourEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitText();
}

void ColourEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Restoring the text also makes the commit on a later focus loss harmless, as it yields the
    // colour already held.
    updateText();
}

void ColourEditor::textEditorFocusLost (juce::TextEditor&)
{
    // After Return the field already holds the full text, so this second commit announces nothing.
    commitText();
}

void ColourEditor::resized()
{
    // At width 100 the button takes 80 to 99 and the field 79 pixels, leaving a one-pixel gap. At
    // width 12 the button takes everything and the field shrinks to 0.
    const auto buttonWidth = juce::jmin (20, getWidth());
    pickButton.setBounds (getWidth() - buttonWidth, 0, buttonWidth, getHeight());
    textField.setBounds (0, 0, juce::jmax (getWidth() - buttonWidth - 1, 0), getHeight());
}
