// The editor's side of the bundle's LV2 plug-in: JUCE's LV2 UI, which embeds the editor,
// given JUCE's own instance in place of ours, and the one place where the host learns the
// parameters' own changes: LV2 lets only a UI write a control input. On each idle call the
// changes since the last one go to the host as port writes, with touch messages around a
// gesture, so that the host's controls follow the knobs and its automation records them.

#include <cstring>
#include <memory>
#include <vector>

#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include "lv2/Lv2Instance.h"
#include "lv2/Lv2MessageLoop.h"

extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace
{
const LV2UI_Descriptor& juceUi()
{
    return *juce_lv2ui_descriptor (0);
}

template <typename Data> const Data* juceExtension (const char* uri)
{
    return static_cast<const Data*> (juceUi().extension_data (uri));
}

template <typename Data> Data findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data> ((*feature)->data);

    return nullptr;
}

struct Lv2Ui
{
    LV2UI_Handle juceHandle = nullptr;
    Lv2Instance* instance = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;

    void tellHost()
    {
        for (int control = 0; control < instance->getNumControls(); ++control)
        {
            const auto changes = instance->takeChanges (control);

            if (changes == 0)
                continue;

            const auto port = instance->getControlPortIndex (control);

            if ((changes & Lv2Instance::gestureBegan) != 0 && touch != nullptr)
                touch->touch (touch->handle, port, true);

            if ((changes & Lv2Instance::valueChanged) != 0 && write != nullptr)
            {
                // A value the host set while no block ran is newer than the parameter's.
                instance->takeHostChoice (control);
                const float value = instance->getPortValue (control);
                instance->noteValueWritten (control, value);
                write (controller, port, sizeof (float), 0, &value);
            }

            if ((changes & Lv2Instance::gestureEnded) != 0 && touch != nullptr)
                touch->touch (touch->handle, port, false);
        }
    }
};

Lv2Ui* self (LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*> (handle);
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                          LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                          const LV2_Feature* const* features)
{
    auto* instance = findFeature<Lv2Instance*> (features, LV2_INSTANCE_ACCESS_URI);

    if (instance == nullptr)
        return nullptr;

    // JUCE's UI reaches JUCE's instance through the same feature.
    const LV2_Feature juceInstance{LV2_INSTANCE_ACCESS_URI, instance->getJuceInstance()};
    std::vector<const LV2_Feature*> juceFeatures;

    for (auto* feature = features; *feature != nullptr; ++feature)
        juceFeatures.push_back (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 ? &juceInstance
                                                                                            : *feature);
    juceFeatures.push_back (nullptr);

    auto ui = std::make_unique<Lv2Ui>();
    ui->instance = instance;
    ui->write = write;
    ui->controller = controller;
    ui->touch = findFeature<const LV2UI_Touch*> (features, LV2_UI__touch);
    Lv2MessageLoop::editorOpening();
    ui->juceHandle = juceUi().instantiate (&juceUi(), pluginUri, bundlePath, write, controller, widget,
                                           juceFeatures.data());

    if (ui->juceHandle == nullptr)
    {
        Lv2MessageLoop::editorClosed();
        return nullptr;
    }

    // The host's controls may stand elsewhere (a state it set, defaults of the user's own).
    instance->markAllChanged();
    return ui.release();
}

void cleanup (LV2UI_Handle handle)
{
    auto* ui = self (handle);
    juceUi().cleanup (ui->juceHandle);
    delete ui;
    Lv2MessageLoop::editorClosed();
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (auto* fn = juceUi().port_event)
        fn (self (handle)->juceHandle, port, size, format, buffer);
}

int idle (LV2UI_Handle handle)
{
    auto* ui = self (handle);

    if (const auto* juceIdle = juceExtension<LV2UI_Idle_Interface> (LV2_UI__idleInterface))
        juceIdle->idle (ui->juceHandle);

    ui->tellHost();
    return 0;
}

int resize (LV2UI_Feature_Handle handle, int width, int height)
{
    const auto* juceResize = juceExtension<LV2UI_Resize> (LV2_UI__resize);
    return juceResize != nullptr ? juceResize->ui_resize (self (handle)->juceHandle, width, height) : 1;
}

uint32_t getOptions (LV2_Handle handle, LV2_Options_Option* options)
{
    const auto* juceOptions = juceExtension<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return juceOptions != nullptr ? juceOptions->get (self (handle)->juceHandle, options)
                                  : (uint32_t)LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t setOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    const auto* juceOptions = juceExtension<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return juceOptions != nullptr ? juceOptions->set (self (handle)->juceHandle, options)
                                  : (uint32_t)LV2_OPTIONS_ERR_UNKNOWN;
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{idle};
    static const LV2UI_Resize resizeInterface{nullptr, resize};
    static const LV2_Options_Interface optionsInterface{getOptions, setOptions};

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &optionsInterface;

    return nullptr;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor descriptor{juce_lv2ui_descriptor (0)->URI, instantiate, cleanup, portEvent,
                                             extensionData};
    return &descriptor;
}
