/*
 * Drives the filters editor through its setters, its pane's chips and its state XML, then compares
 * the designs it holds, the filter file and two hook counters. Designs travel as text that
 * designOf reads and textOf writes: semicolons part the groups, bars part the tags, and a leading
 * exclamation mark puts a group in the all mode. Three designs meet here: the defaults given by
 * the caller, the user design that joins them with the file's own part, and the working design
 * built from the chips that are on. The working design is held to the user design, so tests set
 * the user design before switching chips or reading state.
 */
#include "BrowserTestSupport.h"

#include <string>

#include "browser/filters/FiltersEditor.h"
#include "support/TempFolder.h"

using namespace browsertest;

namespace
{
// A design that repeats these two groups unchanged adds nothing for them to the saved file.
const char* const defaults = "Genre:Rock|Pop;Mood:Dark";

juce::File writeFile (const juce::File& file, const juce::String& text)
{
    // The two false flags give UTF-8 without a byte order mark, matching the encoding named by
    // filterXml, and the last argument writes CRLF line ends.
    file.replaceWithText (text, false, false, "\r\n");
    return file;
}

juce::String filterXml (const juce::String& groups)
{
    // The groups are pasted in as they are, so the caller passes ready, already escaped markup.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Filter>" + groups + "</Filter>\n";
}

// The editor on a filter file in a folder of its own, with its hooks counted.
struct EditorFixture
{
    // An empty text leaves the file absent, not empty. A given text must be on disk before the
    // editor is made, because the editor reads the file while it is constructed.
    explicit EditorFixture (const juce::String& fileText = {})
    {
        if (fileText.isNotEmpty())
            writeFile (file, fileText);
        editor = std::make_unique<FiltersEditor> (file);
        // Both hooks capture this, so the fixture has to stay at the address where it was built.
        editor->onChange = [this] { ++changes; };
        editor->onDesignLoaded = [this] { ++loads; };
    }

    // The order of these members matters: file is made from temp.folder, and at the end the editor
    // is destroyed before the folder that holds its file.
    TempFolder temp;
    juce::File file = temp.folder.getChildFile ("User.filter");
    std::unique_ptr<FiltersEditor> editor;
    int changes = 0, loads = 0;
};
} // namespace

//==============================================================================
TEST (FilterReconciliation, WorkingDesignAndPaneDesign)
{
    struct Case
    {
        const char* name;
        const char* working;
        const char* user;
        const char* restricted;
    };
    // In the first row Mine loses Snare because the user design has only Kick there. Mine still
    // comes first and keeps its all mode, although the user design lists Mood first and has Mine
    // without the mark: order and mode come from the working design.
    const Case cases[] = {
        {"tags the user design lost leave", "!Mine:Kick|Snare;Mood:Dark", "Mood:Dark;Mine:Kick",
         "!Mine:Kick;Mood:Dark"},
        {"a group left empty leaves", "Mine:Snare;Mood:Dark", "Mood:Dark;Mine:Kick", "Mood:Dark"},
        {"exact comparison", "Mood:dark", "Mood:Dark", ""},
        {"an empty user design empties it", "Mood:Dark", "", ""},
    };

    // Comparing the text checks group order, tag order and modes together.
    for (const auto& c : cases)
        EXPECT_EQ (textOf (FiltersEditor::restrictToUserTags (designOf (c.working), designOf (c.user))),
                   c.restricted)
            << c.name;

    // The pane shows the user design with the working design's modes, names matched ignoring case.
    EXPECT_EQ (textOf (FiltersEditor::designForPane (designOf ("Genre:Rock|Pop;!Mood:Dark;Mine:Kick"),
                                                     designOf ("!genre:Pop;Mood:Dark"))),
               "!Genre:Rock|Pop;Mood:Dark;Mine:Kick");
}

//==============================================================================
TEST (FiltersEditor, SavesTheUsersPartOnlyWhenAskedAndTakesOthersChanges)
{
    EditorFixture f;
    f.editor->setDefaultFilterDesign (designOf (defaults));
    EXPECT_FALSE (f.file.exists()) << "reading wrote the file";

    // Genre and Mood equal the defaults and are not saved. Mine loses Rock and Pure loses Pop,
    // since Genre already owns both tags; Pure stays as a group without tags. The group with no
    // name, holding Bright, is left out.
    f.editor->setFilterDesign (designOf ("Genre:Rock|Pop;Mood:Dark;!Mine:Lo-Fi|Rock;Pure:Pop;:Bright"), true);
    EXPECT_EQ (textOf (FilterDesign::fromFile (f.file)), "!Mine:Lo-Fi;Pure:");
    EXPECT_EQ (textOf (f.editor->getSavedDesign()), "!Mine:Lo-Fi;Pure:");

    // Without save, or with an equal design, the file stays as it is.
    const auto before = f.file.loadFileAsString();
    // Other is not in the defaults and would belong in the file, so the unchanged text shows that
    // the flag alone holds the write back.
    f.editor->setFilterDesign (designOf ("Genre:Rock|Pop;Mood:Dark;Other:x"), false);
    EXPECT_EQ (f.file.loadFileAsString(), before);

    // Another instance's group shows in the pane once the editor looks at the file again.
    UserFilterFile other (f.file, designOf (defaults));
    // The second writer keeps Mine and Pure and adds Theirs, so that Theirs is the only news for
    // the first editor.
    other.save (
        UserFilterFile::mergeWithDefaults (designOf (defaults), designOf ("!Mine:Lo-Fi;Pure:;Theirs:Tape")));
    // The first call only asks whether a look is worthwhile. The second one reads and reports
    // news, and having taken it, has nothing to report when called again.
    EXPECT_TRUE (f.editor->fileMayHaveChanged());
    EXPECT_TRUE (f.editor->takeChangesFromFile());
    EXPECT_TRUE (f.editor->getFilterComp().getDesign().getGroupNames().contains ("Theirs"));
    EXPECT_FALSE (f.editor->takeChangesFromFile()) << "nothing new the second time";
}

TEST (FiltersEditor, ReadsTheFileMergedBehindTheDefaults)
{
    // Three near misses: genre differs from a default only in case, Mine repeats the default tag
    // Rock, and the last name ends in a space.
    EditorFixture f (
        filterXml ("<group name=\"genre\" tags=\"Jazz\"/><group name=\"Mine\" tags=\"Rock|Lo-Fi\" all=\"1\"/>"
                   "<group name=\"Genre \" tags=\"Funk\"/>"));

    // Before the defaults arrive, every saved group is the user's.
    EXPECT_EQ (textOf (f.editor->getUserDesign()), "genre:Jazz;!Mine:Rock|Lo-Fi;Genre :Funk");
    EXPECT_EQ (f.loads, 0) << "the hook is set after construction";

    // Now genre meets Genre ignoring case and the default's tags win, so Jazz is not in the user
    // design. Mine gives up Rock to Genre. The name with the trailing space matches no default and
    // remains a group of its own.
    f.editor->setDefaultFilterDesign (designOf (defaults));
    EXPECT_EQ (f.loads, 1);
    EXPECT_EQ (textOf (f.editor->getUserDesign()), "Genre:Rock|Pop;Mood:Dark;!Mine:Lo-Fi;Genre :Funk");
    // The saved part still holds genre:Jazz, which the user design hides, so merging does not lose
    // what the user had stored.
    EXPECT_EQ (textOf (f.editor->getSavedDesign()), "genre:Jazz;!Mine:Lo-Fi;Genre :Funk");
    EXPECT_EQ (textOf (f.editor->getFilterComp().getDesign()), textOf (f.editor->getUserDesign()));
    EXPECT_TRUE (f.editor->getFilterComp().findGroupBox ("Genre")->showsFactoryIcon());

    // The same defaults again change nothing.
    f.editor->setDefaultFilterDesign (designOf (defaults));
    EXPECT_EQ (f.loads, 1);
}

//==============================================================================
TEST (FiltersEditor, WorkingDesignFollowsTheChipsAndTheUserDesign)
{
    EditorFixture f;
    auto& pane = f.editor->getFilterComp();
    f.editor->setDefaultFilterDesign (designOf (defaults));
    f.editor->setFilterDesign (designOf ("Genre:Rock|Pop;Mood:Dark;Mine:Kick|Snare;:Bright"), true);
    // Cleared so that the counts below come from the chips and buttons and not from the setup.
    f.changes = 0;

    // readState accepts a filter only under exactly this name, so an editor has it even before a
    // chip is on.
    EXPECT_EQ (f.editor->getWorkingDesign().name, "State");
    EXPECT_TRUE (f.editor->getWorkingDesign().groups.isEmpty());

    // Kick and Snare go on before Dark, yet Mood is listed first below: the working design follows
    // the group order of the user design, not the order of switching.
    pane.tagStateChanged ("Kick", FilterTagComp::on);
    pane.tagStateChanged ("Snare", FilterTagComp::on);
    pane.tagStateChanged ("Dark", FilterTagComp::on);
    EXPECT_EQ (textOf (f.editor->getWorkingDesign()), "Mood:Dark;Mine:Kick|Snare");
    EXPECT_EQ (f.changes, 3);

    // All/Any of a group with tags on changes the working design; of one without, nothing.
    auto* mine = pane.findGroupBox ("Mine");
    // triggerClick only posts the click, so the message loop must run before the result can be
    // checked.
    mine->getOperator().triggerClick();
    runMessageLoop();
    EXPECT_EQ (textOf (f.editor->getWorkingDesign()), "Mood:Dark;!Mine:Kick|Snare");
    EXPECT_EQ (f.changes, 4);
    pane.findGroupBox ("Genre")->getOperator().triggerClick();
    runMessageLoop();
    EXPECT_EQ (f.changes, 4);

    // The last on tag of a group takes the group out.
    pane.tagStateChanged ("Dark", FilterTagComp::off);
    EXPECT_EQ (textOf (f.editor->getWorkingDesign()), "!Mine:Kick|Snare");

    // A new user design without a switched-on tag (it was renamed): the tag leaves, its chip is off.
    f.editor->setFilterDesign (designOf ("Genre:Rock|Pop;Mood:Dark;Mine:Kick|Snare2;:Bright"), true);
    EXPECT_EQ (textOf (f.editor->getWorkingDesign()), "!Mine:Kick");
    EXPECT_EQ (pane.findChip ("Snare2")->getState(), FilterTagComp::off);
    EXPECT_EQ (pane.findChip ("Kick")->getState(), FilterTagComp::on);
    // Index 2 is Mine, after Genre and Mood.
    EXPECT_EQ (pane.getDesign().groups[2].mode, TagGroup::all) << "the pane shows the working design's mode";

    // All off: a working design without groups lets every preset pass.
    pane.tagStateChanged ("Kick", FilterTagComp::off);
    EXPECT_TRUE (f.editor->getWorkingDesign().groups.isEmpty());
}

TEST (FiltersEditor, ActiveFlagEnablesThePane)
{
    EditorFixture f;
    EXPECT_TRUE (f.editor->isActive());
    f.editor->setActive (false);
    // Setting the value it already has is no change, so the two calls count as one.
    f.editor->setActive (false);
    EXPECT_EQ (f.changes, 1);
    EXPECT_FALSE (f.editor->getFilterComp().isEnabled());
    f.editor->setActive (true);
    EXPECT_TRUE (f.editor->getFilterComp().isEnabled());
    EXPECT_EQ (f.changes, 2);
}

TEST (FiltersEditor, TheEditorTakesThePanesHeight)
{
    EditorFixture f;
    f.editor->setFilterDesign (designOf ("Mine:Kick|Snare;:Bright"), false);
    f.editor->setWidth (200);
    auto& pane = f.editor->getFilterComp();
    EXPECT_EQ (pane.getBounds(), juce::Rectangle<int> (0, 0, 200, pane.getHeight()));
    EXPECT_EQ (f.editor->getHeight(), pane.getHeight());
    EXPECT_GT (pane.getHeight(), 0);

    // The width is not set again: a further group must resize the editor by itself.
    f.editor->setFilterDesign (designOf ("Mine:Kick|Snare;Drums:Tom;:Bright"), false);
    EXPECT_EQ (f.editor->getHeight(), pane.getHeight());
}

//==============================================================================
TEST (FiltersEditorState, RoundTripThroughTheStateXml)
{
    const auto user = designOf ("Genre:Rock|Pop;Mood:Dark;Mine:Kick|Snare;:Bright");

    EditorFixture first;
    first.editor->setFilterDesign (user, false);
    auto& pane = first.editor->getFilterComp();
    // Tags in two groups, a changed mode and an inactive editor make the state differ from that of
    // a new editor in each part it carries.
    pane.tagStateChanged ("Pop", FilterTagComp::on);
    pane.tagStateChanged ("Kick", FilterTagComp::on);
    pane.tagStateChanged ("Snare", FilterTagComp::on);
    pane.findGroupBox ("Mine")->getOperator().triggerClick();
    runMessageLoop();
    first.editor->setActive (false);

    const auto xml = first.editor->writeState().toXmlString();
    EXPECT_TRUE (xml.contains ("<FiltersEditor active=\"0\">")) << xml;

    EditorFixture second;
    // The user design has to be there before readState, which drops tags the user design lacks.
    second.editor->setFilterDesign (user, false);
    second.changes = 0;
    second.editor->readState (juce::ValueTree::fromXml (xml));

    EXPECT_EQ (textOf (second.editor->getWorkingDesign()), "Genre:Pop;!Mine:Kick|Snare");
    EXPECT_EQ (second.editor->getWorkingDesign().name, "State");
    EXPECT_FALSE (second.editor->isActive());
    EXPECT_EQ (second.changes, 2) << "the working design and the active flag";

    auto& shown = second.editor->getFilterComp();
    EXPECT_EQ (shown.findChip ("Kick")->getState(), FilterTagComp::on);
    EXPECT_EQ (shown.findChip ("Rock")->getState(), FilterTagComp::off);
    EXPECT_EQ (shown.findGroupBox ("Mine")->getOperator().getButtonText(), "All");
}

TEST (FiltersEditorState, ForeignOrPartialStateElements)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* working;
        bool active;
    };
    // Before the read, each row has Genre:Pop as its working design and the editor inactive. A row
    // that ends with these values took nothing over; the second one does so although its XML says
    // active.
    const Case cases[] = {
        {"active missing turns the filter on",
         "<FiltersEditor><Filter name=\"State\"><group name=\"Mood\" "
         "tags=\"Dark\"/></Filter></FiltersEditor>",
         "Mood:Dark", true},
        {"another type changes nothing",
         "<Browser active=\"1\"><Filter name=\"State\"><group name=\"Mood\" "
         "tags=\"Dark\"/></Filter></Browser>",
         "Genre:Pop", false},
        {"a filter of another name is ignored, the flag is read",
         "<FiltersEditor active=\"1\"><Filter name=\"Saved\"><group name=\"Mood\" "
         "tags=\"Dark\"/></Filter></FiltersEditor>",
         "Genre:Pop", true},
        {"the name is compared exactly",
         "<FiltersEditor active=\"0\"><Filter name=\"state\"><group name=\"Mood\" "
         "tags=\"Dark\"/></Filter></FiltersEditor>",
         "Genre:Pop", false},
        {"tags the user design lacks are dropped",
         "<FiltersEditor active=\"0\"><Filter name=\"State\"><group name=\"Mood\" tags=\"Dark|Gone\"/><group "
         "name=\"Old\" tags=\"Gone\"/></Filter></FiltersEditor>",
         "Mood:Dark", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorFixture f;
        f.editor->setFilterDesign (designOf ("Genre:Rock|Pop;Mood:Dark"), false);
        f.editor->getFilterComp().tagStateChanged ("Pop", FilterTagComp::on);
        f.editor->setActive (false);

        const auto xml = juce::parseXML (c.xml);
        // parseXML gives null for malformed text, and the pointer is dereferenced next.
        ASSERT_NE (xml, nullptr);
        f.editor->readState (juce::ValueTree::fromXml (*xml));
        EXPECT_EQ (textOf (f.editor->getWorkingDesign()), c.working);
        EXPECT_EQ (f.editor->isActive(), c.active);
    }
}
