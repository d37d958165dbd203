/*
 * Keeps the concrete widget classes out of the header: callers pass and receive base types, and
 * the kind is tested here by the widget's class.
 */
#include "editor/SkinWidgets.h"

#include "skin/Skin.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgAnim.h"
#include "widgets/image/ImgButton.h"
#include "widgets/image/ImgSwitch.h"

namespace SkinWidgets
{
juce::Component* findAnimation (Skin& skin, const juce::String& name)
{
    return skin.findComponent<ImgAnim> (name);
}

ImageStripComponent* framesOf (juce::Component* animation)
{
    // The cast of a null pointer is null, so a result of findAnimation can be passed in unchecked.
    return dynamic_cast<ImgAnim*> (animation);
}

bool resetsOnDoubleClick (juce::Component& control)
{
    return dynamic_cast<ImgSwitch*> (&control) == nullptr &&
           dynamic_cast<TextDisplay*> (&control) == nullptr && dynamic_cast<ImgButton*> (&control) == nullptr;
}
} // namespace SkinWidgets
