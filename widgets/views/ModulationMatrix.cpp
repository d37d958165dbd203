/*
 * Shows a modulation model as a scrolling list of rows, each with a source, a destination and an
 * amount, and writes edits back to it. A row's controls report to rowChanged, which replaces the
 * model's entry at the row's index; the model's two broadcasters come back through
 * changeListenerCallback, which refreshes source values or rebuilds the rows. Rows and entries are
 * matched by index alone, so adding, deleting and moving must do the same to both lists. After the
 * row list changes, layoutRows has to place the rows and renumber them, and updateRowHighlights
 * has to bring their flags in line with selectedRow, where -1 means none.
 */
#include "widgets/views/ModulationMatrix.h"

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "lookandfeel/DefaultLookAndFeel.h"

namespace
{
const juce::Colour matrixColour (0xffc5c5c5);
const juce::Colour oddRowColour (0xffa3a3a3);
const juce::Colour selectedRowColour (0xffd09b59);
const juce::Colour headerColour (0xff5b5b5b);

// The index just past the last source, used for the destination menu of a row whose source is not
// valid.
constexpr int noValidSourceMenu = ModulationMatrixModel::numSources;
} // namespace

//==============================================================================
ModulationMatrixComponent::ChoiceBox::ChoiceBox()
{
    setTextWhenNothingSelected ("---");
    setTextWhenNoChoicesAvailable ("---");
    setWantsKeyboardFocus (false);

    // JUCE's box keeps 0 for "nothing", so every choice id sits one above it there.
    onChange = [this]
    {
        // Choice 3 is item 4 in JUCE's box. An id of 0 means the box shows nothing and must not
        // overwrite the stored choice, and picking the current choice again is not reported.
        const auto picked = getSelectedId();
        if (picked == 0 || picked - 1 == choice)
            return;
        choice = picked - 1;
        if (onChoiceChanged)
            onChoiceChanged();
    };
}

// Swaps the items but keeps the choice. Equal menus return at once, so setRowMenus can call this
// after every edit without refilling the box.
void ModulationMatrixComponent::ChoiceBox::setMenu (const ChoiceMenu& newMenu)
{
    if (newMenu == menu)
        return;

    menu = newMenu;
    clear (juce::dontSendNotification);
    for (const auto& item : menu.items)
        addItem (item.second, item.first + 1);
    showChoice();
}

void ModulationMatrixComponent::ChoiceBox::setSelectedChoice (int id, bool notify)
{
    if (id == choice)
        return;

    // The choice is stored before the callback runs, because the row's handler reads it back
    // through getEntry. It may be set before the menu is filled; setMenu shows it later.
    choice = id;
    showChoice();

    if (notify && onChoiceChanged)
        onChoiceChanged();
}

juce::String ModulationMatrixComponent::ChoiceBox::getShownText() const
{
    return getText().isEmpty() ? getTextWhenNothingSelected() : getText();
}

void ModulationMatrixComponent::ChoiceBox::showChoice()
{
    // A choice the menu does not offer is shown as nothing but stays stored: choice 5 in a menu of
    // 0 to 3 selects id 0, while getSelectedChoice still gives 5.
    const auto shown = choice >= 0 && indexOfItemId (choice + 1) >= 0 ? choice + 1 : 0;
    setSelectedId (shown, juce::dontSendNotification);
}

//==============================================================================
ModulationMatrixComponent::Row::Row (ModulationMatrixComponent& o)
    : valueDisplay (juce::String(), juce::String())
    , owner (o)
{
    valueDisplay.setJustification (juce::Justification::centredRight);
    valueDisplay.setColour (SkinColourIds::textColourId, juce::Colours::black);
    // Presses on the text fall through to the row, which selects itself.
    valueDisplay.setInterceptsMouseClicks (false, false);

    sourceBox.onChoiceChanged = [this] { owner.rowChanged (*this); };
    destinationBox.onChoiceChanged = [this] { owner.rowChanged (*this); };
    amountSlider.addListener (this);

    for (auto* c : std::initializer_list<juce::Component*>{&sourceBox, &destinationBox, &amountSlider})
    {
        // Listening to nested children too means that a press on a part inside a box or the slider
        // also reaches the row's mouseDown, so using a control selects its row.
        c->addMouseListener (this, true);
        addAndMakeVisible (c);
    }
    addAndMakeVisible (valueDisplay);
}

ModulationMatrixComponent::Row::~Row()
{
    // The row is a listener of its own controls, so it signs off before they and its listener
    // bases are destroyed.
    amountSlider.removeListener (this);
    for (auto* c : std::initializer_list<juce::Component*>{&sourceBox, &destinationBox, &amountSlider})
        c->removeMouseListener (this);
}

// Loads the controls without notifications, so showing an entry does not write it back to the
// model. The silent slider does not report its new amount either, so the text is updated by hand.
void ModulationMatrixComponent::Row::setEntry (const ModulationMatrixEntry& entry)
{
    sourceBox.setSelectedChoice (entry.source, false);
    destinationBox.setSelectedChoice (entry.destination, false);
    amountSlider.setValue (entry.amount, juce::dontSendNotification);
    updateValueText();
}

ModulationMatrixEntry ModulationMatrixComponent::Row::getEntry() const
{
    return {sourceBox.getSelectedChoice(), destinationBox.getSelectedChoice(),
            juce::jlimit (-1.0f, 1.0f, (float)amountSlider.getValue())};
}

// Four decimals with a sign on both sides of zero: 0.5 gives "+0.5000", -0.25 gives "-0.2500" and
// 0 gives "0.0000".
juce::String ModulationMatrixComponent::Row::formatAmount (double amount)
{
    const auto text = juce::String (amount, 4);
    return amount > 0.0 ? "+" + text : text;
}

void ModulationMatrixComponent::Row::updateValueText()
{
    valueDisplay.setText (formatAmount (amountSlider.getValue()));
}

void ModulationMatrixComponent::Row::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void ModulationMatrixComponent::Row::setIndex (int newIndex)
{
    if (index == newIndex)
        return;
    index = newIndex;
    repaint();
}

juce::Colour ModulationMatrixComponent::Row::getBackgroundColour() const noexcept
{
    // Selection wins over the stripes. The stripe follows the index that layoutRows sets, so the
    // pattern stays regular after a row is moved or deleted.
    return selected ? selectedRowColour : (index % 2 != 0 ? oddRowColour : matrixColour);
}

void ModulationMatrixComponent::Row::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float)getWidth());
}

void ModulationMatrixComponent::Row::resized()
{
    // In a row 500 wide the boxes take 4 to 154 and 158 to 308, the slider 313 to 442 and the
    // value text 445 to 496. Header::getAmountArea repeats the slider's numbers, so both must
    // change together.
    sourceBox.setBounds (4, 8, 150, 20);
    destinationBox.setBounds (sourceBox.getRight() + 4, 8, 150, 20);
    valueDisplay.setBounds (getWidth() - 55, 8, 51, 20);
    // A row narrower than its fixed columns leaves the slider no room rather than a negative one.
    amountSlider.setBounds (destinationBox.getRight() + 5, 2,
                            juce::jmax (0, getWidth() - 51 - 150 - 158 - 12), 30);
}

void ModulationMatrixComponent::Row::mouseDown (const juce::MouseEvent&)
{
    // The index is looked up at the press, because a row's place changes when rows are moved or
    // deleted.
    owner.selectRow (owner.indexOf (this));
}

void ModulationMatrixComponent::Row::sliderValueChanged (juce::Slider*)
{
    owner.rowChanged (*this);
}

//==============================================================================
void ModulationMatrixComponent::Table::ViewportComponent::paint (juce::Graphics& g)
{
    g.fillAll (matrixColour);
}

void ModulationMatrixComponent::Table::ViewportComponent::mouseDown (const juce::MouseEvent&)
{
    // A press on a row goes to that row, so one that arrives here hit the empty space and clears
    // the selection.
    owner.selectRow (-1);
}

void ModulationMatrixComponent::Table::Shape::paint (juce::Graphics& g)
{
    DefaultLookAndFeel::maskRoundedCorners (g, getLocalBounds(), matrixColour, juce::Colours::white, 6.0f,
                                            1.0f);
}

ModulationMatrixComponent::Table::Header::Header (ModulationMatrixComponent& o)
    : owner (o)
{
    font = owner.fonts->toEmbedded (juce::Font ("Tahoma", 13.0f, juce::Font::bold));
}

juce::Rectangle<int> ModulationMatrixComponent::Table::Header::getAmountArea (int width)
{
    // Over the rows' depth sliders, which start at 313 and leave the value text's 58 pixels.
    return {313, 0, juce::jmax (0, width - 371), 20};
}

void ModulationMatrixComponent::Table::Header::paint (juce::Graphics& g)
{
    g.fillAll (headerColour);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText ("Source", getSourceArea(), juce::Justification::centred, false);
    g.drawText ("Destination", getDestinationArea(), juce::Justification::centred, false);
    // Centred on the rows' width, which leaves out the scroll bar, so the title stays above the
    // sliders.
    g.drawText ("Amount", getAmountArea (rowWidth), juce::Justification::centred, false);
}

void ModulationMatrixComponent::Table::Header::mouseDown (const juce::MouseEvent&)
{
    owner.selectRow (-1);
}

ModulationMatrixComponent::Table::Table (ModulationMatrixComponent& o)
    : rowsContainer (o)
    , header (o)
    , owner (o)
{
    // False keeps ownership with the table: the container is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent (&rowsContainer, false);
    viewport.setScrollBarsShown (true, false);
    // With auto-hide off the bar stays up even when all rows fit, so the rows keep their width as
    // the list grows and shrinks.
    viewport.getVerticalScrollBar().setAutoHide (false);
    viewport.setWantsKeyboardFocus (false);

    addAndMakeVisible (viewport);
    addAndMakeVisible (header);
    // Added last, so it is painted over the viewport and the header and can round off their
    // corners.
    addAndMakeVisible (shape);
}

ModulationMatrixComponent::Table::~Table()
{
    viewport.setViewedComponent (nullptr, false);
}

void ModulationMatrixComponent::Table::resized()
{
    const auto w = getWidth(), h = getHeight();
    shape.setBounds (getLocalBounds());
    header.setBounds (0, 0, w, headerHeight);

    // One pixel is kept free at each edge. A table too short for the header limits t to c, which
    // gives the viewport a height of 0 rather than a negative one.
    const auto c = h < 3 ? 0 : h - 2;
    const auto t = juce::jmin (c, headerHeight);
    viewport.setBounds (1, t + 1, w < 3 ? 0 : w - 2, c - t);

    const auto bar = viewport.getVerticalScrollBar().isVisible() ? viewport.getScrollBarThickness() : 0;
    // Must come before layoutRows, which reads the container's width for every row. The bar's
    // visibility is asked for only after the viewport has its new bounds.
    rowsContainer.setSize (juce::jmax (0, viewport.getWidth() - bar), rowsContainer.getHeight());
    header.rowWidth = rowsContainer.getWidth();
    header.repaint();
    owner.layoutRows();
}

//==============================================================================
ModulationMatrixComponent::ModulationMatrixComponent (const juce::String& name)
    : juce::Component (name)
{
    for (auto* button : {&addButton, &deleteButton, &upButton, &downButton})
    {
        button->setSize (24, 24);
        button->juce::Button::addListener (this);
        buttonBar.addAndMakeVisible (button);
    }
    addAndMakeVisible (buttonBar);
    addAndMakeVisible (table);

    sourceMenu.title = "controllerChoiceMenu";
    // The item ids are the source numbers from 0 up, the same ones the entries store.
    for (int i = 0; i < ModulationMatrixModel::numSources; ++i)
        sourceMenu.items.push_back ({i, ModulationMatrixModel::getSourceName (i)});

    // Places the bar and the table once, before any bounds are given.
    resized();
}

ModulationMatrixComponent::~ModulationMatrixComponent()
{
    // The model goes first so that it can no longer call back during the teardown. The rows are
    // cleared while the container that holds them as children still exists.
    detachModel();
    for (auto* button : {&addButton, &deleteButton, &upButton, &downButton})
        button->juce::Button::removeListener (this);
    rows.clear();
}

void ModulationMatrixComponent::loadFromXml (const juce::XmlElement& element, Skin& skin)
{
    GUIController::loadFromXml (element, skin);
    // The base class gets every element; only this component's own tag sets its bounds.
    if (!element.hasTagName ("ModulationMatrix"))
        return;

    setBounds (SkinElements::getBounds (juce::ValueTree::fromXml (element)));
    repaint();
}

// Signs off from both broadcasters and forgets the model, but leaves the rows as they are.
void ModulationMatrixComponent::detachModel()
{
    if (model == nullptr)
        return;
    model->valuesChanged.removeChangeListener (this);
    model->entriesChanged.removeChangeListener (this);
    model = nullptr;
}

// The model is not owned and is used again when it is detached, so it must live until another
// model or null is set here or this component is gone. Null empties the list.
void ModulationMatrixComponent::setModel (ModulationMatrixModel* newModel)
{
    if (newModel == model)
        return;

    detachModel();
    model = newModel;
    if (model != nullptr)
    {
        model->valuesChanged.addChangeListener (this);
        model->entriesChanged.addChangeListener (this);
    }
    rebuildRows();
}

//==============================================================================
ModulationMatrixComponent::Row* ModulationMatrixComponent::getRow (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumRows()) ? rows[(size_t)index].get() : nullptr;
}

int ModulationMatrixComponent::indexOf (const Row* row) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == row)
            return (int)i;
    return -1;
}

// The destinations on offer depend on the source, so each valid source has its own menu and all
// other values share one.
const ModulationMatrixComponent::ChoiceMenu&
ModulationMatrixComponent::getDestinationMenu (int source) const noexcept
{
    return destinationMenus[(size_t)(ModulationMatrixModel::isValidSource (source) ? source
                                                                                   : noValidSourceMenu)];
}

// Appends a row without menus, bounds or index; callers add these with setRowMenus and layoutRows.
// The returned reference survives later growth of the list, since only the pointers move.
ModulationMatrixComponent::Row& ModulationMatrixComponent::createRow (const ModulationMatrixEntry& entry)
{
    rows.push_back (std::make_unique<Row> (*this));
    auto& row = *rows.back();
    row.setEntry (entry);
    table.rowsContainer.addAndMakeVisible (row);
    return row;
}

void ModulationMatrixComponent::setRowMenus (Row& row)
{
    row.sourceBox.setMenu (sourceMenu);
    // Read after the source is known. A destination that the new menu lacks shows as "---", but
    // its id stays in the row's entry.
    row.destinationBox.setMenu (getDestinationMenu (row.sourceBox.getSelectedChoice()));
}

// The new row goes to the end of the list, so the model has to put its entry at the same index.
// Without a model the row is still shown. The selection does not move.
void ModulationMatrixComponent::addRow()
{
    const ModulationMatrixEntry empty;
    auto& row = createRow (empty);
    if (model != nullptr)
        model->insertEntry (empty, -1, true);
    setRowMenus (row);
    layoutRows();
    updateRowHighlights();
}

void ModulationMatrixComponent::deleteRow()
{
    if (!juce::isPositiveAndBelow (selectedRow, getNumRows()))
        return;

    // The model's entry goes by the same index, so it is removed before selectedRow can change.
    if (model != nullptr)
        model->removeEntry (selectedRow);
    rows.erase (rows.begin() + selectedRow);
    layoutRows();

    // The selection stays on the same index and so falls on the next row: of five rows, deleting
    // row 2 selects the old row 3. Deleting row 4 selects row 3, and deleting the only row gives
    // -1.
    if (selectedRow >= getNumRows())
        selectedRow = getNumRows() - 1;
    updateRowHighlights();
}

void ModulationMatrixComponent::moveRowUp()
{
    // Row 0 has nowhere to go, and -1 means there is nothing to move.
    if (!(selectedRow > 0 && selectedRow < getNumRows()))
        return;

    if (model != nullptr)
        model->moveEntry (selectedRow, selectedRow - 1);
    // Only the pointers change places; layoutRows then gives both rows their new positions and
    // indices. The selection follows the moved row: row 3 becomes row 2.
    std::swap (rows[(size_t)selectedRow], rows[(size_t)selectedRow - 1]);
    layoutRows();
    --selectedRow;
    updateRowHighlights();
    table.repaint();
}

void ModulationMatrixComponent::moveRowDown()
{
    // The mirror of moveRowUp: the last row stays where it is, and so does an empty selection.
    if (!(selectedRow >= 0 && selectedRow < getNumRows() - 1))
        return;

    if (model != nullptr)
        model->moveEntry (selectedRow, selectedRow + 1);
    std::swap (rows[(size_t)selectedRow], rows[(size_t)selectedRow + 1]);
    layoutRows();
    ++selectedRow;
    updateRowHighlights();
    table.repaint();
}

// The index is not checked: one without a row highlights nothing, and the methods that delete or
// move the selected row test it themselves.
void ModulationMatrixComponent::selectRow (int index)
{
    selectedRow = index;
    updateRowHighlights();
}

void ModulationMatrixComponent::updateRowHighlights()
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setSelected ((int)i == selectedRow);
}

void ModulationMatrixComponent::layoutRows()
{
    auto& container = table.rowsContainer;
    // At least as tall as the viewport, so a short list still has background below it that takes
    // presses. The 2 is the pixel that Table::resized keeps free at the top and bottom.
    container.setSize (container.getWidth(), juce::jmax (getNumRows() * Row::height,
                                                         table.getHeight() - (Table::headerHeight + 2)));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i]->setBounds (0, Row::height * (int)i, container.getWidth(), Row::height);
        rows[i]->setIndex ((int)i);
    }
}

// Handles an edit from any of the row's three controls. The row is used again after the model
// call, so the rows must not be rebuilt during that call.
void ModulationMatrixComponent::rowChanged (Row& row)
{
    const auto entry = row.getEntry();
    const auto index = indexOf (&row);
    if (model != nullptr && index >= 0)
        model->replaceEntry (index, entry);

    // A new source may need another destination menu. Filling the boxes sends no notification, so
    // this does not lead back here.
    setRowMenus (row);
    row.updateValueText();
}

void ModulationMatrixComponent::updateSourceValues()
{
    if (model == nullptr)
        return;

    for (auto& row : rows)
    {
        const auto source = row->sourceBox.getSelectedChoice();
        // A row without a valid source has nothing to read from the model, so its slider keeps the
        // value it had.
        if (ModulationMatrixModel::isValidSource (source))
            row->amountSlider.setSourceValue (model->getSourceValue (source));
    }
}

// Throws away all rows and makes one for each entry, in the model's order. The selection is
// cleared, since an old index could now point to a different entry.
void ModulationMatrixComponent::rebuildRows()
{
    rows.clear();

    if (model != nullptr)
        for (int i = 0; i < model->getNumEntries(); ++i)
            createRow (model->getEntry (i));

    layoutRows();
    selectedRow = -1;
    // Menus come after the entries are set, because the destination menu is chosen by the row's
    // source.
    for (auto& row : rows)
        setRowMenus (*row);
    updateRowHighlights();
    updateSourceValues();
}

//==============================================================================
void ModulationMatrixComponent::buttonClicked (juce::Button* button)
{
    // isCommandDown means the Command key on macOS and Ctrl elsewhere. With it the arrow buttons
    // move the selected row; without it they move the selection.
    const auto command = juce::ModifierKeys::currentModifiers.isCommandDown();

    if (button == &addButton)
        addRow();
    else if (button == &deleteButton)
        deleteRow();
    else if (button == &upButton)
    {
        if (command)
            moveRowUp();
        else if (selectedRow >= 1)
            selectRow (selectedRow - 1);
    }
    else if (button == &downButton)
    {
        // With nothing selected, -1 is below the last index of a list that has rows, so a plain
        // press selects row 0; in an empty list the test fails. The up button does nothing in that
        // state.
        if (command)
            moveRowDown();
        else if (selectedRow < getNumRows() - 1)
            selectRow (selectedRow + 1);
    }
}

void ModulationMatrixComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (model == nullptr)
        return;

    // The two broadcasters are told apart by address. New source values only refresh the sliders
    // and keep the rows and the selection; changed entries rebuild both.
    if (source == &model->valuesChanged)
        updateSourceValues();
    else if (source == &model->entriesChanged)
        rebuildRows();
}

void ModulationMatrixComponent::paint (juce::Graphics& g)
{
    DefaultLookAndFeel::drawRoundedBox (g, getLocalBounds(), matrixColour, juce::Colours::black, 8.0f, 3.0f);
}

void ModulationMatrixComponent::resized()
{
    buttonBar.setTopLeftPosition (5, 4);
    const auto top = buttonBar.getBottom() + 3;
    // Leaves 8 pixels at the sides and below, so a width of 300 gives a table of 284; a component
    // too small for the margins gives 0.
    table.setBounds (8, top, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - top - 8));
    // Setting the bounds reaches Table::resized only when the size changes, so the rows are laid
    // out here in either case.
    layoutRows();
}

void ModulationMatrixComponent::mouseDown (const juce::MouseEvent&)
{
    // A press on the frame around the table clears the selection, as one on the header does.
    selectRow (-1);
}
