/*
 * Supplies the product's own parts to the effect framework: its parameter manager, core, editor,
 * AAX ids and default state. The public constructor makes the manager and hands it to the private
 * one, which gives the same pointer to the base class and keeps a typed copy. Latency is read from
 * the core, so it is 0 until a SkorvathCore exists.
 */
#include "plugin/Skorvath.h"

#include "dsp/SkorvathCore.h"
#include "plugin/SkorvathParameterManager.h"
#include "resources/DefaultState.h"
#include "resources/SkorvathResources.h"

namespace
{
SkorvathParameterManager* makeProductParameters()
{
    return new SkorvathParameterManager (SkorvathResources::parameterDefinitions,
                                         SkorvathResources::parameterDefinitionsSize);
}

// Packs four characters with the first in the top byte: 'j', 'c', 'a', 'a' give 0x6A636161. Each
// goes through uint8 first, so a negative char cannot spread its sign into the other bytes.
constexpr int fourCC (char a, char b, char c, char d)
{
    return (int)(((juce::uint32) (juce::uint8)a << 24) | ((juce::uint32) (juce::uint8)b << 16) |
                 ((juce::uint32) (juce::uint8)c << 8) | (juce::uint32) (juce::uint8)d);
}
} // namespace

Skorvath::Skorvath()
    : Skorvath (makeProductParameters())
{
}

Skorvath::Skorvath (SkorvathParameterManager* manager)
    : VelquorEffect (manager)
    , productParameters (manager)
{
}

Skorvath::~Skorvath() = default;

BasePlugin* Skorvath::create()
{
    return new Skorvath();
}

int Skorvath::getLatencySamples()
{
    // The cast gives null when there is no core yet or it is of another type.
    if (auto* productCore = dynamic_cast<SkorvathCore*> (getCore()))
        return productCore->getLatencySamples();

    return 0;
}

PluginEditor* Skorvath::createEditor()
{
    return createSkorvathEditor (*this);
}

BasePluginCore* Skorvath::createEffectCore()
{
    return new SkorvathCore (parameterManager.get(), sampleRateContext);
}

int Skorvath::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInput,
                                              const juce::AudioChannelSet& mainOutput,
                                              bool idForAudioSuite) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const char kind = idForAudioSuite ? 'y' : 'c';

    if (mainInput == mono && mainOutput == mono)
        return fourCC ('j', kind, 'a', 'a');

    if (mainInput == stereo && mainOutput == stereo)
        return fourCC ('j', kind, 'a', 'b');

    if (mainInput == mono && mainOutput == stereo)
        return fourCC ('j', kind, 'a', 'c');

    // Layouts without an id above, such as stereo in and mono out, are left to the base class.
    return VelquorEffect::getAAXPluginIDForMainBusConfig (mainInput, mainOutput, idForAudioSuite);
}

bool Skorvath::acceptsHostParameter (int, Parameter*, bool)
{
    // Takes any parameter in any slot.
    return true;
}

const char* Skorvath::getDefaultStateData() const
{
    // The data and getDefaultStateSize describe the same document and must stay a pair.
    return DefaultState::getData();
}

int Skorvath::getDefaultStateSize() const
{
    return DefaultState::getSize();
}
