/*
 * Keeps one selected id and derives the shown text, the slant and the menu's check mark from it in
 * updateText(). The id arrives from the bound parameter, from a caller or from the menu, and each
 * way ends in setSelectedId(). A click opens the menu, whose callbacks later report a choice or a
 * dismissal and reset the open state that paint() shows in the outline.
 */
#include "lookandfeel/menus/ComboBoxEx.h"

#include "lookandfeel/DefaultLookAndFeel.h"

ComboBoxEx::ComboBoxEx()
{
    menu.addListener (this);
    updateText();
}

ComboBoxEx::~ComboBoxEx()
{
    menu.removeListener (this);
}

void ComboBoxEx::setMenu (const PopupMenuEx& newMenu, bool onlyIfTitleDiffers)
{
    if (&newMenu == &menu || (onlyIfTitleDiffers && newMenu.title == menu.title))
        return;

    menu = newMenu;
    // The selected id survives the change of menu; if the new menu has no such item, the text
    // becomes "---" in italics.
    updateText();
}

void ComboBoxEx::setSelectedId (int id, bool notify)
{
    if (id == selectedId)
        return;

    // Stored and shown before the listeners run, so they read the new selection from the box.
    selectedId = id;
    updateText();

    if (!notify)
        return;

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->comboBoxExChanged (this);
        // Listeners may remove themselves or others during the call. With three registered and i
        // at 2, removing two leaves a size of 1, so i becomes 1 and the loop goes on at 0.
        i = juce::jmin (i, listeners.size());
    }
}

void ComboBoxEx::updateText()
{
    const auto* item = menu.findItem (selectedId);

    const auto text = item != nullptr ? item->displayText : juce::String ("---");
    if (text != shownText)
    {
        shownText = text;
        repaint();
    }

    // A disabled item keeps its own text but is slanted like a missing one.
    const auto shouldBeItalic = item == nullptr || !item->enabled;
    if (shouldBeItalic != italic)
    {
        italic = shouldBeItalic;
        repaint();
    }

    menu.setItemChecked (selectedId, true, true);
}

juce::Font ComboBoxEx::getTextFont() const
{
    return fonts->toEmbedded (font);
}

void ComboBoxEx::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ComboBoxEx::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ComboBoxEx::parameterChanged (Parameter* parameter)
{
    // Only the parameter in slot 0 drives the selection; a call for another one is ignored.
    if (parameter == getParameter (0))
        setSelectedId (parameter->getIntValue(), false);
}

void ComboBoxEx::popupMenuItemSelected (PopupMenuEx* source, int itemId, bool)
{
    // Both the menu object and the target's name must match, so a menu shown for a target of
    // another name leaves this box alone.
    if (source != &menu || source->getTargetName() != getName())
        return;

    // The user's choice of another item: one write in one gesture, then the listeners.
    if (itemId != selectedId)
    {
        beginParameterGesture();
        setParameterIntValue (itemId);
        endParameterGesture();
    }

    const juce::Component::SafePointer<ComboBoxEx> alive (this);
    setSelectedId (itemId, true);

    if (alive != nullptr)
        setMenuOpen (false);
}

void ComboBoxEx::popupMenuDismissed (PopupMenuEx* source)
{
    if (source == &menu && source->getTargetName() == getName())
        setMenuOpen (false);
}

void ComboBoxEx::setMenuOpen (bool isOpen)
{
    menuOpen = isOpen;
    repaint();
}

void ComboBoxEx::mouseDown (const juce::MouseEvent&)
{
    // getMenu() hands out the menu for changes, so text and check mark are refreshed before it
    // opens.
    updateText();
    menu.showMenu (this, {}, PopupMenuEx::belowTarget);
    setMenuOpen (true);
}

void ComboBoxEx::resized()
{
    // In a box of 100 x 20 the centre is (92.5, 10): the top corners lie at (89.5, 7) and (95.5,
    // 7), the tip at (92.5, 13).
    const auto cx = (float)getWidth() - 7.5f;
    const auto cy = (float)getHeight() * 0.5f;

    arrow.clear();
    arrow.startNewSubPath (cx - 3.0f, cy - 3.0f);
    arrow.lineTo (cx + 3.0f, cy - 3.0f);
    arrow.lineTo (cx, cy + 3.0f);
    arrow.closeSubPath();
}

void ComboBoxEx::paint (juce::Graphics& g)
{
    DefaultLookAndFeel::drawRoundedBox (g, getLocalBounds(), juce::Colour (boxColour),
                                        juce::Colour (menuOpen ? openOutlineColour : outlineColour), 1.5f,
                                        1.0f);

    const juce::Rectangle<int> textArea (4, 0, getWidth(), getHeight());
    const auto textFont = getTextFont();
    g.setColour (juce::Colours::black);
    g.setFont (textFont);

    if (italic)
    {
        // The embedded faces have no italic: the upright text leans, pivoting on its baseline.
        const auto baseline =
            (float)textArea.getCentreY() + (textFont.getAscent() - textFont.getDescent()) * 0.5f;
        const auto lean = 0.2f;
        // Restores the transform at the end of the block, so the separator and the arrow stay
        // upright.
        juce::Graphics::ScopedSaveState state (g);
        // x becomes x - 0.2 * (y - baseline): a point on the baseline stays, one 10 pixels above
        // it moves 2 to the right.
        g.addTransform (juce::AffineTransform (1.0f, -lean, lean * baseline, 0.0f, 1.0f, 0.0f));
        g.drawText (shownText, textArea, juce::Justification::centredLeft, false);
    }
    else
    {
        g.drawText (shownText, textArea, juce::Justification::centredLeft, false);
    }

    // Drawn after the text, so the separator and the arrow lie on top where a long text reaches
    // them.
    g.setColour (juce::Colour (separatorColour));
    g.drawVerticalLine (getWidth() - 13, 2.0f, (float)getHeight() - 2.0f);

    g.setColour (juce::Colours::black);
    g.fillPath (arrow);
}
