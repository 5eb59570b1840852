#pragma once
#include <memory>
#include <cstdint>
#include <vector>

#include "engine/base/SkinWeights.h"
#include "engine/scene/Clump.h"
#include "engine/base/Chunk.h"

// Skinning: the vertices of a clump's first atomic follow the clump's frames.
namespace engine {

// What the bone set-up keeps: the rest pose of the frames and the rest vertices.
class BoneSet : public ClumpPlugin {
public:
    // Keeps the rest positions and normals of the first atomic and the frames' rest matrices:
    // the clump, or null when it has no frame or its first atomic has no vertices.
    static Clump* Setup(Clump& clump);
    // Poses the skin after the frames as they are now.
    static void Update(Clump& clump);

private:
    std::vector<glm::vec3> restPositions_;
    std::vector<glm::vec3> restNormals_;
    std::vector<glm::mat4> restInverse_;  // per frame: inverse of its rest world matrix
    glm::mat4 atomicRest_{1.0f};
    std::vector<glm::mat4> bones_;  // per frame, worked out on each update
};

namespace stream {
// The skin chunk of a geometry's extension (ours): u32 vertex count, then per vertex four
// u8 frame indices (in the file's frame list) and four f32 weights.
constexpr std::uint32_t ChunkSkin = 0x7A6E0002;
// Takes the skin chunk out of the raw extension chunks; null without one, or when damaged.
std::unique_ptr<Skin> ReadSkin(std::vector<RawChunk>& extension, std::size_t vertexCount);
// frameIndex maps the clump's frame indices to those of the file.
RawChunk WriteSkin(const Skin& skin, const std::vector<std::int32_t>& frameIndex);
}  // namespace stream

}  // namespace engine
