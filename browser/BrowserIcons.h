#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** The browser's icons: embedded monochrome SVG drawn in black, so that a widget shows a copy
    recoloured from black to a theme colour. Message thread.
*/
namespace BrowserIcons
{
enum Id
{
    caretDown,    // disclosure arrow of an expanded block
    caretRight,   // disclosure arrow of a collapsed block
    xMark,        // clear a search, cancel an edit
    switchOn,     // on/off switch, on (knob at the right)
    switchOff,    // on/off switch, off (knob at the left)
    changed,      // a tag chip whose state was changed (an asterisk)
    locked,       // a tag chip that cannot change (a circle with a slash)
    factoryGroup, // a tag group that comes with the factory content
    userGroup,    // a tag group the user made
    trashCan,     // delete the selected items
    pencil,       // start editing a block
    checkMark,    // confirm an edit
    pin,          // pinned items only
    heart         // favourite items only
};

enum
{
    numIcons = heart + 1
};

/** The icons parsed once: while one is held (the browser and each filter pane hold one), create
    copies these drawings instead of parsing the embedded text again for every tag box and chip.
    Shared through juce::SharedResourcePointer; message thread. */
class Cache
{
public:
    Cache();
    ~Cache();

    /** The parsed drawing of the icon (parsed at the first request); null when it does not
        parse. */
    const juce::Drawable* get (Id id);

private:
    std::unique_ptr<juce::Drawable> parsed[numIcons];
    bool tried[numIcons] = {};

    JUCE_DECLARE_NON_COPYABLE (Cache)
};

/** A new drawing of the icon in black; null only when the embedded text does not parse. */
std::unique_ptr<juce::Drawable> create (Id id);

/** A new drawing of the icon with its black replaced by colour. */
std::unique_ptr<juce::Drawable> create (Id id, juce::Colour colour);

/** Replaces the colour a drawing carries by another one, and remembers the new one, so a later
    theme change can find it again. Nothing for a null drawing or an unchanged colour. */
void recolour (juce::Drawable* drawable, juce::Colour& carried, juce::Colour wanted);
} // namespace BrowserIcons
