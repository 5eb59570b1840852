#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The frames and weights that move each vertex of a skinned geometry.
namespace engine {

// Up to four frames (indices into the clump's frame list) that move a vertex, with weights.
// A vertex whose weights are all 0 stays where it is in its atomic.
struct SkinVertex {
    std::array<std::uint8_t, 4> frames{0, 0, 0, 0};
    std::array<float, 4> weights{0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const SkinVertex&) const = default;
};

struct Skin {
    std::vector<SkinVertex> vertices;
};

}  // namespace engine
