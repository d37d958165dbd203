/*
 * Tests how a skin's GUI document becomes a tree of widgets, from the version in its header to
 * limits on nesting, includes and size. Tests pack small documents into packages, build them
 * through WidgetFactory and then ask the skin for widgets by name. Building registers children
 * before their parent, and several tests depend on that order. Includes pull in other documents of
 * the same package, so cycles, long chains and wide fan-out are tried as well. Malformed input
 * must give either no root at all or a tree with bounded values.
 */
#include "skin/SkinElements.h"
#include "editor/WidgetFactory.h"
#include "widgets/containers/Include.h"
#include "widgets/containers/Panel.h"

#include "SkinTestSupport.h"
#include "support/TimeLimit.h"

using namespace SkinTest;

namespace
{
// The smallest useful body: a root panel with one label. Tests look for the names "Root" and
// "Title", so changing them here breaks those checks.
const char* const labelBody = "<Panel name=\"Root\" w=\"300\" h=\"120\"><controls>"
                              "<Label name=\"Title\" text=\"Hi\" w=\"50\" h=\"20\"/></controls></Panel>";

class SkinDocument : public ::testing::Test
{
protected:
    // Packs the text as the package's only document, so an empty document name selects it.
    std::unique_ptr<PackageSkin> skinWith (const juce::String& guiText)
    {
        return packages.skin ("Skin", {text ("Main.kelvragui", guiText)});
    }

    Packages packages;
};
} // namespace

// The accepted forms all come to hexadecimal 10021 once other characters are dropped and only the
// low 32 bits are kept: "1.00.21" gives 10021, and "fff0000010021" ends in 00010021. "1.0.33"
// gives 0x1033, which is 4147 and below 0x10021 (65569), so it counts as older although 33 looks
// larger than 21.
TEST_F (SkinDocument, HeaderVersionDecidesWhetherTheDocumentLoads)
{
    struct Case
    {
        const char* attribute; // null: no "gui_ver" at all
        bool accepted;
        // The complete text is compared, so rewording a message in the skin fails here. An
        // accepted document must leave it empty.
        const char* error;
    };
    const Case cases[] = {
        {"10021", true, ""},
        {"1.00.21", true, ""},
        {"0x10021", true, ""},
        {"fff0000010021", true, ""},
        {"v1.0.0.22", false, "Skin is not compatible. Current code is older than skin."},
        {"1.0.33", false, "Skin is not compatible. Skin is older than current code."},
        {"10022", false, "Skin is not compatible. Current code is older than skin."},
        {"10020", false, "Skin is not compatible. Skin is older than current code."},
        {nullptr, false, "Skin is not compatible. Skin is older than current code."},
    };

    for (const auto& c : cases)
    {
        // A null attribute leaves "gui_ver" out altogether, which is treated like a version that
        // is too old.
        const auto header =
            c.attribute != nullptr ? juce::String ("gui_ver=\"") + c.attribute + "\"" : juce::String();
        // Each case gets a new skin, so the error text of one case cannot show up in the next.
        auto skin = skinWith ("<PluginEditor " + header + ">" + labelBody + "</PluginEditor>");
        const auto root = WidgetFactory::createRootComponent (*skin, {});

        EXPECT_EQ (root != nullptr, c.accepted) << (c.attribute ? c.attribute : "(absent)");
        EXPECT_EQ (skin->getErrorText(), juce::String (c.error)) << (c.attribute ? c.attribute : "(absent)");
    }
}

TEST_F (SkinDocument, HeaderIsStored)
{
    auto skin = skinWith (document (labelBody));
    ASSERT_NE (WidgetFactory::createRootComponent (*skin, {}), nullptr);
    // 65569 is 0x10021, the same version the table above accepts as "10021".
    EXPECT_EQ (skin->getGuiVersion(), 65569);
    EXPECT_EQ (skin->getApplication(), "Skorvath 2");
    EXPECT_EQ (skin->getId(), juce::Uuid ("0123456789abcdef0123456789abcdef"));

    // The separators of the id are not looked at; a short id is the null one.
    EXPECT_EQ (Skin::readUuid ("01234567x89abxcdefx0123x456789abcdef"),
               juce::Uuid ("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE (Skin::readUuid ("0123").isNull());
}

TEST_F (SkinDocument, RootTagAndRootPanel)
{
    // The root tag is compared ignoring case, tags below it exactly.
    auto lowerRoot =
        skinWith ("<pluginEDITOR gui_ver=\"10021\">" + juce::String (labelBody) + "</pluginEDITOR>");
    auto root = WidgetFactory::createRootComponent (*lowerRoot, {});
    ASSERT_NE (dynamic_cast<Panel*> (root.get()), nullptr);
    EXPECT_EQ (root->getBounds(), juce::Rectangle<int> (0, 0, 300, 120));

    // A foreign root tag fails without a message, unlike a wrong version, so callers cannot rely
    // on the error text to notice it.
    auto otherRoot = skinWith ("<Editor gui_ver=\"10021\">" + juce::String (labelBody) + "</Editor>");
    EXPECT_EQ (WidgetFactory::createRootComponent (*otherRoot, {}), nullptr);
    EXPECT_TRUE (otherRoot->getErrorText().isEmpty());

    auto noPanel = skinWith (document ("<Label name=\"a\"/>"));
    EXPECT_EQ (WidgetFactory::createRootComponent (*noPanel, {}), nullptr);
    EXPECT_TRUE (noPanel->getErrorText().isEmpty());

    auto lowerPanel = skinWith (document ("<panel w=\"10\" h=\"10\"/>"));
    EXPECT_EQ (WidgetFactory::createRootComponent (*lowerPanel, {}), nullptr);

    // Here the XML itself is malformed: "controls" is never closed.
    auto broken = skinWith (document ("<Panel w=\"10\"><controls></Panel>"));
    EXPECT_EQ (WidgetFactory::createRootComponent (*broken, {}), nullptr);

    // The first Panel child is the root; other children are ignored.
    auto two = skinWith (
        document ("<Label name=\"x\"/><Panel name=\"First\" w=\"11\" h=\"12\"/><Panel name=\"Second\"/>"));
    root = WidgetFactory::createRootComponent (*two, {});
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getName(), "First");
    EXPECT_EQ (root->getWidth(), 11);
}

// Children are registered while their panel is still being built, so the inner label takes
// "Shared" and the panel around it comes too late. A widget that loses its name is still built and
// shown; it just cannot be found by name.
TEST_F (SkinDocument, FirstWidgetOfANameKeepsItAndChildrenRegisterFirst)
{
    auto skin = skinWith (document (R"(<Panel name="Shared" w="100" h="100"><controls>
        <Label name="Shared" text="inner"/>
        <Label name="Twice" text="first"/>
        <Label name="Twice" text="second"/>
        <Label text="unnamed one"/>
        <Label text="unnamed two"/>
        <TextButton name="Button"/>
      </controls></Panel>)"));

    // The pointers found below lead into this tree, so root has to stay alive while they are used.
    const auto root = WidgetFactory::createRootComponent (*skin, {});
    ASSERT_NE (root, nullptr);

    auto* shared = skin->findComponent<juce::Label> ("Shared");
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (shared->getText(), "inner");
    EXPECT_EQ (skin->findComponent<Panel> ("Shared"), nullptr);

    auto* twice = skin->findComponent<juce::Label> ("Twice");
    ASSERT_NE (twice, nullptr);
    EXPECT_EQ (twice->getText(), "first");

    // The empty name is registered like any other, so the first unnamed widget can be found under
    // it.
    auto* unnamed = skin->findComponent<juce::Label> ("");
    ASSERT_NE (unnamed, nullptr);
    EXPECT_EQ (unnamed->getText(), "unnamed one");

    // Looked up by type: a widget of another type counts as missing.
    EXPECT_NE (skin->findComponent<juce::TextButton> ("Button"), nullptr);
    EXPECT_EQ (skin->findComponent<juce::Label> ("Button"), nullptr);
    EXPECT_EQ (skin->findComponent<juce::Label> ("twice"), nullptr);

    // Every widget was built, named or not, the second "Twice" too.
    auto* panel = dynamic_cast<Panel*> (root.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getNumControls(), 6);
    // Index 2 is the second "Twice", a separate widget with the same component name as the
    // registered one.
    EXPECT_NE (panel->getControl (2), twice);
    EXPECT_EQ (panel->getControl (2)->getName(), "Twice");
}

TEST_F (SkinDocument, FactoryKnowsEveryTypeAndBuildsNothingForOthers)
{
    // The order counts as well as the names: each entry is compared with the factory row at the
    // same index, so a new type has to be added at the same place in both.
    const char* const known[] = {
        "Panel",        "EnumDisplay",    "ImgAnim",           "ImgButton",
        "ImgKnob",      "ImgMixer",       "ImgPictureDisplay", "ImgSwitch",
        "ImgSlider",    "NumericDisplay", "PresetNameDisplay", "TextDisplay",
        "Include",      "RoomVisualizer", "MultiStateButton",  "Display",
        "DisplayFloat", "Rocker",         "NoteDisplay",       "PatternNumberDisplay",
        "PitchBender",  "ModWheel",       "ModulationMatrix",  "MidiChannelDisplay",
        "CheckBox",     "ColourEditor",   "ComboBox",          "Label",
        "ListBox",      "TextButton",     "TextEditor",        "Table",
        "TreeView"};
    const auto& rows = WidgetFactory::getRows();
    // Sizes have to agree before the loop, or a longer table of rows would read past the end of
    // known.
    ASSERT_EQ (rows.size(), std::size (known));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_STREQ (rows[i].type, known[i]);

    EXPECT_FALSE (WidgetFactory::isKnownType ("panel"));
    EXPECT_FALSE (WidgetFactory::isKnownType ("Knob"));
    EXPECT_FALSE (WidgetFactory::isKnownType ("gui_ver"));

    auto skin = skinWith (document (labelBody));
    EXPECT_EQ (WidgetFactory::createComponent (*skin, {}), nullptr);
    EXPECT_EQ (WidgetFactory::createComponent (*skin, juce::ValueTree ("Knob")), nullptr);
    EXPECT_EQ (WidgetFactory::createComponent (*skin, juce::ValueTree ("label")), nullptr);
    EXPECT_NE (WidgetFactory::createComponent (*skin, juce::ValueTree ("Label")), nullptr);

    // A row the build has no widget for yet builds nothing and registers nothing.
    juce::ValueTree unbuilt ("ImgKnob");
    unbuilt.setProperty ("name", "Knob", nullptr);
    // Checked only while the row has no widget. Once it has one, this block is skipped and proves
    // nothing.
    if (!WidgetFactory::findRow ("ImgKnob")->isBuilt())
    {
        EXPECT_EQ (WidgetFactory::createComponent (*skin, unbuilt), nullptr);
        EXPECT_EQ (skin->findRegistered ("Knob"), nullptr);
    }
}

// createComponent with a builder lends that builder to the skin for one build. Nested calls made
// with the element alone reach the same builder, and types it does not know are turned down before
// build is called.
TEST_F (SkinDocument, WidgetsAreBuiltOnlyByTheBuilderOfTheBuild)
{
    // Knows "Box", which builds its children through the skin, and "Mark"; nothing else.
    struct Boxes : Skin::WidgetBuilder
    {
        struct Holder : juce::Component
        {
            // A juce::Component does not delete its children, and build hands them over as
            // released pointers, so the holder has to delete them.
            ~Holder() override { deleteAllChildren(); }
        };

        bool knowsType (const juce::String& type) const override { return type == "Box" || type == "Mark"; }

        std::unique_ptr<juce::Component> build (const juce::ValueTree& e, Skin& skin) const override
        {
            // Noted before the children are built, so the list shows parents first, the reverse of
            // the order of registration.
            built.add (e.getType().toString());
            auto holder = std::make_unique<Holder>();
            // A child of unknown type gives a null pointer and is left out, while its siblings are
            // still built.
            for (const auto& child : e)
                if (auto widget = skin.createComponent (child))
                    holder->addChildComponent (widget.release());
            return holder;
        }

        // Mutable because build is const and still has to record its calls.
        mutable juce::StringArray built;
    };

    const auto named = [] (const char* type, const char* name)
    {
        juce::ValueTree e (type);
        e.setProperty ("name", name, nullptr);
        return e;
    };
    auto outer = named ("Box", "Outer");
    outer.appendChild (named ("Mark", "Inner"), nullptr);
    outer.appendChild (named ("Label", "Title"), nullptr);
    auto nested = named ("Box", "Nested");
    nested.appendChild (named ("Mark", "Deep"), nullptr);
    outer.appendChild (nested, nullptr);

    auto skin = skinWith (document (labelBody));
    EXPECT_EQ (skin->createComponent (named ("Label", "Alone")), nullptr)
        << "a skin builds nothing by itself";

    Boxes boxes;
    const auto root = skin->createComponent (boxes, outer);
    ASSERT_NE (root, nullptr);
    // Outer, Inner, Nested and Deep are built in that order; "Title" is a Label, so it never
    // reaches build.
    EXPECT_EQ (boxes.built.joinIntoString (" "), "Box Mark Box Mark") << "the label is not the builder's";
    // Inner and Nested only: Deep belongs to Nested, and the label was not built.
    EXPECT_EQ (root->getNumChildComponents(), 2);
    EXPECT_EQ (skin->findRegistered ("Outer"), root.get());
    EXPECT_NE (skin->findRegistered ("Deep"), nullptr);
    EXPECT_EQ (skin->findRegistered ("Title"), nullptr);

    // The builder is the build's only: afterwards the skin builds nothing again.
    EXPECT_EQ (skin->createComponent (named ("Mark", "Late")), nullptr);
    // Still four entries, so the builder was not even asked about "Late".
    EXPECT_EQ (boxes.built.size(), 4);
}

TEST_F (SkinDocument, EmptyDocumentNameTakesTheFirstInArchiveOrder)
{
    auto skin =
        packages.skin ("Two", {text ("b.kelvragui", document ("<Panel name=\"B\" w=\"20\" h=\"20\"/>")),
                               text ("a.kelvragui", document ("<Panel name=\"A\" w=\"20\" h=\"20\"/>"))});

    EXPECT_EQ (skin->getGuiDocumentNames(), juce::StringArray ({"b.kelvragui", "a.kelvragui"}));
    auto first = WidgetFactory::createRootComponent (*skin, {});
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "B");

    auto named = WidgetFactory::createRootComponent (*skin, "a.kelvragui");
    ASSERT_NE (named, nullptr);
    EXPECT_EQ (named->getName(), "A");

    // Listed ignoring case, opened only by the exact name.
    EXPECT_FALSE (skin->getGuiTree ("A.kelvragui").isValid());
    EXPECT_FALSE (skin->getGuiTree ("c.kelvragui").isValid());

    auto none = packages.skin ("None", {text ("readme.txt", "no documents")});
    EXPECT_FALSE (none->getGuiTree ({}).isValid());
    EXPECT_EQ (WidgetFactory::createRootComponent (*none, {}), nullptr);
}

//==============================================================================
namespace
{
// Makes a document whose panel holds one Include as its first control, where includeIn looks for
// it. The source is given without the file extension.
juce::String includePanel (const juce::String& name, const juce::String& source)
{
    return document ("<Panel name=\"" + name + "\" w=\"150\" h=\"140\"><controls><Include name=\"" + name +
                     "Include\" x=\"5\" y=\"6\" source=\"" + source + "\"/></controls></Panel>");
}

// Gives null for a null component, a panel without controls or a first control of another type, so
// callers can pass on a failed build and check just the result.
Include* includeIn (juce::Component* panel)
{
    auto* p = dynamic_cast<Panel*> (panel);
    return p != nullptr && p->getNumControls() > 0 ? dynamic_cast<Include*> (p->getControl (0)) : nullptr;
}
} // namespace

// The included document has a root tag of its own and no version, so neither is required there as
// it is for the outermost document. A source that is not found leaves a placeholder with an icon
// instead of failing the whole build.
TEST_F (SkinDocument, IncludeBuildsAnotherDocumentsPanel)
{
    auto skin = packages.skin (
        "Inc",
        {text ("Main.kelvragui", includePanel ("Main", "Common")),
         text ("Common.kelvragui",
               "<Anything><Panel name=\"Common\" w=\"300\" h=\"120\"><controls><Label name=\"Inside\"/>"
               "</controls></Panel></Anything>"),
         text ("Missing.kelvragui", includePanel ("M", "Nowhere"))});

    auto root = WidgetFactory::createRootComponent (*skin, "Main.kelvragui");
    auto* include = includeIn (root.get());
    ASSERT_NE (include, nullptr);
    // Position comes from the Include, size from the included panel, even though 300 is wider than
    // the 150 of the panel around it.
    EXPECT_EQ (include->getBounds(), juce::Rectangle<int> (5, 6, 300, 120));
    ASSERT_NE (include->getIncludedComponent(), nullptr);
    EXPECT_EQ (include->getIncludedComponent()->getName(), "Common");
    EXPECT_NE (skin->findComponent<juce::Label> ("Inside"), nullptr);
    EXPECT_EQ (include->getIcon(), nullptr);

    auto missing = WidgetFactory::createRootComponent (*skin, "Missing.kelvragui");
    auto* placeholder = includeIn (missing.get());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getIncludedComponent(), nullptr);
    EXPECT_NE (placeholder->getIcon(), nullptr);
    // With nothing included there is no size to take over, so the placeholder is 100 by 100 at the
    // same position.
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (5, 6, 100, 100));

    // The image starts out fully transparent, so opaque black at both side edges can only come
    // from the placeholder's painting.
    juce::Image picture (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (picture);
    placeholder->paintEntireComponent (g, false);
    EXPECT_EQ (picture.getPixelAt (0, 50), juce::Colour (0xff000000));
    EXPECT_EQ (picture.getPixelAt (99, 50), juce::Colour (0xff000000));
}

// A document that is already being built is not included again: "Self" stops at once, while "A"
// builds "B", whose Include of "A" stays empty. Chains without a repeat end at the depth limit
// instead.
TEST_F (SkinDocument, IncludeCyclesAndDeepChainsStop)
{
    Entries entries{text ("Self.kelvragui", includePanel ("Self", "Self")),
                    text ("A.kelvragui", includePanel ("A", "B")),
                    text ("B.kelvragui", includePanel ("B", "A"))};

    // D0 includes D1, which includes D2, and so on: far deeper than allowed.
    for (int i = 0; i < 12; ++i)
        entries.push_back (text ("D" + juce::String (i) + ".kelvragui",
                                 includePanel ("D" + juce::String (i), "D" + juce::String (i + 1))));
    auto skin = packages.skin ("Cycles", entries);

    auto self = WidgetFactory::createRootComponent (*skin, "Self.kelvragui");
    auto* refused = includeIn (self.get());
    ASSERT_NE (refused, nullptr);
    EXPECT_EQ (refused->getIncludedComponent(), nullptr);
    EXPECT_NE (refused->getIcon(), nullptr);

    auto cycle = WidgetFactory::createRootComponent (*skin, "A.kelvragui");
    auto* ab = includeIn (cycle.get());
    ASSERT_NE (ab, nullptr);
    ASSERT_NE (ab->getIncludedComponent(), nullptr);
    EXPECT_EQ (ab->getIncludedComponent()->getName(), "B");
    auto* ba = includeIn (ab->getIncludedComponent());
    ASSERT_NE (ba, nullptr);
    EXPECT_EQ (ba->getIncludedComponent(), nullptr);

    auto chain = WidgetFactory::createRootComponent (*skin, "D0.kelvragui");
    int built = 0;
    // Follows the chain down until an Include is empty, counting those that hold a component.
    for (auto* include = includeIn (chain.get());
         include != nullptr && include->getIncludedComponent() != nullptr;
         include = includeIn (include->getIncludedComponent()))
        ++built;
    EXPECT_EQ (built, Skin::maxIncludeDepth);
}

TEST_F (SkinDocument, HostileDocumentsLoadWithoutHarm)
{
    // These levels are never closed, so the text is both far too deep and malformed. It must give
    // no root, without exhausting the stack.
    juce::String deep;
    for (int i = 0; i < 20000; ++i)
        deep << "<Panel><controls>";
    auto tooDeep = skinWith (document (deep));
    EXPECT_EQ (WidgetFactory::createRootComponent (*tooDeep, {}), nullptr);

    // Counterpart to the case above: 40 closed panels, which make 80 nested elements with their
    // "controls", must still load down to P39.
    juce::String nested = "<Panel name=\"P0\" w=\"10\" h=\"10\"><controls>";
    for (int i = 1; i < 40; ++i)
        nested << "<Panel name=\"P" << i << "\" w=\"10\" h=\"10\"><controls>";
    for (int i = 0; i < 40; ++i)
        nested << "</controls></Panel>";
    auto fits = skinWith (document (nested));
    auto fitsRoot = WidgetFactory::createRootComponent (*fits, {});
    ASSERT_NE (fitsRoot, nullptr);
    EXPECT_NE (fits->findComponent<Panel> ("P39"), nullptr);

    auto skin = skinWith (document (R"(<Panel name="Root" x="NaN" y="-99999999999" w="999999999" h="1e400"
        background="missing.png" border="99999999;-5;NaN;7" header="H" hdrPos="left"><controls>
        <Panel name="Inner" w="-20" h="abc"/>
        <Label name="L" x="99999999999" w="99999999999" h="-3" justification="nonsense"/>
        <TextEditor name="E" inputLen="-7"/>
        <Include name="I" source="../../etc/passwd"/>
        <ImgKnob name="K" img="knob_99999999999.png"/>
      </controls></Panel>)"));

    auto root = WidgetFactory::createRootComponent (*skin, {});
    ASSERT_NE (root, nullptr);
    // "NaN" gives 0, the huge negative y stops at the lower coordinate limit, w stops at the
    // largest extent, and "1e400" gives 1, the digit before the exponent.
    EXPECT_EQ (root->getBounds(),
               juce::Rectangle<int> (0, -SkinElements::maxCoordinate, SkinElements::maxExtent, 1));
    EXPECT_LE (dynamic_cast<Panel*> (root.get())->getInsets().getTop(), SkinElements::maxExtent);
    // A negative width and a height that is no number both fall back to 200, while the label's
    // height of -3 below becomes 0.
    EXPECT_EQ (skin->findComponent<Panel> ("Inner")->getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_EQ (skin->findComponent<juce::Label> ("L")->getBounds(),
               juce::Rectangle<int> (SkinElements::maxCoordinate, 0, SkinElements::maxExtent, 0));
    EXPECT_NE (skin->findComponent<Include> ("I")->getIcon(), nullptr);

    // Painting the whole bounded tree stays cheap and safe.
    juce::Image picture (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (picture);
    root->paintEntireComponent (g, false);
}

TEST_F (SkinDocument, EveryBuiltWidgetIsAnnouncedOnceChildrenFirst)
{
    struct Announcing : public PackageSkin
    {
        using PackageSkin::PackageSkin;
        // Called once the widget has its name, as the name is what gets recorded.
        void componentCreated (juce::Component* widget) override { created.add (widget->getName()); }
        juce::StringArray created;
    };

    auto file = packages.make (
        "Announce", {text ("Main.kelvragui", document (R"(<Panel name="Root" w="50" h="50"><controls>
        <Label name="A"/><Knob name="NotAType"/><Panel name="Inner" w="10" h="10"><controls><Label name="B"/></controls></Panel>
      </controls></Panel>)"))});
    Announcing skin (file, nullptr, testPublicKey);
    const auto root = WidgetFactory::createRootComponent (skin, {});
    ASSERT_NE (root, nullptr);
    // Siblings keep document order and each panel follows its contents: A, then B before Inner,
    // then Root. The unknown "Knob" element is not announced.
    EXPECT_EQ (skin.created, juce::StringArray ({"A", "B", "Inner", "Root"}));
}

namespace
{
// Copies the UTF-8 bytes without the closing zero, which matters because a zero byte inside a
// document makes it refused.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Lets a case place bytes that are not valid UTF-8 between pieces of text, which a juce::String
// could not carry reliably.
juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> pieces)
{
    juce::MemoryBlock all;
    for (const auto& piece : pieces)
        all.append (piece.getData(), piece.getSize());
    return all;
}
} // namespace

TEST_F (SkinDocument, HostileBytesAreRefusedOrReadSafely)
{
    const juce::String header = "<PluginEditor gui_ver=\"10021\">";
    const juce::String panel = labelBody;
    const juce::String end = "</PluginEditor>";
    juce::String padding;
    // The repeated word has 8 characters, so division loses at most 7 bytes, and the comment marks
    // add exactly 7. The padding alone thus reaches the limit, and the header and panel push the
    // document over it. Being a plain XML comment, it gives no other reason to refuse the
    // document.
    padding << "<!--" << juce::String::repeatedString ("padding ", Skin::maxDocumentBytes / 8) << "-->";

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        bool loads;
    };
    // Stray text, CDATA, instructions and a byte order mark are passed over. Document types,
    // broken references, invalid UTF-8, zero bytes, excess size and a second root refuse the whole
    // document. 0xc3 needs a continuation byte that 0x28 is not, and 0xe2 0x82 are the first two
    // bytes of a three-byte character.
    const Case cases[] = {
        {"plain", bytesOf (header + panel + end), true},
        // JUCE's reader loops for ever on a processing instruction followed by text.
        {"instruction then text", bytesOf (header + "<?p?>t" + panel + end), true},
        {"text and CDATA between elements", bytesOf (header + "words<![CDATA[<Panel/>]]>" + panel + end),
         true},
        {"byte order mark", joined ({juce::MemoryBlock ("\xef\xbb\xbf", 3), bytesOf (header + panel + end)}),
         true},
        {"self-referencing entity",
         bytesOf ("<!DOCTYPE x [<!ENTITY a \"&&a;\">]>" + header.replace (">", " application=\"&a;\">") +
                  panel + end),
         false},
        {"external document type",
         bytesOf ("<!DOCTYPE PluginEditor SYSTEM \"/dev/zero\">" + header + panel + end), false},
        {"unfinished character reference", bytesOf (header + panel + "&#x"), false},
        {"attribute that is not UTF-8",
         joined ({bytesOf ("<PluginEditor gui_ver=\"10021\" application=\""),
                  juce::MemoryBlock ("\xc3\x28", 2), bytesOf ("\">" + panel + end)}),
         false},
        {"text cut inside a character",
         joined ({bytesOf (header + panel + end), juce::MemoryBlock ("\xe2\x82", 2)}), false},
        {"zero byte inside", joined ({bytesOf (header), juce::MemoryBlock (1, true), bytesOf (panel + end)}),
         false},
        {"larger than a document may be", bytesOf (header + panel + padding + end), false},
        {"two roots", bytesOf (header + panel + end + header + end), false},
    };

    // Declared outside the loop so that it spans all cases: a reader that never returns would not
    // reach any expectation.
    const ScopedTimeLimit limit ("reading hostile skin documents");
    for (const auto& c : cases)
    {
        auto skin = packages.skin ("Hostile", {{"Main.kelvragui", c.bytes}});
        const auto root = WidgetFactory::createRootComponent (*skin, {});
        EXPECT_EQ (root != nullptr, c.loads) << c.label;
        if (root != nullptr)
        {
            // The name also shows that the "<Panel/>" written inside CDATA was taken as text and
            // not as the root panel.
            EXPECT_EQ (root->getName(), "Root") << c.label;
            EXPECT_NE (skin->findComponent<juce::Label> ("Title"), nullptr) << c.label;
        }
    }
}

// Two limits work together here: the depth limit ends each chain, and the widget limit ends the
// sheer number of them. Reading is counted per entry, so repeated includes must reuse the document
// from its first reading.
TEST_F (SkinDocument, IncludesManyTimesOverStopAtTheWidgetLimitAndParseEachDocumentOnce)
{
    struct Counting : public PackageSkin
    {
        using PackageSkin::PackageSkin;
        void readData (const juce::String& name, juce::MemoryBlock& out) override
        {
            // Counts and then forwards, so the skin behaves as usual while the map shows how often
            // each entry was asked for.
            ++reads[name];
            PackageSkin::readData (name, out);
        }
        void componentCreated (juce::Component*) override { ++created; }
        std::map<juce::String, int> reads;
        int created = 0;
    };

    // Every level includes the next one 16 times: 16^8 widgets unless something stops it.
    constexpr int fanOut = 16, levels = Skin::maxIncludeDepth + 1;
    Entries entries;
    for (int level = 0; level < levels; ++level)
    {
        juce::String body;
        body << "<Panel name=\"L" << level << "\" w=\"20\" h=\"20\"><controls>";
        // The deepest level names a document that is not in the package, so its includes cannot
        // build anything.
        for (int i = 0; i < fanOut; ++i)
            body << "<Include source=\"L" << (level + 1) << "\"/>";
        body << "<Label name=\"Leaf" << level << "\"/></controls></Panel>";
        entries.push_back (text ("L" + juce::String (level) + ".kelvragui", document (body)));
    }
    auto file = packages.make ("FanOut", entries);
    Counting skin (file, nullptr, testPublicKey);

    const ScopedTimeLimit limit ("building a skin that includes documents many times over");
    auto root = WidgetFactory::createRootComponent (skin, "L0.kelvragui");
    ASSERT_NE (root, nullptr);

    EXPECT_LE (skin.created, Skin::maxWidgets);

    // Built depth first: the first chain reaches the deepest level.
    EXPECT_NE (skin.findComponent<Panel> ("L" + juce::String (Skin::maxIncludeDepth)), nullptr);
    for (const auto& read : skin.reads)
        EXPECT_EQ (read.second, 1) << read.first;
    // Exactly one entry per level: the name after the last level must not have caused a read.
    EXPECT_EQ ((int)skin.reads.size(), levels);

    // The limit holds for each outermost build: the next one builds in full again.
    auto leaf = WidgetFactory::createRootComponent (skin, "L" + juce::String (levels - 1) + ".kelvragui");
    ASSERT_NE (leaf, nullptr);
    EXPECT_NE (skin.findComponent<juce::Label> ("Leaf" + juce::String (levels - 1)), nullptr);
}
