#pragma once
#include <cstdint>

// The millisecond tick count: unsigned 32 bits from a steady clock. Intervals are
// unsigned differences, so a wrap-around is harmless.
namespace platform {

using TickSource = std::uint32_t (*)();

std::uint32_t GetTickCount();

// Replaces the clock (tests); nullptr restores the steady clock. Returns the former source.
TickSource SetTickSource(TickSource source);

}  // namespace platform
