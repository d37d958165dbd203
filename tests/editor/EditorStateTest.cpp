/*
 * Follows the editor's saved state, an XML element with the scale, the skin and the browser panes,
 * through reading and writing. The element is given to editors whose window has not opened yet,
 * since the state must wait there until a skin can be loaded, and is also carried from one plug-in
 * instance to another inside the processor's state. After opening, settle() has to run before skin
 * or size are checked, because skins load through the message loop.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

// Each element is read by a fresh editor before its window exists, and opening must then show the
// named skin or a usable default.
TEST (EditorState, AnElementReadBeforeTheWindowDecidesSkinAndScale)
{
    struct Case
    {
        const char* element;
        // The expected skin as theme/name, where "." stands for no theme.
        const char* skin;
        float scale;
    };

    // The parts fall back separately. An unknown theme becomes "." and the name stays, so Purple
    // with 1475 gives ./1475; an unknown name gives ./1180 and drops the theme too. A scale that
    // is not finite becomes 1, and 9 is held to 4. Upper and lower case do not matter in the tag
    // or the theme, but an element with another tag is ignored whole, its scale included.
    const std::vector<Case> cases{
        {R"(<Editor systemScale="1.5"><Skin theme="Dark" name="1475"/></Editor>)", "Dark/1475", 1.5f},
        {R"(<editor systemScale="1.25"><Skin theme="Dark" name="1475"/></editor>)", "Dark/1475", 1.25f},
        {R"(<EDITOR><Skin theme="Dark" name="2360"/></EDITOR>)", "Dark/2360", 1.0f},
        {R"(<Editor/>)", "./1180", 1.0f},
        {R"(<Editor systemScale="nan"><Skin theme="DARK" name="1475"/></Editor>)", "Dark/1475", 1.0f},
        {R"(<Editor systemScale="inf"><Skin theme="dark" name="1180"/></Editor>)", "Dark/1180", 1.0f},
        {R"(<Editor systemScale="-inf"><Skin name="1475"/></Editor>)", "./1475", 1.0f},
        {R"(<Editor systemScale="9"><Skin theme="Dark"/></Editor>)", "./1180", 4.0f},
        {R"(<Editor><Skin theme="Purple" name="1475"/></Editor>)", "./1475", 1.0f},
        {R"(<Editor><Skin theme="Dark" name="999"/></Editor>)", "./1180", 1.0f},
        {R"(<Editor><Skin theme="../.." name="../Skins/1475"/></Editor>)", "./1180", 1.0f},
        {R"(<Editor systemScale="2"><Skin theme="/" name="/tmp/x"/></Editor>)", "./1180", 2.0f},
        {R"(<Other systemScale="2"><Skin theme="Dark" name="1475"/></Other>)", "./1180", 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        Instance instance;
        auto& editor = instance.editor();
        const auto xml = juce::parseXML (c.element);
        // A typing error in the table stops here, before the null element would be dereferenced.
        ASSERT_NE (xml, nullptr);

        editor.loadStateXml (*xml);
        instance.open();
        ASSERT_TRUE (instance.settle());

        EXPECT_EQ (editor.getCurrentSkin().toString(), juce::String (c.skin));
        EXPECT_FLOAT_EQ (editor.getSystemScale(), c.scale);
        ASSERT_NE (editor.getRootPanel(), nullptr) << "never an empty editor";
        // The editor takes its width from the loaded panel, also when the default skin stood in
        // for the one asked for.
        EXPECT_EQ (editor.getWidth(), editor.getRootPanel()->getWidth());
        // Falling back is silent: a bad element must not greet the user with an alert.
        EXPECT_EQ (editor.getErrorAlert(), nullptr);
    }
}

TEST (EditorState, TheElementRoundTripsThroughThePluginState)
{
    // Declared outside the block so that the saved bytes outlive the first instance, which is gone
    // before the second one starts. Nothing can then pass between them except through this chunk.
    juce::MemoryBlock chunk;
    {
        Instance first;
        auto& editor = first.editor();
        first.open();
        ASSERT_TRUE (first.settle());
        editor.changeSkin ({"Dark", "1475"});
        // The skin change has to finish before the state is written and its name is checked.
        ASSERT_TRUE (first.settle());
        editor.setSystemScale (1.5f, true, false);
        ASSERT_EQ (editor.getCurrentSkin().toString(), "Dark/1475");

        const auto element = editor.createStateXml (false);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getTagName(), "Editor");
        // The scale goes through text in the attribute; 1.5 is exact in binary, so it can be
        // compared as a double.
        EXPECT_DOUBLE_EQ (element->getDoubleAttribute ("systemScale"), 1.5);
        auto* skin = element->getChildByName ("Skin");
        ASSERT_NE (skin, nullptr);
        EXPECT_EQ (skin->getStringAttribute ("theme"), "Dark");
        EXPECT_EQ (skin->getStringAttribute ("name"), "1475");

        first.processor->getStateInformation (chunk);
    }

    // A new instance, as a host reopening the project: the skin, its size and the scale return.
    Instance second;
    // The state arrives before the window opens, the same order as in the table test above.
    second.processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    runMessageLoop();
    auto& window = second.open();
    ASSERT_TRUE (second.settle());
    auto& editor = second.editor();
    EXPECT_EQ (editor.getCurrentSkin().toString(), "Dark/1475");
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 1.5f);
    ASSERT_NE (editor.getRootPanel(), nullptr);
    // The shipped skins are named after their width in pixels, so the name 1475 and this width
    // must agree.
    EXPECT_EQ (editor.getRootPanel()->getWidth(), 1475);
    EXPECT_EQ (editor.getWidth(), 1475);
    EXPECT_GT (window.getWidth(), 0);

    // Written again, the element says the same.
    const auto again = editor.createStateXml (false);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getChildByName ("Skin")->getStringAttribute ("theme"), "Dark");
    EXPECT_EQ (again->getChildByName ("Skin")->getStringAttribute ("name"), "1475");
}

// The installer makes an empty skins folder in place of the shipped ones, and no window is opened.
// What was read must come back out although no such skin can be found.
TEST (EditorState, WithoutTheSkinsInstalledTheStatesChoiceIsKept)
{
    // A project opened where the skins are missing must not lose the user's choice.
    Instance instance ([] (const juce::File& skins) { skins.createDirectory(); });
    auto& editor = instance.editor();
    const auto xml = juce::parseXML (R"(<Editor><Skin theme="Dark" name="1475"/></Editor>)");
    editor.loadStateXml (*xml);

    const auto written = editor.createStateXml (false);
    ASSERT_NE (written, nullptr);
    auto* skin = written->getChildByName ("Skin");
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->getStringAttribute ("theme"), "Dark");
    EXPECT_EQ (skin->getStringAttribute ("name"), "1475");
}

// Until the browser exists the editor holds its state as XML and hands it over on creation;
// afterwards the live browser is the source of what is written.
TEST (EditorState, TheBrowserIsMadeWhenFirstUsedAndTakesTheStateReadBefore)
{
    Instance instance;
    auto& editor = instance.editor();
    EXPECT_EQ (editor.findContentBrowser (0), nullptr) << "a new instance makes no browser";

    // A project's browser state read now is written back as it was while there is no browser.
    const auto xml = juce::parseXML (R"(<Editor><Browsers>
        <ContentBrowser name="Presets" leftPane="260" rightPane="170" search="Crunch" pinned="1"/>
        <ContentBrowser name="Other" leftPane="290"/></Browsers></Editor>)");
    ASSERT_NE (xml, nullptr);
    editor.loadStateXml (*xml);
    // Reading the state alone must not make the browser.
    EXPECT_EQ (editor.findContentBrowser (0), nullptr);

    const auto written = editor.createStateXml (false);
    auto* browsers = written->getChildByName ("Browsers");
    ASSERT_NE (browsers, nullptr);
    // Two elements went in, and Other, which belongs to no content type, is dropped.
    ASSERT_EQ (browsers->getNumChildElements(), 1) << "only the state of a content type there is";
    auto* tree = browsers->getChildByName ("ContentBrowser");
    EXPECT_EQ (tree->getStringAttribute ("name"), "Presets");
    EXPECT_EQ (tree->getIntAttribute ("leftPane"), 260);
    EXPECT_EQ (tree->getStringAttribute ("search"), "Crunch");

    // The preset name's click makes it, docked where the skin left room, with that state.
    instance.open();
    ASSERT_TRUE (instance.settle());
    editor.presetActionRequested (editor.getPresetNameDisplay(), PresetAction::browse);
    auto* browser = editor.findContentBrowser (0);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isOpen());
    EXPECT_EQ (browser->getLeftPaneWidth(), 260);
    EXPECT_EQ (browser->getRightPaneWidth(), 170);
    EXPECT_EQ (browser->getSearchInput().getText(), "Crunch");
    EXPECT_TRUE (browser->pinnedButton.getToggleState());
    // The browser's top edge in editor coordinates is the skin's height, so it sits directly below
    // the skin and covers none of it.
    EXPECT_EQ (editor.getLocalArea (browser, browser->getLocalBounds()).getY(), editor.getSkinHeight());
    EXPECT_EQ (editor.getHeight(), editor.getSkinHeight() + editor.getBrowserArea().getHeight());

    // From now on the browser writes its own state.
    browser->getSearchInput().setText ("Tube", true);
    // Had the editor kept writing the stored XML, the search would still read Crunch here.
    const auto again = editor.createStateXml (false);
    EXPECT_EQ (
        again->getChildByName ("Browsers")->getChildByName ("ContentBrowser")->getStringAttribute ("search"),
        "Tube");
}
