#pragma once

#include "lookandfeel/EmbeddedFonts.h"
#include "widgets/base/GUIController.h"
#include "widgets/containers/ComponentRow.h"
#include "widgets/controls/ModulationSlider.h"
#include "widgets/controls/ToolbarDrawableButton.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/views/ModulationMatrixModel.h"

#include <array>
#include <memory>
#include <vector>

/** The skin element "ModulationMatrix": an editable table of modulation routings, one row per
    routing with a source box, a destination box, a depth slider and the depth as text, under a
    header, with a button bar that adds, deletes and moves rows ("Move Up" / "Move Down" move the
    selection, with Command (Ctrl on Linux) the selected row itself).

    The table edits a ModulationMatrixModel when one is attached (setModel); without one, the
    rows exist only on screen and every model step is skipped. Built by the factory from the
    element's "name", then placed by loadFromXml ("x", "y", "w", "h"). Message thread only.
*/
class ModulationMatrixComponent : public GUIController,
                                  public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ChangeListener
{
public:
    /** The choices a row's box offers: ids with their texts, under a title that identifies the
        menu. */
    struct ChoiceMenu
    {
        juce::String title;
        std::vector<std::pair<int, juce::String>> items;

        bool operator== (const ChoiceMenu& other) const
        {
            return title == other.title && items == other.items;
        }
    };

    /** A box showing the chosen item's text, "---" while nothing (or an id it has no item for) is
        chosen. The chosen id is kept as set, whatever the menu holds. */
    class ChoiceBox : public juce::ComboBox
    {
    public:
        ChoiceBox();

        /** Copies the menu unless it is the one shown already, keeping the chosen id. */
        void setMenu (const ChoiceMenu& menu);
        const ChoiceMenu& getMenu() const noexcept { return menu; }

        /** Chooses an id (-1: nothing); with notify, onChoiceChanged runs when it changed. */
        void setSelectedChoice (int id, bool notify);
        int getSelectedChoice() const noexcept { return choice; }
        /** What the box shows: the chosen item's text or "---". */
        juce::String getShownText() const;

        /** Runs after the user (or a notifying setSelectedChoice) changed the choice. */
        std::function<void()> onChoiceChanged;

    private:
        void showChoice();

        ChoiceMenu menu;
        int choice = -1;
    };

    /** One routing on screen. A press on the row or on any of its controls selects it. */
    class Row : public juce::Component, public juce::Slider::Listener
    {
    public:
        explicit Row (ModulationMatrixComponent& owner);
        ~Row() override;

        /** Shows the entry without telling anyone. */
        void setEntry (const ModulationMatrixEntry& entry);
        /** The routing the row shows, the amount clamped to -1 .. +1. */
        ModulationMatrixEntry getEntry() const;

        /** The slider's value with 4 decimals, "+" before a positive one. */
        void updateValueText();
        static juce::String formatAmount (double amount);

        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        void setIndex (int newIndex);
        int getIndex() const noexcept { return index; }

        /** The row's fill: selected, odd or even. */
        juce::Colour getBackgroundColour() const noexcept;

        ChoiceBox sourceBox, destinationBox;
        ModulationSlider amountSlider;
        TextDisplay valueDisplay;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void sliderValueChanged (juce::Slider*) override;

        static constexpr int height = 37;

    private:
        ModulationMatrixComponent& owner;
        bool selected = false;
        int index = 0;

        JUCE_DECLARE_NON_COPYABLE (Row)
    };

    /** The header, the scrolling rows and the rounded mask over them. */
    class Table : public juce::Component
    {
    public:
        /** The rows' container, viewed by the viewport. A press on it outside the rows clears the
            selection. */
        class ViewportComponent : public juce::Component
        {
        public:
            explicit ViewportComponent (ModulationMatrixComponent& o)
                : owner (o)
            {
            }
            void paint (juce::Graphics& g) override;
            void mouseDown (const juce::MouseEvent&) override;

        private:
            ModulationMatrixComponent& owner;
        };

        /** The rounded corners and white outline drawn over the table; takes no clicks. */
        class Shape : public juce::Component
        {
        public:
            Shape() { setInterceptsMouseClicks (false, false); }
            void paint (juce::Graphics& g) override;
        };

        /** The column titles; the "Amount" title is centred over the rows' depth sliders. */
        class Header : public juce::Component
        {
        public:
            explicit Header (ModulationMatrixComponent& o);
            void paint (juce::Graphics& g) override;
            void mouseDown (const juce::MouseEvent&) override;

            /** Where each title goes for rows of the given width. */
            static juce::Rectangle<int> getSourceArea() { return {5, 0, 150, 20}; }
            static juce::Rectangle<int> getDestinationArea() { return {160, 0, 150, 20}; }
            static juce::Rectangle<int> getAmountArea (int rowWidth);

            int rowWidth = 0;

        private:
            ModulationMatrixComponent& owner;
            juce::Font font;
        };

        explicit Table (ModulationMatrixComponent& owner);
        ~Table() override;

        void resized() override;

        juce::Viewport viewport;
        ViewportComponent rowsContainer;
        Shape shape;
        Header header;

        static constexpr int headerHeight = 19;

    private:
        ModulationMatrixComponent& owner;
    };

    explicit ModulationMatrixComponent (const juce::String& name);
    ~ModulationMatrixComponent() override;

    /** Position and size from "x", "y", "w", "h" of a "ModulationMatrix" element. */
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;

    /** Attaches a model (null detaches) and rebuilds the rows from it. Not owned: detach it
        before it goes. */
    void setModel (ModulationMatrixModel* newModel);
    ModulationMatrixModel* getModel() const noexcept { return model; }

    //==============================================================================
    /** "Add Row": a row for the empty entry at the end. */
    void addRow();
    /** "Delete Row": removes the selected row; the selection stays in range. */
    void deleteRow();
    /** Command + "Move Up" / "Move Down": moves the selected row one place. */
    void moveRowUp();
    void moveRowDown();

    /** -1 clears the selection. */
    void selectRow (int index);
    int getSelectedRow() const noexcept { return selectedRow; }
    int getNumRows() const noexcept { return (int)rows.size(); }
    Row* getRow (int index) const noexcept;
    int indexOf (const Row* row) const noexcept;

    /** Lays the rows out down their container: 37 pixels each, the container at least as high as
        the table's visible part. */
    void layoutRows();
    /** A row's source, destination or depth changed: the model follows and the menus with it. */
    void rowChanged (Row& row);
    /** The rows' sliders take the model's current source values. */
    void updateSourceValues();
    /** Rows anew, one per model entry, nothing selected. */
    void rebuildRows();

    const ChoiceMenu& getSourceMenu() const noexcept { return sourceMenu; }
    /** The destination menu of a source; the last one for no valid source. */
    const ChoiceMenu& getDestinationMenu (int source) const noexcept;

    ToolbarDrawableButton& getAddButton() noexcept { return addButton; }
    ToolbarDrawableButton& getDeleteButton() noexcept { return deleteButton; }
    ToolbarDrawableButton& getUpButton() noexcept { return upButton; }
    ToolbarDrawableButton& getDownButton() noexcept { return downButton; }
    ComponentRow& getButtonBar() noexcept { return buttonBar; }
    Table& getTable() noexcept { return table; }

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    Row& createRow (const ModulationMatrixEntry& entry);
    void setRowMenus (Row& row);
    void updateRowHighlights();
    void detachModel();

    juce::SharedResourcePointer<EmbeddedFonts> fonts;
    ModulationMatrixModel* model = nullptr;
    int selectedRow = -1;
    ComponentRow buttonBar{false, ComponentRow::start};
    ToolbarDrawableButton addButton{"Add Row", 13}, deleteButton{"Delete Row", 14}, upButton{"Move Up", 6},
        downButton{"Move Down", 5};
    std::vector<std::unique_ptr<Row>> rows;
    Table table{*this};
    ChoiceMenu sourceMenu;
    std::array<ChoiceMenu, ModulationMatrixModel::numSources + 1> destinationMenus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixComponent)
};
