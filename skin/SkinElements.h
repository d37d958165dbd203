#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The vocabulary of the skin's GUI documents: widget-type names, the GUI
    version, justification names, the readers of the small ";"-separated list
    formats and the placeholder icons.

    Skin documents come from outside, so every number read here is bounded
    before it can size, place or allocate anything. Stateless; runs wherever the
    widget factory runs.
*/
namespace SkinElements
{
// Element and attribute names, compared exactly (letter case included).
namespace Ids
{
extern const juce::Identifier guiVersion;   // "gui_ver"
extern const juce::Identifier checkBox;     // "CheckBox"
extern const juce::Identifier colourEditor; // "ColourEditor"
extern const juce::Identifier comboBox;     // "ComboBox"
extern const juce::Identifier label;        // "Label"
extern const juce::Identifier listBox;      // "ListBox"
extern const juce::Identifier textButton;   // "TextButton"
extern const juce::Identifier textEditor;   // "TextEditor"
extern const juce::Identifier table;        // "Table"
extern const juce::Identifier treeView;     // "TreeView"
extern const juce::Identifier enumDisplay;
extern const juce::Identifier imgAnim;
extern const juce::Identifier imgButton;
extern const juce::Identifier imgKnob;
extern const juce::Identifier imgMixer;
extern const juce::Identifier imgPictureDisplay;
extern const juce::Identifier imgSlider;
extern const juce::Identifier imgSwitch;
extern const juce::Identifier include;
extern const juce::Identifier numericDisplay;
extern const juce::Identifier panel;
extern const juce::Identifier presetNameDisplay;
extern const juce::Identifier roomVisualizer;
extern const juce::Identifier textDisplay;
} // namespace Ids

/** The table of widget types in its fixed order: "gui_ver", "1.0.33", then the
    nine standard widgets and the fourteen own widgets. */
const juce::StringArray& getWidgetTypeTable();

/** The code's GUI version text, "1.0.33". */
const char* getGuiVersionText() noexcept;

/** Three "."-separated decimal numbers packed as (a << 16) | (b << 8) | c,
    each cut to 8 bits. */
int parseVersion (const juce::String& text);

/** The code's own packed GUI version, 65569 (hexadecimal 10021). */
int getGuiVersion();

/** Justification flags of a name (exact comparison); 9 (topLeft) for an empty
    or unknown name. */
int parseJustification (const juce::String& name);

/** "n" for all sides, or "top;left;bottom;right" with missing pieces 0. */
juce::BorderSize<int> parseBorder (const juce::String& text);

/** "n" for (n, n), or "a;b" ordered. */
juce::Range<int> parseRange (const juce::String& text);

/** Puts the ";"-separated pieces on separate lines of the label (no change
    notification) and returns how many there are. */
int setTextLines (juce::Label& label, const juce::String& text);

/** As setTextLines, and widest becomes the width of the widest piece in font. */
int setTextLinesAndMeasure (juce::Label& label, const juce::String& text, const juce::Font& font,
                            float& widest);

/** A new placeholder drawing for a widget kind, or null for an unknown id. */
std::unique_ptr<juce::Drawable> createIcon (juce::uint32 id);

/** Placeholder icon ids of the widget kinds. */
namespace IconIds
{
constexpr juce::uint32 imgSwitch = 0x7684D3E6;
constexpr juce::uint32 imgAnim = 0x517D70BD;
constexpr juce::uint32 enumDisplay = 0x95112947;
constexpr juce::uint32 imgMixer = 0xE79A47E0;
constexpr juce::uint32 imgKnob = 0x0F43BBAC;
constexpr juce::uint32 imgButton = 0x661B9A82;
constexpr juce::uint32 imgSlider = 0x03407238;
constexpr juce::uint32 include = 0xD95799B8;
} // namespace IconIds

//==============================================================================
// Attribute reading shared by every widget.

/** Bounds of positions and sizes read from skins: far beyond any screen, small
    enough that no product of two overflows or allocates absurdly. */
constexpr int maxCoordinate = 32768;
constexpr int maxExtent = 16384;

/** The text's leading integer (white space, optional sign, digits); 0 when
    there is none. Saturates at the int range instead of overflowing. */
int parseLeadingInteger (const juce::String& text) noexcept;

/** Hexadecimal digits of the text, others skipped, most significant first; only
    the last eight count. */
juce::uint32 parseHexadecimal (const juce::String& text) noexcept;

/** True for a non-zero leading integer or for "true" / "yes" (any case). */
bool parseFlag (const juce::String& text);

int getInt (const juce::ValueTree& node, const juce::Identifier& name, int defaultValue = 0);
bool getFlag (const juce::ValueTree& node, const juce::Identifier& name, bool defaultValue = false);
juce::String getText (const juce::ValueTree& node, const juce::Identifier& name);
juce::Colour getColour (const juce::ValueTree& node, const juce::Identifier& name, juce::Colour defaultValue);

/** A position attribute, bounded to +/- maxCoordinate. */
int getCoordinate (const juce::ValueTree& node, const juce::Identifier& name);

/** A size attribute, bounded to 0 .. maxExtent (negative sizes read as 0). */
int getExtent (const juce::ValueTree& node, const juce::Identifier& name);

/** Position from "x"/"y" and size from "w"/"h", bounded. */
juce::Rectangle<int> getBounds (const juce::ValueTree& node);
} // namespace SkinElements
