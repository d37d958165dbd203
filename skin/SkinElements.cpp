/*
 * Turns the attribute texts of skin documents into numbers, flags, colours, ranges, borders and
 * bounds, and holds the element names, the GUI version and the placeholder icons. The node readers
 * fetch a property's text and hand it to a parser; those that take a default use it only when the
 * property is missing. The parsers report no errors: malformed text yields a fallback, usually 0,
 * and most of them rest on parseLeadingInteger. Apart from constants nothing is kept between
 * calls.
 */
#include "skin/SkinElements.h"

#include <limits>

namespace SkinElements
{
namespace Ids
{
// An attribute name, unlike the element types below it. Identifiers compare with letter case, so a
// document must spell them exactly like this.
const juce::Identifier guiVersion{"gui_ver"};
const juce::Identifier checkBox{"CheckBox"};
const juce::Identifier colourEditor{"ColourEditor"};
const juce::Identifier comboBox{"ComboBox"};
const juce::Identifier label{"Label"};
const juce::Identifier listBox{"ListBox"};
const juce::Identifier textButton{"TextButton"};
const juce::Identifier textEditor{"TextEditor"};
const juce::Identifier table{"Table"};
const juce::Identifier treeView{"TreeView"};
const juce::Identifier enumDisplay{"EnumDisplay"};
const juce::Identifier imgAnim{"ImgAnim"};
const juce::Identifier imgButton{"ImgButton"};
const juce::Identifier imgKnob{"ImgKnob"};
const juce::Identifier imgMixer{"ImgMixer"};
const juce::Identifier imgPictureDisplay{"ImgPictureDisplay"};
const juce::Identifier imgSlider{"ImgSlider"};
const juce::Identifier imgSwitch{"ImgSwitch"};
const juce::Identifier include{"Include"};
const juce::Identifier numericDisplay{"NumericDisplay"};
const juce::Identifier panel{"Panel"};
const juce::Identifier presetNameDisplay{"PresetNameDisplay"};
const juce::Identifier roomVisualizer{"RoomVisualizer"};
const juce::Identifier textDisplay{"TextDisplay"};
} // namespace Ids

namespace
{
// Skins must match this exactly, but in another notation: parseVersion packs it to 0x010021, while
// Skin reads a document's "gui_ver" as hexadecimal digits. "10021" therefore matches, whereas
// "1.0.33" in a document would read as 0x1033 and be rejected as older. Changing this text rejects
// every skin that carries the former number.
const char* const guiVersionText = "1.0.33";

// Splits at every ";", keeping empty pieces between separators; an empty text
// has no pieces.
juce::StringArray splitPieces (const juce::String& text)
{
    juce::StringArray pieces;

    if (text.isEmpty())
        return pieces;

    int start = 0;
    for (;;)
    {
        const auto end = text.indexOfChar (start, ';');
        if (end < 0)
        {
            // What follows the last separator is a piece even when empty: "10;" gives "10" and "".
            pieces.add (text.substring (start));
            return pieces;
        }
        pieces.add (text.substring (start, end));
        start = end + 1;
    }
}

struct JustificationName
{
    const char* name;
    int flags;
};

// Looked up by exact name, letter case included. Combinations need an entry of their own, because
// the lookup does not split or join names.
const JustificationName justificationNames[] = {
    {"left", juce::Justification::left},
    {"right", juce::Justification::right},
    {"horizontallyCentred", juce::Justification::horizontallyCentred},
    {"top", juce::Justification::top},
    {"bottom", juce::Justification::bottom},
    {"verticallyCentred", juce::Justification::verticallyCentred},
    {"horizontallyJustified", juce::Justification::horizontallyJustified},
    {"centred", juce::Justification::centred},
    {"centredLeft", juce::Justification::centredLeft},
    {"centredRight", juce::Justification::centredRight},
    {"centredTop", juce::Justification::centredTop},
    {"centredBottom", juce::Justification::centredBottom},
    {"topLeft", juce::Justification::topLeft},
    {"topRight", juce::Justification::topRight},
    {"bottomLeft", juce::Justification::bottomLeft},
    {"bottomRight", juce::Justification::bottomRight},
};

//==============================================================================
// Placeholder drawings: one per widget kind, black on transparent.
struct IconText
{
    juce::uint32 id;
    const char* svg;
};

// An id without an entry here gets no icon. Each raw string ends at the first closing bracket
// followed by a double quote, so a drawing must not contain that pair, as an attribute like
// transform="rotate(45)" would.
const IconText iconTexts[] = {
    {IconIds::imgKnob,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><circle cx="30" cy="30" r="21" fill="none" stroke="#000" stroke-width="4"/><path d="M30 30 L30 12" stroke="#000" stroke-width="4" stroke-linecap="round"/></svg>)"},
    {IconIds::imgButton,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><rect x="8" y="16" width="44" height="28" rx="6" fill="none" stroke="#000" stroke-width="4"/><circle cx="30" cy="30" r="6" fill="#000"/></svg>)"},
    {IconIds::imgSlider,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><path d="M30 6 L30 54" stroke="#000" stroke-width="4" stroke-linecap="round"/><rect x="18" y="24" width="24" height="12" rx="3" fill="#000"/></svg>)"},
    {IconIds::imgSwitch,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><rect x="8" y="20" width="44" height="20" rx="10" fill="none" stroke="#000" stroke-width="4"/><circle cx="40" cy="30" r="6" fill="#000"/></svg>)"},
    {IconIds::imgAnim,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><rect x="14" y="6" width="32" height="12" fill="none" stroke="#000" stroke-width="3"/><rect x="14" y="24" width="32" height="12" fill="#000"/><rect x="14" y="42" width="32" height="12" fill="none" stroke="#000" stroke-width="3"/></svg>)"},
    {IconIds::enumDisplay,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><rect x="6" y="18" width="48" height="24" rx="3" fill="none" stroke="#000" stroke-width="4"/><path d="M36 27 L42 34 L48 27 Z" fill="#000"/></svg>)"},
    {IconIds::imgMixer,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><path d="M15 8 L15 52 M30 8 L30 52 M45 8 L45 52" stroke="#000" stroke-width="3"/><rect x="9" y="30" width="12" height="8" fill="#000"/><rect x="24" y="16" width="12" height="8" fill="#000"/><rect x="39" y="40" width="12" height="8" fill="#000"/></svg>)"},
    {IconIds::include,
     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 60"><rect x="6" y="6" width="48" height="48" fill="none" stroke="#000" stroke-width="3" stroke-dasharray="6 4"/><path d="M30 18 L30 42 M18 30 L42 30" stroke="#000" stroke-width="4"/></svg>)"},
};
} // namespace

//==============================================================================
const juce::StringArray& getWidgetTypeTable()
{
    // The first two entries are the version attribute and its value, so the widget types start at
    // index 2. The table is built on the first call from the Ids constants, which must be
    // constructed by then; do not call this while another file's statics are being initialised.
    static const juce::StringArray table{
        Ids::guiVersion.toString(),        guiVersionText,
        Ids::checkBox.toString(),          Ids::colourEditor.toString(),
        Ids::comboBox.toString(),          Ids::label.toString(),
        Ids::listBox.toString(),           Ids::textButton.toString(),
        Ids::textEditor.toString(),        Ids::table.toString(),
        Ids::treeView.toString(),          Ids::enumDisplay.toString(),
        Ids::imgAnim.toString(),           Ids::imgButton.toString(),
        Ids::imgKnob.toString(),           Ids::imgMixer.toString(),
        Ids::imgPictureDisplay.toString(), Ids::imgSlider.toString(),
        Ids::imgSwitch.toString(),         Ids::include.toString(),
        Ids::numericDisplay.toString(),    Ids::panel.toString(),
        Ids::presetNameDisplay.toString(), Ids::roomVisualizer.toString(),
        Ids::textDisplay.toString(),
    };
    return table;
}

const char* getGuiVersionText() noexcept
{
    return guiVersionText;
}

int parseVersion (const juce::String& text)
{
    const auto a = text.upToFirstOccurrenceOf (".", false, false);
    const auto rest = text.fromFirstOccurrenceOf (".", false, false);
    const auto b = rest.upToFirstOccurrenceOf (".", false, false);
    const auto c = rest.fromFirstOccurrenceOf (".", false, false);

    // The mask keeps each part within its own byte, so a large one cannot spill into its
    // neighbour: 256 becomes 0.
    const auto part = [] (const juce::String& t) { return parseLeadingInteger (t) & 0xff; };
    return (part (a) << 16) | (part (b) << 8) | part (c);
}

int getGuiVersion()
{
    return parseVersion (guiVersionText);
}

int parseJustification (const juce::String& name)
{
    for (const auto& entry : justificationNames)
        if (name == entry.name)
            return entry.flags;

    // Reached by an empty name as well as an unknown one.
    return juce::Justification::topLeft;
}

juce::BorderSize<int> parseBorder (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    // A single number sets all four sides; with a separator each side needs its own.
    if (!text.containsChar (';'))
        return juce::BorderSize<int> (parseLeadingInteger (text));

    const auto pieces = splitPieces (text);
    const auto piece = [&pieces] (int i) { return i < pieces.size() ? parseLeadingInteger (pieces[i]) : 0; };
    // The order is top, left, bottom, right. Missing pieces count as 0 and pieces after the fourth
    // are ignored: "4;8" gives top 4, left 8, bottom 0, right 0.
    return {piece (0), piece (1), piece (2), piece (3)};
}

juce::Range<int> parseRange (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    if (!text.containsChar (';'))
    {
        // A single number makes a range of zero length at that value, not one that starts at 0.
        const auto n = parseLeadingInteger (text);
        return {n, n};
    }

    const auto pieces = splitPieces (text);
    const auto a = parseLeadingInteger (pieces[0]);
    const auto b = pieces.size() > 1 ? parseLeadingInteger (pieces[1]) : 0;
    // Ordered here because juce::Range does not swap its ends: "10;2" gives 2 to 10, where passing
    // the ends as written would collapse to an empty range at 10. "7;" has an empty second piece
    // and gives 0 to 7.
    return {juce::jmin (a, b), juce::jmax (a, b)};
}

int setTextLines (juce::Label& label, const juce::String& text)
{
    // Each ";" becomes a line break, and empty pieces count as lines: "A;;B" returns 3. An empty
    // text clears the label and returns 0.
    const auto pieces = splitPieces (text);
    label.setText (pieces.joinIntoString ("\n"), juce::dontSendNotification);
    return pieces.size();
}

int setTextLinesAndMeasure (juce::Label& label, const juce::String& text, const juce::Font& font,
                            float& widest)
{
    const auto pieces = splitPieces (text);
    label.setText (pieces.joinIntoString ("\n"), juce::dontSendNotification);

    // Reset first, so the caller's old value plays no part and an empty text measures 0. Widths
    // are taken with the font passed in, which is not set on the label here.
    widest = 0.0f;
    for (const auto& piece : pieces)
        widest = juce::jmax (widest, font.getStringWidthFloat (piece));

    return pieces.size();
}

std::unique_ptr<juce::Drawable> createIcon (juce::uint32 id)
{
    for (const auto& icon : iconTexts)
        if (icon.id == id)
        {
            // Our own constant texts, not outside bytes.
            const auto svg = juce::parseXMLIfTagMatches (icon.svg, "svg");
            // Each call parses the text again and makes a new drawable, owned by the caller.
            return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
        }

    return nullptr;
}

//==============================================================================
int parseLeadingInteger (const juce::String& text) noexcept
{
    // Skips leading whitespace, takes one optional sign, then digits up to the first other
    // character: " -12px" gives -12, while "px" and "--5" give 0.
    auto p = text.getCharPointer();

    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated as a magnitude one past int's maximum, so the minimum fits.
    constexpr juce::int64 limit = (juce::int64)std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    // Clamping at every step keeps value at 2147483648 or less, so the next multiplication by ten
    // stays far inside 64 bits however many digits follow.
    for (; !p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    // Negated while still 64 bits wide, because the clamped magnitude 2147483648 fits an int only
    // as a negative number.
    if (negative)
        return (int)-value;

    // Positive numbers lose the extra one here: "99999999999" ends as 2147483647.
    return (int)juce::jmin (value, (juce::int64)std::numeric_limits<int>::max());
}

juce::uint32 parseHexadecimal (const juce::String& text) noexcept
{
    juce::uint32 value = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        // Other characters are skipped and do not end the number: "#FF8000" gives 0xFF8000 and
        // "0x10" gives 0x10. Beyond eight digits the earliest are shifted out, leaving the last
        // eight.
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) | (juce::uint32)digit;
    }

    return value;
}

bool parseFlag (const juce::String& text)
{
    // Any leading number other than 0 counts as true, so "-1" and "2x" do; "0", "on" and an empty
    // text end as false.
    if (parseLeadingInteger (text) != 0)
        return true;

    const auto word = text.trim();
    return word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
}

juce::String getText (const juce::ValueTree& node, const juce::Identifier& name)
{
    // A missing property reads as an empty text, the same as one that is present but empty;
    // callers that must tell them apart ask hasProperty first.
    return node.getProperty (name).toString();
}

int getInt (const juce::ValueTree& node, const juce::Identifier& name, int defaultValue)
{
    // A property that is present but empty or not a number gives 0, not the default.
    return node.hasProperty (name) ? parseLeadingInteger (getText (node, name)) : defaultValue;
}

bool getFlag (const juce::ValueTree& node, const juce::Identifier& name, bool defaultValue)
{
    // Here too a present but empty property overrides the default: it reads as false even when
    // defaultValue is true.
    return node.hasProperty (name) ? parseFlag (getText (node, name)) : defaultValue;
}

juce::Colour getColour (const juce::ValueTree& node, const juce::Identifier& name, juce::Colour defaultValue)
{
    // The digits are read as alpha, red, green, blue. Six digits leave alpha at 0, which is fully
    // transparent: opaque orange is "ffff8000", not "ff8000".
    return node.hasProperty (name) ? juce::Colour (parseHexadecimal (getText (node, name))) : defaultValue;
}

int getCoordinate (const juce::ValueTree& node, const juce::Identifier& name)
{
    return juce::jlimit (-maxCoordinate, maxCoordinate, getInt (node, name));
}

int getExtent (const juce::ValueTree& node, const juce::Identifier& name)
{
    // Unlike a coordinate, an extent cannot be negative: "-20" becomes 0.
    return juce::jlimit (0, maxExtent, getInt (node, name));
}

juce::Rectangle<int> getBounds (const juce::ValueTree& node)
{
    return {getCoordinate (node, "x"), getCoordinate (node, "y"), getExtent (node, "w"),
            getExtent (node, "h")};
}
} // namespace SkinElements
