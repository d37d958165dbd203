/*
 * Drives a ColourEditor as a user would, by typing, pressing keys and clicking, and compares its
 * text field, its colour and the calls its listeners get. The fixture puts one such widget on the
 * editor and registers two listeners that write to one shared log, so the order of calls can be
 * checked as well as their number. Keys and clicks take effect partly through queued messages, so
 * the message loop has to run before their results are checked. Typed text becomes the colour only
 * when Return, a loss of focus or the pick button takes it.
 */
#include "DisplayTestSupport.h"

#include "editor/WidgetFactory.h"
#include "widgets/controls/ColourEditor.h"

using namespace WidgetTest;

namespace
{
// Adds one entry per call, the listener's name and the colour with its alpha, such as "first
// ABC12000". The log is held by reference, so it must outlive the listener.
struct ColourLog : ColourEditor::Listener
{
    ColourLog (std::vector<std::string>& sharedLog, std::string listenerName)
        : log (sharedLog)
        , name (std::move (listenerName))
    {
    }

    void colourEditorChanged (ColourEditor* editor) override
    {
        log.push_back (name + " " + editor->getColour().toDisplayString (true).toStdString());
    }

    std::vector<std::string>& log;
    std::string name;
};

// Members are destroyed in reverse order, so the colour editor goes before the listeners
// registered with it, and those go before their log. The log has to stay declared first, because
// the listeners bind to it.
class ColourEditors : public InEditor
{
protected:
    ColourEditors()
    {
        colourEditor.setTopLeftPosition (40, 30);
        editor.addAndMakeVisible (colourEditor);
        colourEditor.addListener (&first);
        colourEditor.addListener (&second);
    }

    // Selects the old text so that the new text replaces it. Nothing is committed here: the test
    // has to end the edit itself.
    void typeIntoTheField (const juce::String& text)
    {
        colourEditor.getTextField().grabKeyboardFocus();
        colourEditor.getTextField().selectAll();
        input.type (text);
    }

    // The field tells of Return, Escape and focus loss asynchronously.
    void press (const juce::KeyPress& key)
    {
        input.key (key);
        runMessageLoop();
    }

    std::vector<std::string> log;
    ColourLog first{log, "first"}, second{log, "second"};
    ColourEditor colourEditor{"Tint"};
};
} // namespace

TEST_F (ColourEditors, ANewEditorShowsThePlaceholder)
{
    EXPECT_EQ (colourEditor.getName(), "Tint");
    EXPECT_EQ (colourEditor.getWidth(), 100);
    EXPECT_EQ (colourEditor.getHeight(), 20);
    // A default Colour is transparent black, 0x00000000, which counts as no colour and leaves the
    // field empty.
    EXPECT_EQ (colourEditor.getColour(), juce::Colour());
    EXPECT_TRUE (colourEditor.getTextField().isEmpty());
    EXPECT_EQ (colourEditor.getTextField().getTextToShowWhenEmpty(), "AARRBBGG");
    EXPECT_EQ (colourEditor.getPickButton().getButtonText(), "#");

    struct Case
    {
        int width;
        juce::Rectangle<int> field, button;
    };
    // The button is a 20 pixel square at the right edge, and the field gets the rest less a gap of
    // one pixel: 100 - 20 - 1 = 79. Width 21 leaves the field 0. At 15 the button shrinks to the
    // full width and the field stays at 0 instead of going negative.
    for (const auto& c : {Case{100, {0, 0, 79, 20}, {80, 0, 20, 20}}, Case{15, {0, 0, 0, 20}, {0, 0, 15, 20}},
                          Case{21, {0, 0, 0, 20}, {1, 0, 20, 20}}, Case{0, {0, 0, 0, 20}, {0, 0, 0, 20}}})
    {
        colourEditor.setSize (c.width, 20);
        EXPECT_EQ (colourEditor.getTextField().getBounds(), c.field) << c.width;
        EXPECT_EQ (colourEditor.getPickButton().getBounds(), c.button) << c.width;
    }

    // Through the skin's standard reader: placed, keeping its own size.
    auto read = WidgetFactory::createStandardComponent (
        element ("ColourEditor", {{"name", "Read"}, {"x", 12}, {"y", 34}, {"w", 300}, {"h", 90}}));
    auto* reader = dynamic_cast<ColourEditor*> (read.get());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getName(), "Read");
    EXPECT_EQ (reader->getBounds(), juce::Rectangle<int> (12, 34, 100, 20));
    EXPECT_NE (dynamic_cast<ColourEditor*> (
                   WidgetFactory::createComponent (*skin, element ("ColourEditor", {})).get()),
               nullptr);
}

TEST_F (ColourEditors, TypedDigitsBecomeTheColour)
{
    struct Case
    {
        const char* typed;
        juce::KeyPress ending;
        const char* shown;
        juce::uint32 colour;
    };
    const auto ret = juce::KeyPress (juce::KeyPress::returnKey);
    // Short input is filled with zeros on the right, digits past the eighth are dropped and
    // characters that are no hex digits are skipped, so "12g4" becomes 124 and then 12400000. A
    // result of zero means no colour, so "0" ends as an empty field.
    const Case cases[] = {
        {"abc12", ret, "ABC12000", 0xabc12000},
        {"FF00FF00ab", ret, "FF00FF00", 0xff00ff00},
        {"12g4", ret, "12400000", 0x12400000},
        {"ff2040", ret, "FF204000", 0xff204000},
        {"0", ret, "", 0x00000000},
        {"80ff8000", ret, "80FF8000", 0x80ff8000},
    };

    for (const auto& c : cases)
    {
        typeIntoTheField (c.typed);
        press (c.ending);
        EXPECT_EQ (colourEditor.getTextField().getText(), c.shown) << c.typed;
        EXPECT_EQ (colourEditor.getColour().getARGB(), c.colour) << c.typed;
        EXPECT_EQ (colourEditor.getColourText(), c.shown) << c.typed;
    }

    // Each change told once, last registered first; the same colour again tells no one.
    log.clear();
    // The last row left 80FF8000, so this is a real change. The second spelling gives 0xabc12000
    // again and must add no entry.
    typeIntoTheField ("abc12");
    press (ret);
    typeIntoTheField ("ABC12");
    press (ret);
    EXPECT_EQ (log, std::vector<std::string> ({"second ABC12000", "first ABC12000"}));

    // Escape drops what was typed; leaving the field takes it.
    typeIntoTheField ("1234");
    // During an edit the field shows the raw text; the zeros are filled in only when it is taken.
    EXPECT_EQ (colourEditor.getTextField().getText(), "1234");
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (colourEditor.getTextField().getText(), "ABC12000");
    EXPECT_EQ (colourEditor.getColour().getARGB(), 0xabc12000);

    typeIntoTheField ("ff0000ff");
    editor.grabKeyboardFocus();
    editor.unfocusAllComponents();
    runMessageLoop();
    EXPECT_EQ (colourEditor.getColour().getARGB(), 0xff0000ff);

    // In code: the field follows in every case.
    colourEditor.setColour (juce::Colour (0x0000000f));
    // No message loop runs before this check, so setColour has to update the field at once. Alpha
    // zero alone does not mean no colour: the value 0x0000000f still shows all eight digits.
    EXPECT_EQ (colourEditor.getTextField().getText(), "0000000F");
}

TEST_F (ColourEditors, TheSelectorOpensOnTheEditorsStack)
{
    // Room for the 300 x 400 selector at twice the size.
    editor.setSize (1200, 1000);
    for (const auto scale : {1.0f, 2.0f})
    {
        editor.setScaleFactor (scale);
        // Back to no colour, so that each pass starts from the grey default and the selector's
        // choice below is a change again in the second pass.
        colourEditor.setColour (juce::Colour());
        input.click (colourEditor.getPickButton());
        runMessageLoop();

        auto* box = colourEditor.getCallOutBox();
        auto* selector = colourEditor.getSelector();
        ASSERT_NE (box, nullptr) << scale;
        ASSERT_NE (selector, nullptr) << scale;
        EXPECT_EQ (box->getParentComponent(), &editor) << scale;
        EXPECT_EQ (selector->getParentComponent(), box) << scale;
        EXPECT_TRUE (editor.FrontWindow::contains (box)) << scale;
        EXPECT_EQ (editor.getEntryMode (editor.getNumEntries() - 1), FrontWindow::popup) << scale;
        EXPECT_EQ (selector->getName(), "background") << scale;
        // The selector keeps its size in its own units at either scale; only the box's transform
        // enlarges it, to 600 x 800 at scale 2.
        EXPECT_EQ (selector->getBounds().getWidth(), 300) << scale;
        EXPECT_EQ (selector->getBounds().getHeight(), 400) << scale;
        EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff808080)) << "grey for no colour";
        EXPECT_EQ (box->getTransform(), juce::AffineTransform::scale (scale)) << scale;
        EXPECT_TRUE (editor.getLocalBounds().contains (editor.getLocalArea (box, box->getLocalBounds())))
            << "inside the editor at " << scale;

        if (scale == 1.0f)
            saveSnapshot (dialogtest::snapshotOf (editor), "colour-editor-selector.png");

        // The selector's colour becomes the editor's.
        log.clear();
        selector->setCurrentColour (juce::Colour (0xff3060c0));
        runMessageLoop();
        EXPECT_EQ (colourEditor.getColour(), juce::Colour (0xff3060c0)) << scale;
        EXPECT_EQ (colourEditor.getTextField().getText(), "FF3060C0") << scale;
        EXPECT_EQ (log, std::vector<std::string> ({"second FF3060C0", "first FF3060C0"})) << scale;

        // A click outside closes it; it goes once that has been handled.
        input.click ({1190, 990});
        runMessageLoop();
        // The pointers box and selector are stale once the box has closed, so the getters are
        // asked again.
        EXPECT_EQ (colourEditor.getCallOutBox(), nullptr) << scale;
        EXPECT_EQ (colourEditor.getSelector(), nullptr) << scale;
        EXPECT_EQ (editor.getNumEntries(), 0) << scale;
    }
    editor.setScaleFactor (1.0f);

    // Opened on a colour, the selector starts there; Escape closes it.
    colourEditor.setColour (juce::Colour (0x80102030));
    input.click (colourEditor.getPickButton());
    runMessageLoop();
    ASSERT_NE (colourEditor.getSelector(), nullptr);
    EXPECT_EQ (colourEditor.getSelector()->getCurrentColour(), juce::Colour (0x80102030));
    // The key goes straight to the box, so this step does not depend on which component has the
    // focus.
    colourEditor.getCallOutBox()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop();
    EXPECT_EQ (colourEditor.getSelector(), nullptr);

    // Without a stack above it, the button opens nothing.
    ColourEditor loose ("Loose");
    loose.showSelector();
    EXPECT_EQ (loose.getSelector(), nullptr);
}

TEST_F (ColourEditors, AColourTypedWithoutReturnIsTheOneThePickButtonOpensOn)
{
    editor.setSize (1200, 1000);
    colourEditor.setColour (juce::Colour (0xff3060c0));
    typeIntoTheField ("ff00ff00");
    // Cleared after typing, so the log holds only what the click on the button causes.
    log.clear();

    input.click (colourEditor.getPickButton());
    runMessageLoop();
    ASSERT_NE (colourEditor.getSelector(), nullptr);
    EXPECT_EQ (colourEditor.getSelector()->getCurrentColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (colourEditor.getColour(), juce::Colour (0xff00ff00));
    // One entry for each listener: the pending text is taken once, and opening the selector on
    // that colour does not report it again.
    EXPECT_EQ (log, std::vector<std::string> ({"second FF00FF00", "first FF00FF00"}));

    // Closed without a choice, the typed colour stays.
    input.click ({1190, 990});
    runMessageLoop();
    EXPECT_EQ (colourEditor.getSelector(), nullptr);
    EXPECT_EQ (colourEditor.getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (colourEditor.getTextField().getText(), "FF00FF00");
}
