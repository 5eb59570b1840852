#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/base/Matrix.h"
#include "engine/base/Chunk.h"

// What the renderer draws a triangle with, and the triangles of a mesh.
namespace engine {

struct SurfaceProperties {
    float ambient = 1.0f, specular = 1.0f, diffuse = 1.0f;
    bool operator==(const SurfaceProperties&) const = default;
};

class Material {
public:
    Texture* GetTexture() const { return texture_.get(); }
    // Takes a reference to the new texture and drops the former; null leaves it untextured.
    void SetTexture(Texture* texture) { texture_ = texture ? texture->shared_from_this() : nullptr; }

    RGBA colour{255, 255, 255, 255};
    SurfaceProperties surface;
    std::vector<RawChunk> extension;

private:
    std::shared_ptr<Texture> texture_;
};

struct Triangle {
    std::uint16_t v[3] = {0, 0, 0};
    std::uint16_t material = 0;
    bool operator==(const Triangle&) const = default;
};

}  // namespace engine
