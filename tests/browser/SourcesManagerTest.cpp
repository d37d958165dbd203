// The sources pane: rows, on/off switching, the merged queries, the menu and the state.

#include "browser/BrowserFixture.h"
#include "browser/SourcesManager.h"

using namespace browsertest;

namespace
{
// Keeps order and duplicates, so a comparison also shows in which order the sources were read.
juce::StringArray namesOf (const juce::Array<ContentItem*>& items)
{
    juce::StringArray names;
    for (auto* item : items)
        names.add (item->name);
    return names;
}

// Joins id and text, as in "1 Reload", so that one comparison covers the result code as well as
// the wording.
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    return texts;
}
} // namespace

TEST (SourcesManagerRows, OneRowPerSourceAtTwentyPixels)
{
    // The first number is the count of user presets, the second that of factory presets.
    BrowserFixture f (2, 2);
    auto& sources = f.browser->getSourcesManager();
    auto& panel = f.browser->getContentPanel();
    ASSERT_EQ (sources.getNumRows(), 2);
    EXPECT_EQ (sources.getRow (0)->getPosition(), juce::Point<int> (5, 0));
    EXPECT_EQ (sources.getRow (1)->getPosition(), juce::Point<int> (5, 20));
    EXPECT_EQ (sources.getRow (0)->getHeight(), 20);
    EXPECT_EQ (sources.getRow (0)->getButtonText(), "Factory") << "factory first";
    // Two rows of 20 pixels, with no margin above or below.
    EXPECT_EQ (sources.getHeight(), 40);
    EXPECT_EQ (sources.getWidth(), panel.getWidth() - panel.viewport.getScrollBarThickness())
        << "the left column's width";
    // Row 0 is the factory, which cannot be written to, so the target is the source of row 1.
    EXPECT_EQ (sources.targetSource, f.user()) << "the first writable source";
    EXPECT_TRUE (sources.getRow (0)->getToggleState());
}

TEST (SourcesManagerRows, AClickSwitchesASourceOffAndItsItemsGo)
{
    BrowserFixture f (2, 3);
    dialogtest::Input mouse (f.editor);
    auto& sources = f.browser->getSourcesManager();
    int off = 0, on = 0;
    // The browser's own handlers are kept and called from the counting ones. Replacing them
    // outright would cut the browser off from the switch, and the list checks below depend on it.
    auto deactivated = sources.onSourceDeactivated, activated = sources.onSourceActivated;
    sources.onSourceDeactivated = [&]
    {
        ++off;
        deactivated();
    };
    sources.onSourceActivated = [&]
    {
        ++on;
        activated();
    };
    // Two user presets and three from the factory.
    ASSERT_EQ (f.list().getShownItems().size(), 5u);

    mouse.click (*sources.getRow (0));
    EXPECT_FALSE (f.factory()->active);
    EXPECT_FALSE (sources.getRow (0)->getToggleState());
    EXPECT_EQ (off, 1);
    EXPECT_EQ (f.list().getShownItems().size(), 2u) << "only the user's presets";

    mouse.click (*sources.getRow (0));
    EXPECT_TRUE (f.factory()->active);
    EXPECT_EQ (on, 1);
    EXPECT_EQ (f.list().getShownItems().size(), 5u);
}

TEST (SourcesManagerQueries, TagsMergeAndItemsConcatenate)
{
    BrowserFixture f (0, 0);
    // Both sources are declared before the manager that is given pointers to them, so they outlive
    // it.
    FixedContent first (*f.plugin, "First", {{"x", {"Bass", "Dirty"}}, {"z", {}}});
    FixedContent second (*f.plugin, "Second", {{"y", {"Bass", "Lead"}}});
    SourcesManager sources (*f.browser);
    int added = 0;
    sources.onSourcesAdded = [&] { ++added; };
    // The null entry is skipped and the repeated source taken once, which leaves two rows and a
    // single callback for the whole call.
    sources.addSources ({&first, nullptr, &second, &first});

    EXPECT_EQ (added, 1);
    EXPECT_EQ (sources.getNumRows(), 2);
    EXPECT_EQ (sources.targetSource, nullptr) << "both are read-only";
    // Bass is in both sources but listed once.
    EXPECT_EQ (sources.getAllTags(), juce::StringArray ({"Bass", "Dirty", "Lead"}));
    // Items follow the order in which the sources were added: x and z from the first, then y.
    EXPECT_EQ (namesOf (sources.getAllItems()), juce::StringArray ({"x", "z", "y"}));

    second.active = false;
    // Empty search terms match every item, so only the switched-off source makes a difference: y
    // is gone.
    EXPECT_EQ (namesOf (sources.findItems ({}, {}, false, false)), juce::StringArray ({"x", "z"}));
    EXPECT_EQ (namesOf (sources.getAllItems()), juce::StringArray ({"x", "z", "y"})) << "off or not";

    // The second source is still off here, and its tag is renamed all the same.
    sources.renameTag ("Bass", "Sub");
    EXPECT_EQ (first.findItem ("x")->tags, juce::StringArray ({"Sub", "Dirty"}));
    EXPECT_EQ (second.findItem ("y")->tags, juce::StringArray ({"Sub", "Lead"}));

    sources.addSources ({&second});
    EXPECT_EQ (added, 1) << "nothing new";
}

TEST (SourcesManagerQueries, ChangesArriveOncePerTurn)
{
    BrowserFixture f (0, 0);
    FixedContent source (*f.plugin, "First", {{"x", {}}});
    SourcesManager sources (*f.browser);
    sources.addSources ({&source});
    int changes = 0;
    sources.onSourceChanged = [&] { ++changes; };

    // Three notices within one turn of the message loop have to merge into one callback; passing
    // each straight on would count three.
    for (int i = 0; i < 3; ++i)
        source.onChange();
    runMessageLoop();
    EXPECT_EQ (changes, 1);
}

TEST (SourcesManagerMenu, EntriesPerSource)
{
    BrowserFixture f (1, 1);
    auto& sources = f.browser->getSourcesManager();
    // The menu depends on this mode, so the expected entries hold only while it is off.
    ASSERT_FALSE (f.plugin->isDeveloperMode());
    EXPECT_EQ (menuTexts (sources.createItemMenu (*sources.getRow (0))), juce::StringArray ({"1 Reload"}));
    EXPECT_EQ (menuTexts (sources.createItemMenu (*sources.getRow (1))), juce::StringArray ({"1 Reload"}))
        << "Rewrite only in developer mode";

    // Reload rescans the folder
    writePreset (f.userFolder().getChildFile ("Fresh.skprs2"), "Dark");
    // Id 1 is Reload. The preset is looked up with no message loop run in between, so the rescan
    // must be complete when this call returns.
    sources.handleMenuResult (1, f.user());
    EXPECT_NE (f.user()->findItem ("Fresh"), nullptr);
}

TEST (SourcesManagerState, ActiveSourcesRoundTrip)
{
    struct Case
    {
        const char* label;
        const char* activeSources; // null: property missing
        bool factoryOn, userOn;
        // Not always the names that are on: a name that matches no source is written back as it
        // was read.
        const char* writtenBack;
    };
    // In the last case "user" does not match the source "User", so both sources go off and the
    // unknown name is kept like that of an absent source.
    const Case cases[] = {
        {"user only", "User", false, true, "User"},
        {"both", "Factory;User", true, true, "Factory;User"},
        {"none", "", false, false, ""},
        {"missing property", nullptr, false, false, ""},
        {"an absent source keeps its place", "Elsewhere;Factory", true, false, "Elsewhere;Factory"},
        {"case counts", "user", false, false, "user"},
    };

    for (const auto& c : cases)
    {
        // A new browser for each case, so that no switch carries over from the case before.
        BrowserFixture f (1, 1);
        auto& sources = f.browser->getSourcesManager();
        juce::ValueTree tree ("SourcesManager");
        if (c.activeSources != nullptr)
            tree.setProperty ("activeSources", c.activeSources, nullptr);

        sources.readState (tree);
        // The list is complete: a source that it does not name is switched off, even when the
        // property is missing.
        EXPECT_EQ (f.factory()->active, c.factoryOn) << c.label;
        EXPECT_EQ (f.user()->active, c.userOn) << c.label;
        EXPECT_EQ (sources.getRow (0)->getToggleState(), c.factoryOn) << c.label;
        EXPECT_EQ (sources.getRow (1)->getToggleState(), c.userOn) << c.label;

        const auto written = sources.writeState();
        EXPECT_EQ (written.getProperty ("activeSources").toString(), juce::String (c.writtenBack)) << c.label;

        // switching a source on adds it to what was read
        f.user()->active = true;
        // Whole names are compared, with case. In the "user" case the text must therefore gain a
        // separate "User" entry beside the unknown one.
        EXPECT_TRUE (juce::StringArray::fromTokens (sources.writeState()["activeSources"].toString(), ";", {})
                         .contains ("User"))
            << c.label;
    }
}

TEST (SourcesManagerState, AnAbsentSourceKeepsItsEntry)
{
    BrowserFixture f (1, 1);
    auto& sources = f.browser->getSourcesManager();
    juce::ValueTree tree ("SourcesManager");
    tree.setProperty ("activeSources", "Expansion;User", nullptr);
    juce::ValueTree list ("Sources");
    // Stands for a source that this browser does not have, with a nested child to show that its
    // whole subtree survives.
    juce::ValueTree absent ("ContentSource");
    absent.setProperty ("name", "Expansion", nullptr);
    absent.appendChild (juce::ValueTree ("UserAttributes").setProperty ("name", "pinned", nullptr), nullptr);
    list.appendChild (absent, nullptr);
    tree.appendChild (list, nullptr);

    sources.readState (tree);
    const auto written = sources.writeState().getChildWithName ("Sources");
    // The absent source's entry and one for each of the two present sources, though the state that
    // was read had no entry for those.
    ASSERT_EQ (written.getNumChildren(), 3);
    // Compares type, properties and children in depth, so a lost UserAttributes child would fail
    // here.
    EXPECT_TRUE (written.getChild (0).isEquivalentTo (absent)) << "kept, in its place";
    EXPECT_EQ (written.getChild (1)["name"].toString(), "Factory");
    EXPECT_EQ (written.getChild (2)["name"].toString(), "User");
}

TEST (SourcesManagerState, PinsTravelWithTheSourcesChildren)
{
    // Declared outside the block so that the state outlives the first browser. The second browser
    // then has nothing but this tree to restore from.
    juce::ValueTree saved;
    {
        BrowserFixture f (3, 1);
        f.user()->findItem ("User 1")->setPinned (true);
        f.factory()->active = false;
        saved = f.browser->getSourcesManager().writeState();
    }

    ASSERT_TRUE (saved.hasType ("SourcesManager"));
    const auto list = saved.getChildWithName ("Sources");
    ASSERT_EQ (list.getNumChildren(), 2);
    EXPECT_EQ (list.getChild (0).getProperty ("name").toString(), "Factory");
    EXPECT_EQ (list.getChild (1).getProperty ("name").toString(), "User");
    // The factory was switched off by its flag alone, without a click on its row, and is already
    // missing from the written list.
    EXPECT_EQ (saved.getProperty ("activeSources").toString(), "User");

    BrowserFixture g (3, 1);
    g.browser->getSourcesManager().readState (saved);
    // The pin comes back to the preset it was set on and not to its neighbour from the same
    // source.
    EXPECT_TRUE (g.user()->findItem ("User 1")->pinned);
    EXPECT_FALSE (g.user()->findItem ("User 0")->pinned);
    EXPECT_FALSE (g.factory()->active);
}

TEST (SourcesManagerSnapshot, OnAndOffRows)
{
    BrowserFixture f (1, 1);
    auto& sources = f.browser->getSourcesManager();
    sources.setWidth (180);
    f.factory()->active = false;
    // The flag above was set directly on the source, so the row's button is brought in line by
    // hand, without sending a click notification.
    sources.getRow (0)->setToggleState (false, juce::dontSendNotification);
    // The height of 40 is that of two rows at 20 pixels each.
    juce::Image image (juce::Image::ARGB, 180, 40, true);
    {
        // The block ends the drawing context before the image is saved.
        juce::Graphics g (image);
        // The pane is painted without its parents, so the window background has to be filled in
        // first.
        g.fillAll (
            juce::SharedResourcePointer<GlobalGuiTheme>()->colours[GlobalGuiTheme::windowBackgroundColour]);
        sources.paintEntireComponent (g, true);
    }
    saveSnapshot (image, "sources-pane");
    EXPECT_GT (sources.getRow (1)->getWidth(), 40) << "fits its text";
}

// A file the user's folder holds but cannot list is told where the source is shown: the
// row's tooltip, brought up to date by a reload.
TEST (SourcesManagerRows, WhatASourceCannotListIsItsRowsTooltip)
{
    BrowserFixture f (1, 1);
    auto& sources = f.browser->getSourcesManager();
    EXPECT_EQ (sources.getRow (1)->getTooltip(), "") << "all listed";

    // The escape puts a real tab between "Tab" and "here" in the file's name.
    writePreset (f.userFolder().getChildFile ("Tab\there.skprs2"), "Dark");
    sources.handleMenuResult (1, f.user());
    runMessageLoop();
    // The tooltip shows the tab as a backslash and a t, so that the reader can see what is wrong
    // with the name.
    EXPECT_EQ (sources.getRow (1)->getTooltip(),
               "\"Tab\\there.skprs2\" is not listed: its name holds a tab. Rename the file to list it.");
    EXPECT_EQ (sources.getRow (0)->getTooltip(), "") << "the factory row";
}
