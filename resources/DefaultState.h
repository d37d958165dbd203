#pragma once

/** The product's embedded default plug-in state document (UTF-8 XML text). */
namespace DefaultState
{
const char* getData() noexcept;

/** In bytes, without a terminating zero. */
int getSize() noexcept;
} // namespace DefaultState
