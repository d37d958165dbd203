#pragma once

#include <cstddef>

// Documents compiled into the plug-in. Sizes are those of the data itself.
namespace SkorvathResources
{
// The parameter-definition document (UTF-8 XML, no terminating zero counted).
extern const char* const parameterDefinitions;
extern const int parameterDefinitionsSize;
} // namespace SkorvathResources
