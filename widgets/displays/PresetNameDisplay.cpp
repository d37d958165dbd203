/*
 * Adds preset controls to a text display: arrows that appear under the pointer, a popup menu and a
 * search note beside the name. Arrow clicks, menu choices and plain presses all end in
 * sendPresetAction, which passes an action number to the listeners; the preset work is left to
 * them. actionFlags decides which of these are offered, one bit per action. The menu answers
 * asynchronously, so its callback must first check that the display still exists.
 */
#include "widgets/displays/PresetNameDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/DefaultLookAndFeel.h"
#include "parameters/StringParameter.h"
#include "widgets/base/MousePressGate.h"

#include <cstring>

namespace
{
// Filled carets, black, for recolouring.
const char* const leftCaret =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 512"><path d="M200 96 L56 256 L200 416 Z" fill="#000"/></svg>)";
const char* const rightCaret =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 512"><path d="M56 96 L200 256 L56 416 Z" fill="#000"/></svg>)";

std::unique_ptr<juce::Drawable> caret (const char* svg)
{
    return DefaultLookAndFeel::createDrawableFromSvg (svg, std::strlen (svg));
}

// Each action value is both the bit tested in actionFlags and the ID of its menu item. It must not
// be 0, which a menu returns when it is dismissed. The order here is the order in the menu.
const std::pair<int, const char*> menuItems[] = {
    {PresetNameDisplay::saveAction, "Save"},
    {PresetNameDisplay::initAction, "Init"},
    {PresetNameDisplay::reloadAction, "Reload"},
};

constexpr int menuFlags =
    PresetNameDisplay::saveAction | PresetNameDisplay::initAction | PresetNameDisplay::reloadAction;
constexpr int arrowFlags = PresetNameDisplay::previousAction | PresetNameDisplay::nextAction;
} // namespace

//==============================================================================
PresetNameDisplay::ArrowButton::ArrowButton (std::unique_ptr<juce::Drawable> icon, juce::Colour arrowColour,
                                             juce::Colour backgroundColour)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
    , arrow (arrowColour)
    , background (backgroundColour)
{
    // A click on an arrow leaves the keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setColour (SkinColourIds::textColourId, arrow);
    setColour (SkinColourIds::backgroundColourId, background);

    if (icon != nullptr)
    {
        // The carets are drawn in black so that this replacement finds their colour. setImages
        // makes its own copies, so the icon may go when the constructor ends.
        icon->replaceColour (juce::Colours::black, arrow);
        setImages (icon.get(), icon.get(), icon.get());
    }
}

void PresetNameDisplay::ArrowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                  bool shouldDrawButtonAsDown)
{
    auto fill = background;
    // Hovering mixes in 30 percent of the arrow colour, pressing 50. A button held down with the
    // pointer moved off it shows the plain background.
    if (shouldDrawButtonAsHighlighted && shouldDrawButtonAsDown)
        fill = background.interpolatedWith (arrow, 0.5f);
    else if (shouldDrawButtonAsHighlighted)
        fill = background.interpolatedWith (arrow, 0.3f);

    g.fillAll (fill);
}

juce::Rectangle<float> PresetNameDisplay::ArrowButton::getImageBounds() const
{
    // A tenth of the height on each side: 20 pixels high leaves 16 for the caret. The limit at
    // half of each dimension keeps a very small button from getting negative bounds.
    const auto inset = 0.1f * (float)getHeight();
    auto bounds = getLocalBounds().toFloat();
    return bounds.reduced (juce::jmin (inset, bounds.getWidth() * 0.5f),
                           juce::jmin (inset, bounds.getHeight() * 0.5f));
}

//==============================================================================
PresetNameDisplay::PresetNameDisplay (const juce::ValueTree& element, Skin& skin)
    : TextDisplay (element, skin, false)
{
    // Bound here, where this class's acceptsParameter is the one in effect.
    bindParameter (element, skin.getParameterManager());

    // The skin can only add the arrow bits here; a missing flag removes nothing.
    if (SkinElements::getFlag (element, "showPrevNext"))
        actionFlags |= arrowFlags;

    // The arrows are built here and nowhere else, so setting their bits later does not create
    // them.
    if ((actionFlags & arrowFlags) == arrowFlags)
    {
        const auto arrowColour = findColour (SkinColourIds::textColourId);
        const auto backgroundColour = findColour (SkinColourIds::backgroundColourId);
        const auto shadowColour = findColour (SkinColourIds::shadowColourId);
        // The shadow colour laid over an opaque ground: black, or the display's background.
        const auto ground = backgroundColour == juce::Colour (0x00000000) ? juce::Colours::black
                                                                          : backgroundColour.withAlpha (1.0f);
        // The result is opaque in both cases, so nothing behind an arrow shows through its
        // background.
        const auto arrowBackground =
            shadowColour.isTransparent() ? ground : ground.overlaidWith (shadowColour).withAlpha (1.0f);

        previousArrow = std::make_unique<ArrowButton> (caret (leftCaret), arrowColour, arrowBackground);
        nextArrow = std::make_unique<ArrowButton> (caret (rightCaret), arrowColour, arrowBackground);

        for (auto* arrow : {previousArrow.get(), nextArrow.get()})
        {
            // Added hidden; mouseEnter shows them.
            addChildComponent (*arrow);
            arrow->addListener (this);
            // Brings the arrows' mouse events here too, including those of their children.
            // Otherwise the display would miss the pointer leaving straight from an arrow. It also
            // delivers their presses, which mouseDown has to filter out.
            arrow->addMouseListener (this, true);
        }
    }

    // A size set while the base class was being constructed could not reach this class's resized,
    // and the arrows did not exist then.
    resized();
}

PresetNameDisplay::~PresetNameDisplay()
{
    for (auto* arrow : {previousArrow.get(), nextArrow.get()})
        if (arrow != nullptr)
            arrow->removeMouseListener (this);

    // The target was made for this display, so it goes while the display is still whole.
    menuTarget.reset();
}

//==============================================================================
void PresetNameDisplay::addListener (Listener* listener)
{
    // Null is ignored and a repeated listener is kept once, so it hears each action once. The list
    // does not own its listeners; they must be removed before they are destroyed.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetNameDisplay::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

// Replaces all bits, including those the skin's "showPrevNext" added.
void PresetNameDisplay::setActionFlags (int newFlags)
{
    actionFlags = newFlags;
}

void PresetNameDisplay::sendPresetAction (int action)
{
    // Runs from the newest listener to the oldest and tolerates removals during a call. If the
    // last of three removes itself and another, the size is 1, i drops from 2 to 1, and the loop
    // goes on with index 0.
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->presetActionRequested (this, action);
        i = juce::jmin (i, listeners.size());
    }
}

//==============================================================================
bool PresetNameDisplay::hasArrows() const noexcept
{
    // Both arrow bits are needed; with one alone the arrows are neither shown nor placed.
    return previousArrow != nullptr && nextArrow != nullptr && (actionFlags & arrowFlags) == arrowFlags;
}

void PresetNameDisplay::setArrowsVisible (bool shouldBeVisible)
{
    if (!hasArrows())
        return;

    previousArrow->setVisible (shouldBeVisible);
    nextArrow->setVisible (shouldBeVisible);
    // The text area depends on the arrows being visible, so the name has to be drawn again at its
    // new place.
    repaint();
}

void PresetNameDisplay::setSearchNote (const juce::String& search)
{
    if (search == searchNote)
        return;

    searchNote = search;
    repaint();
}

juce::String PresetNameDisplay::getSearchNoteText() const
{
    return searchNote.isEmpty() ? juce::String() : "Search: " + searchNote;
}

void PresetNameDisplay::paint (juce::Graphics& g)
{
    const auto note = getSearchNoteText();
    // Without a search the base class draws the name alone.
    if (note.isEmpty())
    {
        TextDisplay::paint (g);
        return;
    }

    const auto background = findColour (SkinColourIds::backgroundColourId);
    if (background.getAlpha() != 0)
        DefaultLookAndFeel::fillRoundedRect (g, getLocalBounds(), background, 3.5f);

    // The name and the note side by side, centred together; the note takes half the width at
    // most, so the name stays legible.
    const auto shown = getText().isNotEmpty() ? getText() : getPlaceholder();
    const auto area = getTextArea();
    const auto nameFont = getDrawingFont();
    const auto noteFont = nameFont.withHeight (nameFont.getHeight() * 0.8f);
    const auto gap = nameFont.getHeight() * 0.5f;
    const auto nameWidth = nameFont.getStringWidthFloat (shown);
    const auto noteWidth = juce::jmin (noteFont.getStringWidthFloat (note), area.getWidth() * 0.5f);
    // In an area 200 wide, a name of 60, a gap of 10 and a note of 50 make a row of 120, centred
    // with 40 on either side. A name of 300 limits the row to 200; the note and gap keep their 60,
    // and the name is shortened with an ellipsis to fit 140.
    const auto total = juce::jmin (area.getWidth(), nameWidth + gap + noteWidth);
    auto row = area.withSizeKeepingCentre (total, area.getHeight());
    const auto noteArea = row.removeFromRight (noteWidth);
    row.removeFromRight (juce::jmin (gap, row.getWidth()));

    g.setColour (getTextColour());
    g.setFont (nameFont);
    g.drawText (shown, row, juce::Justification::centred, true);
    // The note uses the name's colour at 70 percent of its opacity, so it stays secondary under
    // any skin colour.
    g.setColour (getTextColour().withMultipliedAlpha (0.7f));
    g.setFont (noteFont);
    g.drawText (note, noteArea, juce::Justification::centredLeft, true);
}

// Shortens the text area from the right while the arrows are visible. With the previous arrow at
// 150 and 20 wide, the text ends at 145, a quarter of an arrow before it. The width stops at 0
// when the arrows reach the text's start.
juce::Rectangle<float> PresetNameDisplay::getTextArea() const
{
    auto area = TextDisplay::getTextArea();

    if (previousArrow != nullptr && previousArrow->isVisible())
    {
        const auto end = (float)previousArrow->getX() - 0.25f * (float)previousArrow->getWidth();
        area.setWidth (juce::jmax (0.0f, end - area.getX()));
    }

    return area;
}

bool PresetNameDisplay::acceptsParameter (Parameter* parameter)
{
    // A null parameter fails the cast and is refused too.
    return dynamic_cast<StringParameter*> (parameter) != nullptr;
}

void PresetNameDisplay::resized()
{
    if (!hasArrows())
        return;

    const auto h = getHeight();
    // Square arrows at 85 percent of the height, placed from the right edge. At 200 by 40, s is 34
    // and m is 3: the next arrow starts at 166 and the previous one at 166 - 3 - 34 = 129.
    const auto s = (int)(0.85 * (double)h);
    const auto m = (int)((double)(h - s) * 0.5);

    nextArrow->setBounds (getWidth() - s, m, s, s);
    previousArrow->setBounds (nextArrow->getX() - m - s, m, s, s);
}

//==============================================================================
void PresetNameDisplay::mouseEnter (const juce::MouseEvent&)
{
    // Entering an arrow arrives here as well and merely shows what is already visible.
    setArrowsVisible (true);
}

void PresetNameDisplay::mouseExit (const juce::MouseEvent& e)
{
    // Moving between the display and its arrows stays over the display.
    if (!getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        setArrowsVisible (false);
}

void PresetNameDisplay::buttonClicked (juce::Button* button)
{
    if (button == previousArrow.get())
        sendPresetAction (previousAction);
    else if (button == nextArrow.get())
        sendPresetAction (nextAction);
}

void PresetNameDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the arrows are the arrows'.
    if (e.eventComponent != this)
        return;

    if (MousePressGate::isEditorGesture (e))
    {
        if ((actionFlags & menuFlags) != 0)
            showMenu();
        // Returns even when no menu action is enabled, so such a press never turns into a browse.
        return;
    }

    if ((actionFlags & browseAction) != 0)
        sendPresetAction (browseAction);
}

juce::PopupMenu PresetNameDisplay::createMenu() const
{
    juce::PopupMenu menu;
    // Actions without their bit are left out of the menu rather than greyed.
    for (const auto& [action, itemText] : menuItems)
        if ((actionFlags & action) != 0)
            menu.addItem (action, itemText, true, false);
    return menu;
}

void PresetNameDisplay::showMenu()
{
    auto menu = createMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    // The target stays over the display until the result arrives: JUCE closes a menu whose
    // target has gone. It places itself in the editor, which then holds the menu too.
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (this);
    // Kept for comparison in the callback only. By then the target may have been replaced and
    // destroyed, so the pointer must not be dereferenced there.
    auto* target = menuTarget.get();

    auto options = juce::PopupMenu::Options();
    // Without an editor around the target, the menu opens at the display itself inside its
    // top-level component. If the display is the top level, it gets no parent and JUCE gives it a
    // window of its own.
    if (auto* editor = target->getParentComponent())
        options = options.withTargetComponent (target).withParentComponent (editor);
    else
        options = options.withTargetComponent (this).withParentComponent (
            getTopLevelComponent() != this ? getTopLevelComponent() : nullptr);

    // The result can arrive after the display was deleted; this pointer is null by then, where a
    // captured this would dangle.
    const juce::Component::SafePointer<PresetNameDisplay> alive (this);
    menu.showMenuAsync (options,
                        [alive, target] (int result)
                        {
                            if (alive == nullptr)
                                return;

                            // A newer menu has a target of its own.
                            if (alive->menuTarget.get() == target)
                                alive->menuTarget.reset();

                            // 0 means the menu was dismissed; any other result is the chosen
                            // item's ID and goes out unchanged as the action.
                            if (result != 0)
                                alive->sendPresetAction (result);
                        });
}
