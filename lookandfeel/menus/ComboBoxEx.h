#pragma once

#include "lookandfeel/EmbeddedFonts.h"
#include "lookandfeel/menus/PopupMenuEx.h"
#include "lookandfeel/controls/ParameterController.h"

/** The plug-in's own combo box: a light-grey box showing the display text of the selected item
    of its PopupMenuEx (or "---" when none is selected) with an arrow at the right, opening the
    menu below itself on a click. The selected item carries the only check mark in the menu; the
    text is italic while no enabled item is selected. Colours are fixed; they do not follow the
    colour theme.

    It can be bound to an IntParameter (the selected id is its value). A value from the parameter
    selects its item without telling anyone and without being written back; a user's choice of
    another item writes the parameter inside one change gesture and tells the
    ComboBoxEx::Listeners. Choosing the selected item again only closes the menu.

    The menu opens on the editor's modal layer (see PopupMenuEx), so the box must sit inside a
    ModalComponent::Desktop. Message thread only.
*/
class ComboBoxEx : public juce::Component, public PopupMenuEx::Listener, public ParameterController
{
public:
    /** Told after the selection changed with notification (a user's choice, or setSelectedId
        asked to notify). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxExChanged (ComboBoxEx* box) = 0;
    };

    using ParameterController::addListener;
    using ParameterController::removeListener;

    ComboBoxEx();
    ~ComboBoxEx() override;

    /** Copies the menu (not when it is this box's own, and with onlyIfTitleDiffers not when the
        titles are equal), then shows the selected item's text again. */
    void setMenu (const PopupMenuEx& newMenu, bool onlyIfTitleDiffers = false);
    PopupMenuEx& getMenu() noexcept { return menu; }

    /** Selects an id (-1: nothing); with notify the listeners are told, last registered first.
        Nothing when the id is selected already. The parameter is not written: only a user's
        choice writes it. */
    void setSelectedId (int id, bool notify);
    int getSelectedId() const noexcept { return selectedId; }

    /** The shown text: the selected item's display text, or "---". */
    const juce::String& getText() const noexcept { return shownText; }
    bool isTextItalic() const noexcept { return italic; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    /** Black on the embedded face, 13 high; italic as above. */
    juce::Font getTextFont() const;

    /** Ignores null and listeners already registered. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The selected id follows the parameter's integer value, quietly. */
    void parameterChanged (Parameter* parameter) override;
    void popupMenuItemSelected (PopupMenuEx* menu, int itemId, bool checked) override;
    void popupMenuDismissed (PopupMenuEx* menu) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The box's fixed colours. */
    static constexpr juce::uint32 boxColour = 0xffe3e3e3;
    static constexpr juce::uint32 outlineColour = 0xffffffff;
    static constexpr juce::uint32 openOutlineColour = 0xbfff4500;
    static constexpr juce::uint32 separatorColour = 0xffbfbfbf;

private:
    void updateText();
    void setMenuOpen (bool isOpen);

    int selectedId = -1;
    bool menuOpen = false;
    juce::String shownText;
    bool italic = false;
    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    juce::Font font{"Tahoma", 13.0f, juce::Font::plain};
    juce::Path arrow;
    PopupMenuEx menu;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxEx)
};
