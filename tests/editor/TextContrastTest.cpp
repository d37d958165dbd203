// Every text the editor shows with each shipped skin, and every text of what it shows over the
// skin in either theme, stands out from what lies behind it: the contrast ratio of the text's
// core to its ground, found in the pictures the editor draws, reaches 4.5, the level the Web
// Content Accessibility Guidelines ask of body text. Controls that are switched off are exempt.

#include "EditorTestSupport.h"
#include "support/TestData.h"
#include "support/TextPixels.h"

#include "browser/ContentBrowser.h"
#include "browser/ResultsList.h"
#include "browser/filters/FilterTagButtons.h"
#include "editor/ParameterPopup.h"
#include "editor/PresetBar.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "lookandfeel/dialogs/InputTextWindow.h"
#include "lookandfeel/dialogs/TimeLimitedAlert.h"

using namespace EditorTest;

namespace
{
// The level is compared with a strict less-than, so a text of exactly 4.5 passes.
constexpr double leastRatio = 4.5;

struct Reading
{
    juce::String what;
    double ratio;
};

::testing::AssertionResult allReach (const std::vector<Reading>& readings, size_t atLeast)
{
    // The low texts are gathered before the count is checked, but the count decides first: 39
    // readings where 40 are expected fail even if each one is above the level. Without that check,
    // a walk that found nothing would pass with an empty list.
    juce::StringArray low;
    for (const auto& r : readings)
        if (r.ratio < leastRatio)
            low.add (r.what + ": " + juce::String (r.ratio, 2));
    if (readings.size() < atLeast)
        return ::testing::AssertionFailure()
               << "only " << readings.size() << " texts found, " << atLeast << " expected";
    if (low.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << low.size() << " of " << readings.size() << " texts below " << leastRatio << ":\n"
           << low.joinIntoString ("\n");
}

//==============================================================================
// The texts of a component tree shown in the editor, each found by drawing the editor with and
// without it.
class TreeAudit
{
public:
    // The tree is held by reference and not owned, so the editor has to outlive the audit.
    explicit TreeAudit (juce::Component& editorComponent)
        : root (editorComponent)
    {
    }

    // Turns a rectangle of c into the root's coordinates, cut to the root's bounds, so a component
    // scrolled or placed outside gives an empty area and goes unmeasured. An empty local rectangle
    // counts as the whole component.
    juce::Rectangle<int> areaOf (juce::Component& c, juce::Rectangle<int> local = {}) const
    {
        if (local.isEmpty())
            local = c.getLocalBounds();
        return root.getLocalArea (&c, local).getIntersection (root.getLocalBounds());
    }

    // Draws at a scale of 1, so one pixel of the picture is one unit of the root. The picture's
    // own coordinates start at 0, 0 whatever the area, which is why the callers search
    // picture.getBounds() and not the area.
    juce::Image draw (juce::Rectangle<int> area) const
    {
        return root.createComponentSnapshot (area, true, 1.0f);
    }

    /** The text that hide() takes away from the area and show() puts back. */
    void measure (const juce::String& what, juce::Rectangle<int> area, const std::function<void()>& hide,
                  const std::function<void()>& show)
    {
        if (area.isEmpty())
            return;
        // Both pictures cover the same area, so what differs between them is the text, provided
        // hide() changes nothing else there. show() runs before the ink is looked at, so the
        // component is whole again even when no reading comes of it.
        const auto with = draw (area);
        hide();
        const auto without = draw (area);
        show();
        const auto ink = textpixels::findInk (with, without, with.getBounds());
        // Fewer than 4 pixels of ink count as no text and add no reading. The text is then missing
        // from the total that allReach() compares with its minimum.
        if (ink.pixels >= 4)
            readings.push_back ({what, ink.ratio});
    }

    /** A text on a plain ground in the area of c (its own drawing, nothing to take away). */
    void measureOnGround (const juce::String& what, juce::Component& c, juce::Rectangle<int> local)
    {
        const auto area = areaOf (c, local);
        if (area.isEmpty())
            return;
        const auto picture = draw (area);
        const auto ink = textpixels::findInkOnGround (picture, picture.getBounds());
        if (ink.pixels >= 4)
            readings.push_back ({what, ink.ratio});
    }

    // Goes depth first through what is showing and switched on. A hidden or disabled component is
    // left out together with its children. Each branch puts the text or state it changes back
    // before the walk goes on, so later components are drawn as the editor had them.
    void walk (juce::Component& c, const juce::String& context)
    {
        if (!c.isShowing() || !c.isEnabled())
            return;

        // The name is made before any branch blanks the text, because describe() reads the text
        // from the component itself.
        const auto what = context + " " + describe (c);

        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            // A label in the middle of an edit shows a TextEditor as its child instead of its own
            // text. That child is reached by the loop at the end and measured as an editor.
            const auto text = label->getText();
            if (text.isNotEmpty() && !label->isBeingEdited())
                measure (
                    what, areaOf (c), [label] { label->setText ({}, juce::dontSendNotification); },
                    [label, text] { label->setText (text, juce::dontSendNotification); });
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        {
            // A single blank is the ground: no text and no placeholder.
            const auto text = editor->getText();
            // Setting an empty text would bring up the placeholder, and its letters would then be
            // part of the supposed ground. The false keeps listeners from hearing of the change,
            // here and when the text is put back.
            const auto blank = [editor] { editor->setText (" ", false); };
            if (text.isNotEmpty())
                measure (what, areaOf (c), blank, [editor, text] { editor->setText (text, false); });
            else if (editor->getTextToShowWhenEmpty().isNotEmpty())
                measure (what + " (placeholder)", areaOf (c), blank,
                         [editor] { editor->setText ({}, false); });
        }
        else if (auto* tag = dynamic_cast<FilterTagComp*> (&c))
        {
            // Off, on, and half and half: the text over each half of a mixed chip.
            const auto state = tag->getState(), starting = tag->getStateAfterOff();
            // This branch stands before the one for juce::Button because a tag is a button too,
            // and there it would be measured by its toggle state, never as mixed. The state after
            // off is read beforehand and handed back with each change, so it survives the round.
            for (const auto s : {FilterTagComp::off, FilterTagComp::on, FilterTagComp::mixed})
            {
                tag->setState (s, starting);
                const auto area = areaOf (c);
                // A mixed chip has two grounds, and one measurement gives one ratio for its area,
                // so each half is measured by itself. An odd height loses no row: of 21 pixels the
                // upper half gets 10 and the lower one 11.
                const auto halves =
                    s == FilterTagComp::mixed
                        ? std::vector<juce::Rectangle<int>>{area.withHeight (area.getHeight() / 2),
                                                            area.withTrimmedTop (area.getHeight() / 2)}
                        : std::vector<juce::Rectangle<int>>{area};
                for (const auto& part : halves)
                    measureButtonText (*tag, what + " state " + juce::String (s), part);
            }
            // The chip returns to the state it had, and the return leaves its children unvisited,
            // unlike in the other branches.
            tag->setState (state, starting);
            return;
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
        {
            if (button->getButtonText().isNotEmpty())
            {
                const auto on = button->getToggleState();
                // A button that toggles when clicked is measured both off and on, and so is one
                // that is on at the moment. A plain button that is off gives a single reading.
                const auto both = button->getClickingTogglesState() || on;
                for (const auto state : both ? std::vector<bool>{false, true} : std::vector<bool>{on})
                {
                    // No notification is sent, so trying a state does not set off what a click
                    // would do. The old state comes back after the loop in the same way.
                    button->setToggleState (state, juce::dontSendNotification);
                    measureButtonText (*button, what + (state ? " on" : " off"), areaOf (c));
                }
                button->setToggleState (on, juce::dontSendNotification);
            }
        }
        else if (auto* row = dynamic_cast<ResultsList::Item*> (&c))
        {
            // Plain, under the pointer, selected, and both.
            const auto selected = row->isSelected();
            // Each row is read four times, twice without and twice with the pointer. The pointer
            // is moved before the selection changes, since hover() runs the message loop and the
            // pictures have to show its effect. If hover is not set, both rounds draw the row
            // wherever the pointer happens to be.
            for (const auto over : {false, true})
            {
                if (hover)
                    hover (over ? &c : nullptr);
                for (const auto state : {false, true})
                {
                    row->setSelected (state);
                    // A row draws its own text, so there is no text to take away and the ink is
                    // sought on the ground instead. The box runs from 5 pixels in to the text
                    // edge, with 2 pixels off the top and bottom: a row 24 high with its edge at
                    // 120 gives 115 by 20. The jmax calls keep a tiny row from giving a negative
                    // size.
                    measureOnGround (
                        what + (state ? " selected" : "") + (over ? " under the pointer" : ""), c,
                        {5, 2, juce::jmax (0, row->getTextEdge() - 5), juce::jmax (0, c.getHeight() - 4)});
                }
            }
            row->setSelected (selected);
        }

        // The loop runs over the component's live list of children, so nothing done during a walk
        // may add or remove a child of c.
        for (auto* child : c.getChildren())
            walk (*child, context);
    }

    // Readings pile up over all calls of walk(), and callers may add their own. The check at the
    // end therefore covers everything audited with this object.
    std::vector<Reading> readings;
    /** Moves the pointer onto a component, or away from every one (null). */
    std::function<void (juce::Component*)> hover;

private:
    void measureButtonText (juce::Button& button, const juce::String& what, juce::Rectangle<int> area)
    {
        // The text is copied first, because hide() empties the button and show() needs something
        // to put back.
        const auto text = button.getButtonText();
        measure (
            what, area, [&button] { button.setButtonText ({}); },
            [&button, text] { button.setButtonText (text); });
    }

    // Names a component by its component name and the start of its text, cut to 40 characters to
    // keep a failure readable. An empty editor is named by its placeholder, the text that it shows
    // then.
    static juce::String describe (juce::Component& c)
    {
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            text = label->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            text = button->getButtonText();
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            text = editor->getText().isNotEmpty() ? editor->getText() : editor->getTextToShowWhenEmpty();
        return c.getName() + " \"" + text.substring (0, 40) + "\"";
    }

    juce::Component& root;
};

//==============================================================================
// The texts the skin tool draws into the skin's pictures, where the layout puts them.
struct SkinText
{
    // The name carries section, kind and item, so that a failing text can be found in the layout.
    juce::String what;
    // In pixels of the editor's picture, already scaled from the layout's units.
    juce::Rectangle<int> box;
    /** The parameter whose value decides what the box shows, and the values to look at. */
    juce::String parameter;
    // Empty together with parameter for a fixed text, which is read once from the picture of the
    // skin as it first appears.
    std::vector<int> values;
};

// The result is null if the file is missing or is not well-formed XML, so a caller has to test it
// before use.
std::unique_ptr<juce::XmlElement> readLayout()
{
    // The skins' layout in the source tree, beside the tests' own data.
    return juce::parseXML (
        testDataFile ({}).getParentDirectory().getSiblingFile ("skins").getChildFile ("Layout.xml"));
}

float number (const juce::XmlElement& e, const char* name)
{
    // A missing attribute reads as 0, so an item without a width or height does not stop the
    // reading of the layout.
    return (float)e.getDoubleAttribute (name);
}

// Walks the sections and their items and works out one box per text, in layout units times s. The
// offsets in the branches below repeat where the texts are drawn, so a change to the drawing has
// to be made here as well; otherwise a box misses its text or takes in something beside it.
std::vector<SkinText> skinTexts (const juce::XmlElement& layout, float s)
{
    std::vector<SkinText> texts;
    const auto fixed = [&texts] (const juce::String& what, juce::Rectangle<int> where) {
        texts.push_back ({what, where, {}, {}});
    };
    // Rounds outward so that no edge of a letter is cut off. At a scale of 1.25, the box 10, 6,
    // 30, 17 becomes 12.5 to 50 across and 7.5 to 28.75 down, and ends as 12, 7 with a size of 38
    // by 22.
    const auto box = [s] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (x * s, y * s, w * s, h * s).getSmallestIntegerContainer(); };

    // Read before the sections, because a knob there names its style and the sizes stand with the
    // style. A style that is not listed gives sizes of 0.
    std::map<juce::String, float> knobSize, readoutW, readoutH;
    if (auto* styles = layout.getChildByName ("Styles"))
        for (auto* k : styles->getChildWithTagNameIterator ("Knob"))
        {
            const auto style = k->getStringAttribute ("style");
            knobSize[style] = number (*k, "size");
            readoutW[style] = number (*k, "readoutW");
            readoutH[style] = number (*k, "readoutH");
        }

    for (auto* section : layout.getChildWithTagNameIterator ("Section"))
    {
        const auto sx = number (*section, "x"), sy = number (*section, "y");
        const auto name = section->getStringAttribute ("name");
        // A section of the kind "band" has no title, and a box for one would be reported as empty.
        if (section->getStringAttribute ("kind") != "band")
            fixed (name + " title", box (sx + 21, sy + 6, number (*section, "w") - 30, 17));

        for (auto* item : section->getChildIterator())
        {
            const auto kind = item->getTagName();
            // Items are placed relative to their section, so the section's corner is added here
            // once for every kind.
            const auto x = sx + number (*item, "x"), y = sy + number (*item, "y");
            const auto w = number (*item, "w"), h = number (*item, "h");
            const auto what = name + " " + kind + " " + item->getStringAttribute ("name");
            const auto param = item->getStringAttribute ("param");

            // A kind without a branch in this chain adds no text, so a new kind of item with
            // lettering stays unread until it gets one.
            if (kind == "Knob")
            {
                const auto style = item->getStringAttribute ("style");
                const auto cx = sx + number (*item, "cx");
                // Both texts are centred on cx, not on x. With cx at 100 the caption's box runs
                // from 40 to 160; a readout 56 wide starts at 100 - 28 + 3 = 75 and is 50 wide,
                // which keeps 3 units clear of the frame on either side.
                fixed (what + " caption", box (cx - 60, y - 18, 120, 12));
                fixed (what + " readout", box (cx - readoutW[style] * 0.5f + 3, y + knobSize[style] + 6 + 3,
                                               readoutW[style] - 6, readoutH[style] - 4));
            }
            else if (kind == "Selector")
            {
                const auto items =
                    juce::StringArray::fromTokens (item->getStringAttribute ("items"), ";", "");
                // The items share the width equally, and each box takes the middle 70 percent of
                // its cell and the middle half of the height, clear of the borders. With a width
                // of 120 and 4 items a cell is 30 wide, so item 1 starts 34.5 from the selector's
                // left and is 21 wide.
                const auto cell = w / (float)items.size();
                for (int i = 0; i < items.size(); ++i)
                {
                    std::vector<int> values;
                    // Each item is read at every value of the selector, not just at its own, so it
                    // is seen both chosen and not chosen. Three items make nine looks.
                    for (int v = 0; v < items.size(); ++v)
                        values.push_back (v);
                    texts.push_back (
                        {what + " item " + items[i],
                         box (x + cell * (float)i + cell * 0.15f, y + h * 0.25f, cell * 0.7f, h * 0.5f),
                         param, values});
                }
                if (item->hasAttribute ("caption"))
                    fixed (what + " caption", box (x, y - 18, w, 14));
            }
            else if (kind == "Toggle")
            {
                // The text begins to the right of the switch, whose room is taken as 1.1 times the
                // height, and ends 6 short of the right edge. A toggle of 100 by 20 gives a box
                // from 22 to 94.
                texts.push_back (
                    {what, box (x + h * 1.1f, y + h * 0.25f, w - h * 1.1f - 6, h * 0.5f), param, {0, 1}});
            }
            else if (kind == "Routing")
            {
                // The name is looked at with each of the values 0 to 8. The parameter has to
                // accept all nine.
                std::vector<int> values;
                for (int v = 0; v < 9; ++v)
                    values.push_back (v);
                texts.push_back ({what + " name", box (x + 8, y + h - 24, w - 16, 17), param, values});
            }
            else if (kind == "Name")
            {
                fixed (what, box (x + 4, y + 4, w - 8, h - 8));
            }
            else if (kind == "Caption")
            {
                fixed (what + " \"" + item->getStringAttribute ("text") + "\"", box (x, y, w, h));
            }
            else if (kind == "Logo")
            {
                fixed (what, box (x, y, w, h));
            }
        }
    }
    return texts;
}

/** The ink of the texts in a box on a plain ground, word by word: the columns a text fills,
    apart from the next by more than gap pixels. */
std::vector<textpixels::Ink> wordsIn (const juce::Image& picture, juce::Rectangle<int> box, int gap)
{
    std::vector<textpixels::Ink> words;
    // The ground is determined once for the whole box. A box without ink gives an empty list,
    // which the caller takes as a text that was not found.
    const auto whole = textpixels::findInkOnGround (picture, box);
    if (whole.pixels == 0)
        return words;

    // One flag for each column, counted from the box's left edge. A column is inked if a single
    // pixel in it lies more than 24 from the ground. The alpha is set to full on each pixel so
    // that the colour alone is compared.
    std::vector<bool> inked ((size_t)box.getWidth(), false);
    for (int x = box.getX(); x < box.getRight(); ++x)
        for (int y = box.getY(); y < box.getBottom(); ++y)
            if (textpixels::distance (picture.getPixelAt (x, y).withAlpha ((juce::uint8)255),
                                      whole.background) > 24)
                inked[(size_t)(x - box.getX())] = true;

    for (int start = 0; start < box.getWidth();)
    {
        if (!inked[(size_t)start])
        {
            ++start;
            continue;
        }
        // The end is one past the last inked column, and a blank run of up to gap columns is
        // bridged. With a gap of 5, ink in columns 0 to 9 and 14 to 20 is one word ending at 21;
        // six blank columns between them would make two words. As start is inked, end moves on by
        // at least one and the outer loop cannot stall.
        auto end = start, blank = 0;
        for (auto x = start; x < box.getWidth() && blank <= gap; ++x)
        {
            blank = inked[(size_t)x] ? 0 : blank + 1;
            if (inked[(size_t)x])
                end = x + 1;
        }
        // The word against the box's ground, not against a ground of its own columns.
        auto ink = textpixels::findInkOnGround (
            picture, {box.getX() + start, box.getY(), end - start, box.getHeight()});
        // Of what was found in the narrow strip, the pixel count stays, while the ground and the
        // ratio are replaced.
        ink.background = whole.background;
        // Equal colours have a contrast of 1, the lowest there is, so the search for the strongest
        // pixel starts there. Softened edges of letters lie nearer the ground and do not pull the
        // result down.
        double farthest = 1.0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX() + start; x < box.getX() + end; ++x)
                farthest = std::max (
                    farthest, textpixels::contrast (picture.getPixelAt (x, y).withAlpha ((juce::uint8)255),
                                                    whole.background));
        ink.ratio = farthest;
        words.push_back (ink);
        start = end;
    }
    return words;
}

struct SkinPalette
{
    // Both are matched exactly against pixels of the picture, so they have to be the colours that
    // the skin was drawn with.
    juce::Colour accent, plate;
};

SkinPalette paletteOf (const juce::XmlElement& layout, const juce::String& theme)
{
    // The digits are read as alpha, red, green and blue, so the layout has to give the alpha as
    // ff. The search compares with opaque pixels, and a colour with another alpha would match
    // none.
    for (auto* t : layout.getChildWithTagNameIterator ("Theme"))
        if (t->getStringAttribute ("name") == theme)
            return {juce::Colour ((juce::uint32)t->getStringAttribute ("accent").getHexValue64()),
                    juce::Colour ((juce::uint32)t->getStringAttribute ("plate").getHexValue64())};
    // An unknown theme gives two transparent colours, which match no pixel.
    return {};
}

/** The bounds of the areas of exactly one colour inside area, each at least least pixels high
    and wide. */
std::vector<juce::Rectangle<int>> regionsOfColour (const juce::Image& picture, juce::Rectangle<int> area,
                                                   juce::Colour colour, int least)
{
    std::vector<juce::Rectangle<int>> regions;
    // The cut to the picture comes first, since the flags and the index below are sized and
    // counted by the final area.
    area = area.getIntersection (picture.getBounds());
    std::vector<bool> seen ((size_t)(area.getWidth() * area.getHeight()), false);
    // Counts row by row from the area's corner: in an area at 10, 20 that is 50 wide, the point
    // 12, 21 has the index 1 * 50 + 2 = 52.
    const auto index = [&area] (int x, int y)
    { return (size_t)((y - area.getY()) * area.getWidth() + x - area.getX()); };
    const auto matches = [&] (int x, int y)
    { return picture.getPixelAt (x, y).withAlpha ((juce::uint8)255) == colour; };

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (seen[index (x, y)] || !matches (x, y))
                continue;
            juce::Rectangle<int> bounds (x, y, 1, 1);
            // Spreads from the first pixel to its four neighbours of the same colour. The list of
            // open points takes the place of recursion, which could run out of stack on a large
            // plate.
            std::vector<juce::Point<int>> todo{{x, y}};
            seen[index (x, y)] = true;
            while (!todo.empty())
            {
                const auto p = todo.back();
                todo.pop_back();
                bounds = bounds.getUnion ({p.x, p.y, 1, 1});
                for (const auto& n : {juce::Point<int> (p.x + 1, p.y), juce::Point<int> (p.x - 1, p.y),
                                      juce::Point<int> (p.x, p.y + 1), juce::Point<int> (p.x, p.y - 1)})
                    if (area.contains (n) && !seen[index (n.x, n.y)] && matches (n.x, n.y))
                    {
                        // Marked when it is put on the list, not when it is taken off, so that no
                        // pixel is queued twice by two neighbours.
                        seen[index (n.x, n.y)] = true;
                        todo.push_back (n);
                    }
            }
            // Small spots of the same colour are dropped here. The bounds of a plate also enclose
            // the letters drawn on it, although their pixels do not match, and so the text can be
            // read inside the region.
            if (bounds.getWidth() >= least && bounds.getHeight() >= least)
                regions.push_back (bounds);
        }
    return regions;
}

std::vector<SkinKey> shippedSkins()
{
    std::vector<SkinKey> keys;
    // Gives six skins, the three sizes of the light theme first. The light theme's key is a single
    // dot.
    for (const juce::String theme : {".", "Dark"})
        for (const juce::String name : {"1180", "1475", "2360"})
            keys.emplace_back (theme, name);
    return keys;
}

/** Shows the skin: the one applied first, or another one kept with OK. */
bool show (Instance& instance, const SkinKey& key)
{
    auto& editor = instance.editor();
    // Whatever is still loading has to finish first, or the current skin compared below might be
    // about to change.
    if (!instance.settle())
        return false;
    if (editor.getCurrentSkin() != key)
    {
        editor.changeSkin (key);
        if (!instance.settle())
            return false;
        runMessageLoop();
        // The question about the new size is answered only if there is one. The message loop runs
        // before it, so that the question can appear, and again after it, so that the answer takes
        // effect.
        if (auto* keep = editor.getSizeChangedAlert())
            keep->exitWithResult (Kelvra::AlertWindow::okId);
        runMessageLoop();
    }
    // The root panel is part of the condition because the caller reads its width without another
    // check.
    return editor.getCurrentSkin() == key && editor.getRootPanel() != nullptr;
}

juce::String nameOf (const SkinKey& key)
{
    // Makes a name fit for a file, such as "light-1475" or "dark-1180".
    return (key.theme == "." ? juce::String ("light") : key.theme.toLowerCase()) + "-" + key.name;
}
} // namespace

TEST (TextContrast, EveryTextOfEveryShippedSkin)
{
    const auto layout = readLayout();
    ASSERT_NE (layout, nullptr) << "skins/Layout.xml";

    Instance instance;
    instance.open();
    auto& editor = instance.editor();

    for (const auto& key : shippedSkins())
    {
        SCOPED_TRACE (key.toString());
        ASSERT_TRUE (show (instance, key));
        // The scale comes from the panel as it is shown, not from the skin's name. A panel 1475
        // wide over a layout 1180 wide would give 1.25, and then a gap of 6 pixels between words.
        const auto scale =
            (float)editor.getRootPanel()->getWidth() / (float)layout->getDoubleAttribute ("width");
        const auto gap = juce::roundToInt (5.0f * scale);

        std::vector<Reading> readings;
        const auto texts = skinTexts (*layout, scale);
        // Boxes without text are kept apart from the readings, since allReach() can judge only
        // what was found.
        juce::StringArray empty;
        const auto read = [&] (const SkinText& text, const juce::Image& picture, const juce::String& state)
        {
            const auto words = wordsIn (picture, text.box, gap);
            if (std::none_of (words.begin(), words.end(), [] (const auto& w) { return w.pixels >= 4; }))
                empty.add (text.what + state + " at " + text.box.toString());
            // A stray pixel of an edge at the box's border is no word.
            for (const auto& word : words)
                if (word.pixels >= 4)
                    readings.push_back ({text.what + state + " at " + text.box.toString(), word.ratio});
        };

        // Inside the routing diagram: the shaper's name on the accent, each filter's number on
        // its box, found by their grounds' colours.
        auto* routing = instance.widget ("SignalRouting");
        ASSERT_NE (routing, nullptr);
        // The light theme is a dot in the skin's key but "Light" in the layout.
        const auto palette = paletteOf (*layout, key.theme == "." ? "Light" : key.theme);
        const auto readDiagram = [&] (const juce::Image& picture, int value)
        {
            // The regions are sought in the widget's frame alone, in the editor's coordinates,
            // which the picture shares. Each is then drawn in by 2 layout units so that its border
            // is not taken for ink.
            const auto frame = editor.getLocalArea (routing, routing->getLocalBounds());
            const auto inner = juce::roundToInt (2.0f * scale);
            for (const auto& ground : {palette.accent, palette.plate})
                for (const auto& region :
                     regionsOfColour (picture, frame, ground, juce::roundToInt (12.0f * scale)))
                {
                    const SkinText text{(ground == palette.accent ? "routing shaper" : "routing filter box"),
                                        region.reduced (inner),
                                        {},
                                        {}};
                    read (text, picture, " with " + juce::String (value));
                }
        };

        auto picture = dialogtest::snapshotOf (editor);
        saveSnapshot (picture, "contrast-" + nameOf (key));
        for (const auto& text : texts)
            if (text.parameter.isEmpty())
                read (text, picture, {});

        // The texts of the strips, in every frame.
        std::map<juce::String, std::vector<int>> states;
        // Texts that share a parameter fall together here, so each parameter is stepped through
        // once and one picture serves all its texts. The values of the last text win, so texts of
        // one parameter need the same list.
        for (const auto& text : texts)
            if (text.parameter.isNotEmpty())
                states[text.parameter] = text.values;
        for (const auto& [parameter, values] : states)
        {
            auto* p = instance.parameter (parameter.toRawUTF8());
            ASSERT_NE (p, nullptr) << parameter;
            // Put back after the last value, so that the next parameter is looked at with the
            // others as they were at the start.
            const auto before = p->getIntValue();
            for (const auto value : values)
            {
                p->setIntValue (value, true);
                // The change has to reach the display before the picture is taken.
                runMessageLoop();
                picture = dialogtest::snapshotOf (editor);
                for (const auto& text : texts)
                    if (text.parameter == parameter)
                        read (text, picture, " with " + juce::String (value));
                if (parameter == "Signal Routing")
                    readDiagram (picture, value);
            }
            p->setIntValue (before, true);
            runMessageLoop();
        }

        // The minimum is one reading per box. Boxes with several words or several values give
        // more.
        EXPECT_TRUE (allReach (readings, texts.size()));
        EXPECT_TRUE (empty.isEmpty()) << "no text found in:\n" << empty.joinIntoString ("\n");
    }
}

TEST (TextContrast, EveryTextShownOverTheSkinInBothThemes)
{
    Instance instance (
        [] (const juce::File& skins)
        {
            copyShippedSkins (skins);
            // The presets go beside the skins, so that the browser opened further down has rows to
            // show.
            const auto presets = skins.getParentDirectory().getChildFile ("Presets");
            ASSERT_TRUE (buildFolder().getChildFile ("Presets").copyDirectoryTo (presets));
        });
    auto& window = instance.open();
    auto& editor = instance.editor();

    for (const auto& key : {SkinKey (".", "1180"), SkinKey ("Dark", "1180")})
    {
        SCOPED_TRACE (key.toString());
        ASSERT_TRUE (show (instance, key));
        // A focused editor draws a caret, which could be in one picture and not in the other and
        // would then pass for ink. The focus is dropped again before the later walks for the same
        // reason.
        juce::Component::unfocusAllComponents();
        // A fresh audit for each theme, so the minimum at the end has to be met by each theme on
        // its own.
        TreeAudit audit (editor);
        const auto theme = nameOf (key);
        audit.hover = [&window] (juce::Component* c)
        {
            // The event goes to the window's peer in the window's coordinates, at the centre of
            // the component or, for none, near the window's corner. The message loop then lets the
            // row take notice before it is drawn.
            const auto at = c != nullptr ? window.getLocalPoint (c, c->getLocalBounds().getCentre()).toFloat()
                                         : juce::Point<float> (1.0f, 1.0f);
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation,
                                                juce::Time::currentTimeMillis());
            runMessageLoop();
        };

        // The size question.
        editor.changeSkin ({key.theme, "1475"});
        ASSERT_TRUE (instance.settle());
        runMessageLoop();
        ASSERT_NE (editor.getSizeChangedAlert(), nullptr);
        juce::Component::unfocusAllComponents();
        audit.walk (*editor.getSizeChangedAlert(), "size question");
        saveSnapshot (dialogtest::snapshotOf (editor), "contrast-question-" + theme);
        editor.getSizeChangedAlert()->exitWithResult (Kelvra::AlertWindow::cancelId);
        ASSERT_TRUE (instance.settle());
        runMessageLoop();
        ASSERT_EQ (editor.getCurrentSkin(), key);

        // A name that is taken: the red line under the field.
        struct NoCaller : Kelvra::AlertWindow::Caller
        {
            // The window wants someone to report to, but the test has no use for the answer. The
            // caller is declared before the window and so outlives it.
            void alertWindowClosed (Kelvra::AlertWindow*, int) override {}
        } caller;
        std::unique_ptr<Kelvra::InputTextWindow> naming (Kelvra::InputTextWindow::show (
            &caller, "Save preset", "Name of the preset:", "Lead", {"Lead", "Bass"}, "Item already exists.",
            false, nullptr, &editor));
        // "Bass" is in the list of taken names handed over above. The true sends the change
        // message, without which the window would not learn of the new text.
        naming->getTextEditor().setText ("Bass", true);
        runMessageLoop();
        ASSERT_TRUE (naming->getHintLine().isVisible());
        juce::Component::unfocusAllComponents();
        audit.walk (*naming, "text entry");
        saveSnapshot (dialogtest::snapshotOf (editor), "contrast-naming-" + theme);
        // The window is destroyed here, so that it does not cover what is measured next.
        naming.reset();
        runMessageLoop();

        // The MIDI-learn pop-up of a knob, and its learning row.
        auto* knob = instance.widget ("DynamicsKnob");
        ASSERT_NE (knob, nullptr);
        Mouse (window).press (*knob, juce::ModifierKeys::rightButtonModifier);
        runMessageLoop();
        auto* info = editor.getParameterInfo();
        ASSERT_NE (info, nullptr);
        // The toggle is set without a message and the click handler is then called by hand, so it
        // runs once with the new state. If the pop-up is already expanded, this is skipped, as the
        // call would be for a state that has not changed.
        if (!info->getToggleState())
        {
            info->getExpandToggle().setToggleState (true, juce::dontSendNotification);
            info->buttonClicked (&info->getExpandToggle());
            runMessageLoop();
        }
        audit.walk (*info, "parameter pop-up");
        saveSnapshot (dialogtest::snapshotOf (editor), "contrast-popup-" + theme);
        // Clear asks for OK or Cancel; Cancel gives the controller back.
        info->buttonClicked (&info->getClearButton());
        audit.walk (*info, "parameter pop-up confirming");
        info->buttonClicked (&info->getCancelButton());
        editor.frontComponentClosed (info, nullptr);
        runMessageLoop();

        // The value tooltip while a knob turns.
        Mouse (window).press (*knob, juce::ModifierKeys::leftButtonModifier, 1,
                              [&]
                              {
                                  // The walk takes place while the button is held down, as the
                                  // tooltip belongs to the drag. After press() returns it would be
                                  // too late.
                                  instance.parameter ("Dynamics")->setValue (0.25f, true);
                                  runMessageLoop();
                                  if (auto* tip = editor.getValueTooltip())
                                      audit.walk (*tip, "value tooltip");
                              });
        runMessageLoop();

        // The About window.
        editor.showAboutWindow();
        runMessageLoop();
        ASSERT_NE (editor.getAboutWindow(), nullptr);
        audit.walk (*editor.getAboutWindow(), "About");
        // Hidden again before the browser is opened, so that it does not lie over it.
        editor.getAboutWindow()->setVisible (false);
        runMessageLoop();

        // The preset browser, a row selected and the tags of a filter.
        editor.presetActionRequested (editor.getPresetNameDisplay(), PresetAction::browse);
        runMessageLoop();
        auto* browser = editor.getContentBrowser (0);
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->isShowing());
        juce::Component::unfocusAllComponents();
        saveSnapshot (dialogtest::snapshotOf (editor), "contrast-browser-" + theme);
        audit.walk (*browser, "browser");
        browser->close (false);
        runMessageLoop();

        // The settings menu's items, plain and under the pointer, as the look-and-feel draws them.
        auto& lf = editor.getLookAndFeel();
        for (const auto highlighted : {false, true})
        {
            // A menu is not a child of the editor, so the walk cannot reach its items. The same
            // item is drawn twice instead, once with its text and once with an empty one, and the
            // difference is the lettering.
            juce::Image with (juce::Image::RGB, 200, 24, true), without (juce::Image::RGB, 200, 24, true);
            for (auto* image : {&with, &without})
            {
                juce::Graphics g (*image);
                lf.drawPopupMenuBackground (g, 200, 24);
                // The flags say that the item is no separator, is active, is highlighted or not,
                // has no tick and opens no submenu.
                lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, true, highlighted, false, false,
                                      image == &with ? "Default State" : "", {}, nullptr, nullptr);
            }
            const auto ink = textpixels::findInk (with, without, with.getBounds());
            audit.readings.push_back (
                {"menu item" + juce::String (highlighted ? " under the pointer" : ""), ink.ratio});
        }

        // The minimum counts everything read in this theme, the two menu items included, so a part
        // that silently shows no text can bring the total below it.
        EXPECT_TRUE (allReach (audit.readings, 40));
    }
}
