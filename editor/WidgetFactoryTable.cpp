/*
 * Lists the widget type names of a skin together with the way each widget is constructed.
 * Skin::createComponent gets a row from findRow and switches on its construction kind. A
 * fromElement builder receives the element and the skin, so it can read its own properties and
 * build children. A fromName builder receives only the name, and the skin loads the remaining
 * settings afterwards. Standard rows carry no builder, because createStandardComponent picks the
 * reader for them.
 */
#include "editor/WidgetFactory.h"

#include "widgets/containers/Include.h"
#include "widgets/containers/Panel.h"
#include "widgets/controls/GFXMultiStateButton.h"
#include "widgets/controls/GFXRocker.h"
#include "widgets/displays/EnumDisplay.h"
#include "widgets/displays/GFXDisplay.h"
#include "widgets/displays/GFXMidiChannelDisplay.h"
#include "widgets/displays/NoteDisplay.h"
#include "widgets/displays/NumericDisplay.h"
#include "widgets/displays/PatternNumberDisplay.h"
#include "widgets/displays/PresetNameDisplay.h"
#include "widgets/displays/TextDisplay.h"
#include "widgets/image/ImgAnim.h"
#include "widgets/image/ImgButton.h"
#include "widgets/image/ImgKnob.h"
#include "widgets/image/ImgMixer.h"
#include "widgets/image/ImgPictureDisplay.h"
#include "widgets/image/ImgSlider.h"
#include "widgets/image/ImgSwitch.h"
#include "widgets/image/SpringKnobs.h"
#include "widgets/views/ModulationMatrix.h"
#include "widgets/views/RoomVisualizer.h"

// To fill a row: include the widget's header above and give the row its
// builder, WidgetFactory::element<Widget> for (element, skin) constructors or
// WidgetFactory::named<Widget> for (name) constructors.
namespace WidgetFactory
{
// The table is built on the first call and kept until exit, so the reference stays valid and no
// other static object has to be constructed before it.
const std::vector<Row>& getRows()
{
    using C = Construction;

    // The order of values in a row matters: fromName rows pass nullptr for the element builder so
    // that their own builder lands in the member the skin calls for that kind. The name is
    // independent of the class, as "Rocker" builds a GFXRocker. A row whose builder is left out
    // still compiles, but its element then builds nothing.
    static const std::vector<Row> rows{
        {"Panel", C::fromElement, element<Panel>},
        {"EnumDisplay", C::fromElement, element<EnumDisplay>},
        {"ImgAnim", C::fromElement, element<ImgAnim>},
        {"ImgButton", C::fromElement, element<ImgButton>},
        {"ImgKnob", C::fromElement, element<ImgKnob>},
        {"ImgMixer", C::fromElement, element<ImgMixer>},
        {"ImgPictureDisplay", C::fromElement, element<ImgPictureDisplay>},
        {"ImgSwitch", C::fromElement, element<ImgSwitch>},
        {"ImgSlider", C::fromElement, element<ImgSlider>},
        {"NumericDisplay", C::fromElement, element<NumericDisplay>},
        {"PresetNameDisplay", C::fromElement, element<PresetNameDisplay>},
        {"TextDisplay", C::fromElement, element<TextDisplay>},
        {"Include", C::fromElement, element<Include>},
        {"RoomVisualizer", C::fromElement, element<RoomVisualizer>},
        {"MultiStateButton", C::fromName, nullptr, named<GFXMultiStateButton>},
        {"Display", C::fromName, nullptr, named<GFXDisplay>},
        {"DisplayFloat", C::fromName, nullptr, named<GFXDisplayFloat>},
        {"Rocker", C::fromName, nullptr, named<GFXRocker>},
        {"NoteDisplay", C::fromName, nullptr, named<NoteDisplay>},
        {"PatternNumberDisplay", C::fromName, nullptr, named<PatternNumberDisplay>},
        {"PitchBender", C::fromName, nullptr, named<PitchBender>},
        {"ModWheel", C::fromName, nullptr, named<ModWheel>},
        {"ModulationMatrix", C::fromName, nullptr, named<ModulationMatrixComponent>},
        {"MidiChannelDisplay", C::fromName, nullptr, named<GFXMidiChannelDisplay>},
        {"CheckBox", C::standard},
        {"ColourEditor", C::standard},
        {"ComboBox", C::standard},
        {"Label", C::standard},
        {"ListBox", C::standard},
        {"TextButton", C::standard},
        {"TextEditor", C::standard},
        {"Table", C::standard},
        {"TreeView", C::standard},
    };
    return rows;
}
} // namespace WidgetFactory
