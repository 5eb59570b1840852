#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// A plug-in chunk the engine does not interpret, kept as bytes so it is written back.
struct RawChunk {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const RawChunk&) const = default;
};

}  // namespace engine
