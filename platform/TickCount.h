#pragma once
#include <cstdint>

// The millisecond tick count: unsigned 32 bits of the system's milliseconds since it started
// (CLOCK_MONOTONIC). Intervals are unsigned differences, so a wrap-around is harmless.
namespace platform {

using TickSource = std::uint32_t (*)();

std::uint32_t GetTickCount();

// Replaces the clock (tests); nullptr restores the system's clock. Returns the former source.
TickSource SetTickSource(TickSource source);

}  // namespace platform
