#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Clump.h"
#include "engine/scene/World.h"

namespace tools {

// Vertices and triangles gathered face by face, then handed to the engine as a model's
// geometry or a world sector. Each face has its own vertices, so normals stay flat.
class Mesh {
public:
    // A four-cornered face a, b, c, d (in order round its edge) with its texture corners.
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec2& ta,
              const glm::vec2& tb, const glm::vec2& tc, const glm::vec2& td, int material);
    // The same, with the texture repeated every `tile` units along the edges a-b and a-d.
    void TiledQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, float tile,
                   int material);
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec2& ta,
                  const glm::vec2& tb, const glm::vec2& tc, int material);
    // The six faces of an axis-aligned box, tiled.
    void Box(const glm::vec3& lo, const glm::vec3& hi, float tile, int material);
    // A flat ring in the plane y = height round (cx, cz), from angle a0 to a1 (degrees,
    // 0 along +x, 90 along +z), in `steps` pieces; u runs along it, v across.
    void Ring(float cx, float cz, float height, float inner, float outer, float a0, float a1, int steps,
              int material, glm::vec2 scale = {1, 1});

    std::size_t VertexCount() const { return positions_.size(); }
    std::size_t TriangleCount() const { return triangles_.size(); }

    std::shared_ptr<engine::Geometry> ToGeometry(std::uint32_t flags,
                                                 std::vector<std::shared_ptr<engine::Material>> materials) const;
    engine::WorldSector ToSector() const;

private:
    std::uint16_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t);

    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uvs_;
    std::vector<engine::Triangle> triangles_;
};

// A material whose texture is the named image (read from the model's or world's folder when
// the file is loaded), in the given colour.
std::shared_ptr<engine::Material> TexturedMaterial(const std::string& texture, engine::RGBA colour = {255, 255, 255, 255});

}  // namespace tools
