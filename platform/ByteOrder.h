#pragma once
#include <cstdint>

// Network (big-endian) to host order conversions of the socket layer.
namespace platform {

constexpr std::uint16_t NetToHost16(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

constexpr std::uint32_t NetToHost32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

constexpr std::uint16_t HostToNet16(std::uint16_t v) { return NetToHost16(v); }
constexpr std::uint32_t HostToNet32(std::uint32_t v) { return NetToHost32(v); }

static_assert(NetToHost16(0x1234) == 0x3412);
static_assert(NetToHost32(0x12345678u) == 0x78563412u);

}  // namespace platform
