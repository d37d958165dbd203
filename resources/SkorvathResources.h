#pragma once

#include "SkorvathBinaryData.h"

/** The documents compiled into the plug-in (from resources/documents), by what they are for.
    Sizes count the data itself; a terminating zero follows it. */
namespace SkorvathResources
{
/** The parameter-definition document (UTF-8 XML). */
inline const char* const& parameterDefinitions = SkorvathBinaryData::ParameterDefinitions_xml;
inline const int parameterDefinitionsSize = SkorvathBinaryData::ParameterDefinitions_xmlSize;
} // namespace SkorvathResources
