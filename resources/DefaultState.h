#pragma once

/** The state a fresh instance of the product starts from (UTF-8 XML, from
    resources/documents/DefaultState.xml), in the same text form as the settings file. */
namespace DefaultState
{
/** Followed by a terminating zero, which getSize() does not count. */
const char* getData() noexcept;

/** In bytes, without the terminating zero. */
int getSize() noexcept;
} // namespace DefaultState
