/*
 * Forwards the default state's text and its byte count from the embedded binary data.
 */
#include "resources/DefaultState.h"

#include "SkorvathBinaryData.h"

namespace DefaultState
{
const char* getData() noexcept
{
    return SkorvathBinaryData::DefaultState_xml;
}

int getSize() noexcept
{
    return SkorvathBinaryData::DefaultState_xmlSize;
}
} // namespace DefaultState
