// Dragging presets out of the result list with the mouse: when a press becomes a drag, the
// picture the drag shows, the files it hands to other applications, and the release after it.

#include "browser/BrowserFixture.h"
#include "browser/PackageFixture.h"

using namespace browsertest;

namespace
{
// The components on the desktop besides the editor: a drag that may leave the window shows its
// picture in a window of its own.
std::vector<juce::Component*> otherDesktopComponents (juce::Component& editor)
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &editor)
            found.push_back (c);
    return found;
}

// Whether a band of the picture holds dark ink (text) on the orange fill.
bool hasInk (const juce::Image& image, int top, int height)
{
    for (int y = top; y < top + height; ++y)
        for (int x = 5; x < image.getWidth() - 5; ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                return true;
    return false;
}

// Ends a drag with the release of the button. The picture is hidden first: a visible one
// glides back to the list with an animation that needs the screens of a display, and this
// machine has none; hidden, it goes at once, as after a drop elsewhere.
void endDrag (ResultsList& list, juce::Component& editor, dialogtest::Input& input, juce::Point<int> at,
              juce::ModifierKeys keysHeld = {})
{
    for (auto* picture : otherDesktopComponents (editor))
        picture->setVisible (false);
    input.press (at, keysHeld.withoutMouseButtons());
    runMessageLoopUntil ([&] { return !list.isDragAndDropActive(); });
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

TEST (DragOut, APressBecomesADragPastTheThreshold)
{
    struct Case
    {
        const char* label;
        int selected;      // rows 0 .. selected - 1, pressed on the last of them
        int distance;      // pixels moved right with the button held
        int pauses;        // held still this many times 10 ms before moving
        bool shift;        // Shift held while moving
        bool allowed;      // the browser allows item drags
        bool drags;        //
        int selectedAfter; // selected items after the release
    };
    const Case cases[] = {
        {"one item, far", 1, 30, 0, false, true, true, 1},
        {"seven items, far", 7, 30, 0, false, true, true, 7},
        {"short and quick", 7, 10, 0, false, true, false, 1},
        {"short but held long", 7, 10, 14, false, true, true, 7},
        {"with Shift", 7, 30, 0, true, true, false, 1}, // extends from the anchor, the pressed row itself,
        {"drags not allowed", 7, 30, 0, false, false, false, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        BrowserFixture f (9, 0);
        f.browser->allowItemDrag = c.allowed;
        dialogtest::Input input (f.editor);
        for (int i = 0; i < c.selected; ++i)
            f.list().selectItem (&f.shown (i), i == 0, false);

        const auto start = f.rowCentre (c.selected - 1);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        input.press (start, mods);
        // Held still: small moves to and fro, which JUCE reports as drags.
        for (int i = 0; i < c.pauses; ++i)
            input.press (start + juce::Point<int> (i % 2, 0), mods);
        for (int x = 5; x <= c.distance; x += 5)
            input.press (start + juce::Point<int> (x, 0), mods);

        EXPECT_EQ (f.list().isDragAndDropActive(), c.drags);
        if (c.drags)
        {
            EXPECT_EQ ((int)f.list().getCurrentDragDescription(), 123);
        }

        endDrag (f.list(), f.editor, input, start + juce::Point<int> (c.distance, 0), mods);
        juce::ModifierKeys::currentModifiers = {};
        EXPECT_EQ ((int)f.list().getSelection().size(), c.selectedAfter)
            << "a release after a drag leaves the selection as it was";
    }
}

TEST (DragOut, TheDragShowsFiveNamesAndTheRest)
{
    struct Case
    {
        int selected;
        int lines;
        const char* snapshot;
    };
    const Case cases[] = {{1, 1, "drag-out-one"}, {3, 3, nullptr}, {7, 6, "drag-out-seven"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        BrowserFixture f (9, 0);
        dialogtest::Input input (f.editor);
        for (int i = 0; i < c.selected; ++i)
            f.list().selectItem (&f.shown (i), i == 0, false);

        const auto before = otherDesktopComponents (f.editor);
        const auto start = f.rowCentre (0);
        input.press (start);
        input.drag (start + juce::Point<int> (30, 0));
        ASSERT_TRUE (f.list().isDragAndDropActive());

        const auto after = otherDesktopComponents (f.editor);
        ASSERT_EQ (after.size(), before.size() + 1) << "the picture has a window of its own";
        auto* picture = after.back();
        EXPECT_EQ (picture->getWidth(), 200);
        EXPECT_EQ (picture->getHeight(), c.lines * 20);

        // Centred above the pointer.
        const auto pointer = f.editor.localPointToGlobal (start + juce::Point<int> (30, 0));
        EXPECT_NEAR (picture->getScreenBounds().getCentreX(), pointer.x, 1);
        EXPECT_NEAR (picture->getScreenBounds().getBottom(), pointer.y, 1);

        const auto image = picture->createComponentSnapshot (picture->getLocalBounds());
        const auto fill = image.getPixelAt (image.getWidth() - 2, 1);
        EXPECT_GT (fill.getRed(), 200);
        EXPECT_LT (fill.getBlue(), 80) << "orange behind the names";
        for (int line = 0; line < c.lines; ++line)
            EXPECT_TRUE (hasInk (image, line * 20, 20)) << "line " << line;
        if (c.snapshot != nullptr)
            saveSnapshot (image, c.snapshot);

        endDrag (f.list(), f.editor, input, start + juce::Point<int> (30, 0));
        EXPECT_EQ (otherDesktopComponents (f.editor).size(), before.size())
            << "the picture goes with the drag";
    }
}

TEST (DragOut, TheDragHandsOverCopiesOfTheSelectedFiles)
{
    BrowserFixture f (4, 0);
    dialogtest::Input input (f.editor);
    f.list().selectItem (&f.shown (3), true, false);
    f.list().selectItem (&f.shown (1), false, false);

    const auto start = f.rowCentre (1);
    input.press (start);
    input.drag (start + juce::Point<int> (30, 0));
    ASSERT_TRUE (f.list().isDragAndDropActive());

    const juce::DragAndDropTarget::SourceDetails details (f.list().getCurrentDragDescription(), &f.list(),
                                                          {});
    juce::StringArray files;
    bool canMove = true;
    EXPECT_TRUE (f.list().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_FALSE (canMove) << "copies, never moved";

    // In selection order, at temporary folder / source / item name and extension.
    const auto temp = f.plugin->getTempFolder();
    ASSERT_EQ (files, juce::StringArray (temp.getChildFile ("User/User 3.skprs2").getFullPathName(),
                                         temp.getChildFile ("User/User 1.skprs2").getFullPathName()));
    for (const auto& name : {"User 3", "User 1"})
        EXPECT_EQ (bytesOf (temp.getChildFile ("User").getChildFile (name + juce::String (".skprs2"))),
                   bytesOf (f.userFolder().getChildFile (name + juce::String (".skprs2"))))
            << name;

    // Such files dropped back are not imported again.
    EXPECT_FALSE (f.browser->isInterestedInFileDrag (files));
    endDrag (f.list(), f.editor, input, start + juce::Point<int> (30, 0));
    EXPECT_EQ (f.user()->getItemNames().size(), 4);
}

TEST (DragOut, AReadOnlySelectionDragsAndExportsLikeAnyOther)
{
    PackageFixture f (textureFilter);
    dialogtest::Input input (f.editor);
    auto* crunch = f.factory()->findItem ("Crunch");
    ASSERT_NE (crunch, nullptr);
    ASSERT_TRUE (crunch->isReadOnly());
    f.list().selectItem (crunch, true, true);

    const auto& shown = f.list().getShownItems();
    int index = 0;
    while (index < (int)shown.size() && shown[(size_t)index].name != "Crunch")
        ++index;
    f.list().scrollToIndex (index);
    auto* row = f.list().getRow (index);
    ASSERT_NE (row, nullptr);
    const auto start = f.editor.getLocalPoint (row, juce::Point<int> (40, row->getHeight() / 2));
    input.press (start);
    input.drag (start + juce::Point<int> (30, 0));
    ASSERT_TRUE (f.list().isDragAndDropActive());

    const juce::DragAndDropTarget::SourceDetails details (123, &f.list(), {});
    juce::StringArray files;
    bool canMove = true;
    ASSERT_TRUE (f.list().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    const auto exported = f.plugin->getTempFolder().getChildFile ("Factory/Crunch.skprs2");
    EXPECT_EQ (files, juce::StringArray (exported.getFullPathName()));
    EXPECT_EQ (exported.loadFileAsString(), presetText ("Hard", "0.8")) << "the package's own bytes";
    EXPECT_FALSE (canMove);
    endDrag (f.list(), f.editor, input, start + juce::Point<int> (30, 0));
}

TEST (DragOut, AnEmptySelectionStartsNoDrag)
{
    BrowserFixture f (3, 0);
    f.list().deselectAll();
    ASSERT_TRUE (f.list().getSelection().empty());
    EXPECT_FALSE (f.list().startDrag());
    EXPECT_FALSE (f.list().isDragAndDropActive());

    const juce::DragAndDropTarget::SourceDetails details (123, &f.list(), {});
    juce::StringArray files;
    bool canMove = true;
    EXPECT_FALSE (f.list().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_TRUE (files.isEmpty());
    EXPECT_FALSE (f.plugin->getTempFolder().getChildFile ("User").exists()) << "nothing exported";
}
