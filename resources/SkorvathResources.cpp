/*
 * Holds the parameter-definition XML as a compiled-in string and exposes it as a pointer with a
 * byte count. SkorvathParameterManager takes such a pair and needs the text to outlive it, which
 * static storage provides.
 */
#include "resources/SkorvathResources.h"

namespace
{
// The XML declaration must be the very start of the text, so nothing may come between the opening
// parenthesis and "<?xml". The float values are normalised: Threshold at 1.0 shows as 0 dB, the
// filter volumes at 0.8 come to a gain of about 1, and Output Volume at 0.3 to about -8.9 dB. The
// index values match the numbers readValue switches on, so renumbering an entry means changing
// both.
const char parameterDefinitionsText[] = R"XML(<?xml version="1.0" encoding="utf-8"?>
<PluginParameters application='Skorvath'>
<group name='Shaper'>
<param index='0' name='Dynamics' type='float' value='1.0' auto='true'/>
<param index='1' name='Preamp' type='float' value='0.0' auto='true'/>
<param index='2' name='Threshold' type='float' value='1.0' auto='true'/>
<param index='3' name='Shape' type='float' value='0.0' auto='true'/>
</group>
<group name='Filter 1'>
<param index='4' name='Filter 1 Type' type='enum' enum='Off;LP;BP;HP;BR' value='Off' auto='true'/>
<param index='5' name='Filter 1 Cutoff' type='float' value='1.0' auto='true'/>
<param index='6' name='Filter 1 Reso/Bandwidth' type='float' value='0.0' auto='true'/>
<param index='7' name='Filter 1 Volume' type='float' value='0.8' auto='true'/>
</group>
<group name='Filter 2'>
<param index='8' name='Filter 2 Type' type='enum' enum='Off;LP;BP;HP;BR' value='Off' auto='true'/>
<param index='9' name='Filter 2 Cutoff' type='float' value='1.0' auto='true'/>
<param index='10' name='Filter 2 Reso/Bandwidth' type='float' value='0.0' auto='true'/>
<param index='11' name='Filter 2 Volume' type='float' value='0.8' auto='true'/>
</group>
<group name='Filter 3'>
<param index='12' name='Filter 3 Type' type='enum' enum='Off;LP;BP;HP;BR' value='Off' auto='true'/>
<param index='13' name='Filter 3 Cutoff' type='float' value='1.0' auto='true'/>
<param index='14' name='Filter 3 Reso/Bandwidth' type='float' value='0.0' auto='true'/>
<param index='15' name='Filter 3 Volume' type='float' value='0.8' auto='true'/>
</group>
<group name='Modifiers'>
<param index='16' name='Distortion Function' type='enum' enum='TANH;ATAN;Hard clip;Crossover;Asim. TANH; Mixed TANH/Clip' value='TANH' auto='true'/>
<param index='17' name='Signal Routing' type='enum' enum='All PRE;2-PRE / 1-POST;1-PRE / 2-POST;All POST;1-SIDE / 2-PRE;1-SIDE / 2-POST;SIDE / PRE / POST;2-SIDE / 1-PRE;2-SIDE / 1-POST' value='All POST' auto='true'/>
</group>
<group name='Master Section'>
<param index='18' name='Limiter' type='state' value='Off' auto='true' affectLatency='true'/>
<param index='19' name='FX' type='float' value='1.0' auto='true'/>
<param index='20' name='Output Volume' type='float' value='0.3' auto='true'/>
</group>
<param index='21' name='Processing Quality' type='enum' enum='Draft;Normal;High;Ultra' value='Normal'/>
</PluginParameters>
)XML";
} // namespace

namespace SkorvathResources
{
const char* const parameterDefinitions = parameterDefinitionsText;
// sizeof counts the terminating zero, hence the minus one. It needs the array itself; taken of the
// pointer above it would give the pointer's size.
const int parameterDefinitionsSize = (int)sizeof (parameterDefinitionsText) - 1;
} // namespace SkorvathResources
