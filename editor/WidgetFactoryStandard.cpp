/*
 * Builds ordinary JUCE widgets and two controls of the program's own from skin elements.
 * createStandardComponent compares the element's type with the rows of a table and calls the
 * reader of the matching row. The reader constructs the widget with the element's name, places it
 * and copies the other properties on to it. The readers share no state, and the caller owns the
 * component that comes back.
 */
#include "editor/WidgetFactory.h"

#include "skin/SkinElements.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/ColourEditor.h"

namespace WidgetFactory
{
namespace
{
using namespace SkinElements;

// Readers of the standard widgets. A row without a reader names a widget class
// that this build does not have yet; its element builds nothing.
void placeFromElement (juce::Component& c, const juce::ValueTree& e, bool withSize = true)
{
    c.setTopLeftPosition (getCoordinate (e, "x"), getCoordinate (e, "y"));
    if (withSize)
        c.setSize (getExtent (e, "w"), getExtent (e, "h"));
}

juce::String nameOf (const juce::ValueTree& e)
{
    return getText (e, "name");
}

std::unique_ptr<juce::Component> readCheckBox (const juce::ValueTree& e)
{
    auto box = std::make_unique<CheckBox> (nameOf (e));
    placeFromElement (*box, e);
    box->setButtonText (getText (e, "text"));
    return box;
}

std::unique_ptr<juce::Component> readColourEditor (const juce::ValueTree& e)
{
    // The editor keeps the size it gives itself.
    auto editor = std::make_unique<ColourEditor> (nameOf (e));
    placeFromElement (*editor, e, false);
    return editor;
}

std::unique_ptr<juce::Component> readComboBox (const juce::ValueTree& e)
{
    auto box = std::make_unique<juce::ComboBox> (nameOf (e));
    placeFromElement (*box, e);
    return box;
}

std::unique_ptr<juce::Component> readLabel (const juce::ValueTree& e)
{
    auto label = std::make_unique<juce::Label> (nameOf (e), getText (e, "text"));
    placeFromElement (*label, e);
    // Justification and colours are touched only when their property is present, so a label
    // without them keeps JUCE's defaults instead of whatever an absent text would parse to.
    if (e.hasProperty ("justification"))
        label->setJustificationType (juce::Justification (parseJustification (getText (e, "justification"))));
    if (e.hasProperty ("txtCol"))
        label->setColour (juce::Label::textColourId, juce::Colour (parseHexadecimal (getText (e, "txtCol"))));
    if (e.hasProperty ("bkgCol"))
        label->setColour (juce::Label::backgroundColourId,
                          juce::Colour (parseHexadecimal (getText (e, "bkgCol"))));

    // getFont gives a copy, so the three style flags reach the label only through the setFont call
    // at the end.
    auto font = label->getFont();
    font.setBold (getFlag (e, "bold"));
    font.setUnderline (getFlag (e, "underline"));
    font.setItalic (getFlag (e, "italic"));
    label->setFont (font);
    return label;
}

std::unique_ptr<juce::Component> readListBox (const juce::ValueTree& e)
{
    // Without a model the list shows no rows; whoever uses the widget has to set one.
    auto list = std::make_unique<juce::ListBox> (nameOf (e), nullptr);
    placeFromElement (*list, e);
    return list;
}

std::unique_ptr<juce::Component> readTable (const juce::ValueTree& e)
{
    // The table starts with neither a model nor columns; both have to come from the code that uses
    // it.
    auto table = std::make_unique<juce::TableListBox> (nameOf (e), nullptr);
    placeFromElement (*table, e);
    return table;
}

std::unique_ptr<juce::Component> readTextButton (const juce::ValueTree& e)
{
    auto button = std::make_unique<juce::TextButton> (nameOf (e));
    placeFromElement (*button, e);
    button->setButtonText (getText (e, "text"));
    // This property decides whether a click flips the button, not whether the button starts
    // switched on.
    button->setClickingTogglesState (getFlag (e, "toggleState"));
    button->setWantsKeyboardFocus (getFlag (e, "keyboardFocus"));
    return button;
}

std::unique_ptr<juce::Component> readTextEditor (const juce::ValueTree& e)
{
    auto editor = std::make_unique<juce::TextEditor> (nameOf (e));
    placeFromElement (*editor, e);
    // JUCE's second parameter here is a bool; dontSendNotification is 0 and converts to false, so
    // listeners do not hear of the initial text.
    editor->setText (getText (e, "text"), juce::dontSendNotification);
    editor->setTextToShowWhenEmpty (getText (e, "placeholder"), juce::Colour (0xff808080));

    if (getFlag (e, "readOnly"))
    {
        editor->setReadOnly (true);
        editor->setCaretVisible (false);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffd3d3d3));
    }

    if (getFlag (e, "multiline"))
    {
        // Several lines without word wrap: a long line scrolls sideways. Return then inserts a
        // line break instead of being reported to listeners.
        editor->setMultiLine (true, false);
        editor->setReturnKeyStartsNewLine (true);
    }

    // JUCE takes a length of 0 as no limit, so a negative inputLen such as -5 is raised to 0 and
    // also means unlimited. An empty inputChars allows every character.
    editor->setInputRestrictions (juce::jmax (0, getInt (e, "inputLen")), getText (e, "inputChars"));
    editor->setSelectAllWhenFocused (getFlag (e, "selectAll"));
    return editor;
}

std::unique_ptr<juce::Component> readTreeView (const juce::ValueTree& e)
{
    auto tree = std::make_unique<juce::TreeView> (nameOf (e));
    placeFromElement (*tree, e);
    tree->setColour (juce::TreeView::backgroundColourId, juce::Colours::white);
    return tree;
}

struct StandardReader
{
    // A reference, not a copy: filling the table does not read the identifier, so it does not
    // matter whether the identifiers of another source file are constructed yet. They must outlive
    // the table.
    const juce::Identifier& type;
    std::unique_ptr<juce::Component> (*read) (const juce::ValueTree&);
};

const StandardReader standardReaders[] = {
    {Ids::checkBox, readCheckBox},     {Ids::colourEditor, readColourEditor},
    {Ids::comboBox, readComboBox},     {Ids::label, readLabel},
    {Ids::listBox, readListBox},       {Ids::textButton, readTextButton},
    {Ids::textEditor, readTextEditor}, {Ids::table, readTable},
    {Ids::treeView, readTreeView},
};
} // namespace

std::unique_ptr<juce::Component> createStandardComponent (const juce::ValueTree& element)
{
    if (!element.isValid())
        return nullptr;

    // The first row with an equal type decides. JUCE compares identifiers by their pooled text, so
    // letter case counts and each comparison is cheap.
    for (const auto& reader : standardReaders)
        if (element.getType() == reader.type)
            return reader.read != nullptr ? reader.read (element) : nullptr;

    return nullptr;
}
} // namespace WidgetFactory
