#include "editor/SkinWidgets.h"

#include "editor/skin/Skin.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgButton.h"

namespace SkinWidgets
{
juce::Component* findAnimation (Skin& skin, const juce::String& name)
{
    auto* widget = skin.findRegistered (name);
    return framesOf (widget) != nullptr ? widget : nullptr;
}

ImageStripComponent* framesOf (juce::Component* animation)
{
    return dynamic_cast<ImageStripComponent*> (animation);
}

bool resetsOnDoubleClick (juce::Component& control)
{
    return dynamic_cast<TextDisplay*> (&control) == nullptr && dynamic_cast<ImgButton*> (&control) == nullptr;
}
} // namespace SkinWidgets
