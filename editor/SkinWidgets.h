#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ImageStripComponent;
class Skin;

/** The skin's widgets as the editor treats them by kind. */
namespace SkinWidgets
{
/** The image animation registered under the name (what the settings button, the meters and the
    clip indicators are), or null when the skin has none of that name and kind. */
juce::Component* findAnimation (Skin& skin, const juce::String& name);

/** The frames of an animation found above (null for anything else). */
ImageStripComponent* framesOf (juce::Component* animation);

/** False for the controls a double-click never resets: image switches, text displays (the preset
    name display among them) and image buttons. */
bool resetsOnDoubleClick (juce::Component& control);
} // namespace SkinWidgets
