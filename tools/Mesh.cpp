/*
 * Collects faces in parallel arrays of positions, normals and texture corners plus a triangle
 * list, then copies them into an engine geometry or a world sector. Boxes and rings are broken
 * down into quads, and corners are added through Vertex, whose returned index goes into the
 * triangles. The order of a face's corners decides which way its normal points. Triangles carry a
 * material number, so the list given to ToGeometry must follow the callers' numbering.
 */
#include "tools/Mesh.h"

#include <cmath>

namespace tools {
namespace {

// With a at the origin, b on +z and c on +x the normal is +y. Corners that coincide or lie on one
// line would divide by zero and get straight up instead; a Ring with inner radius 0 relies on
// this.
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len > 0.0f ? n / len : glm::vec3(0, 1, 0);
}

constexpr float kDegrees = 3.14159265f / 180.0f;

}  // namespace

// The three arrays grow together, so one index serves them all. Indices have 16 bits, which limits
// a mesh to 65536 vertices.
std::uint16_t Mesh::Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
    positions_.push_back(p);
    normals_.push_back(n);
    uvs_.push_back(t);
    return static_cast<std::uint16_t>(positions_.size() - 1);
}

void Mesh::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec2& ta,
                const glm::vec2& tb, const glm::vec2& tc, const glm::vec2& td, int material) {
    // The normal comes from a, b and c alone, so d must lie in their plane. The face is split
    // along a-c and both halves turn the same way.
    const glm::vec3 n = FaceNormal(a, b, c);
    const std::uint16_t i0 = Vertex(a, n, ta), i1 = Vertex(b, n, tb), i2 = Vertex(c, n, tc), i3 = Vertex(d, n, td);
    const auto m = static_cast<std::uint16_t>(material);
    triangles_.push_back({{i0, i1, i2}, m});
    triangles_.push_back({{i0, i2, i3}, m});
}

void Mesh::TiledQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, float tile,
                     int material) {
    // An edge of 3 units with a tile of 1.5 gives 2 repeats. c takes its coordinates from these
    // two edges, so the texture is stretched on a face that is no parallelogram.
    const float u = glm::length(b - a) / tile, v = glm::length(d - a) / tile;
    Quad(a, b, c, d, {0, 0}, {u, 0}, {u, v}, {0, v}, material);
}

void Mesh::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec2& ta,
                    const glm::vec2& tb, const glm::vec2& tc, int material) {
    const glm::vec3 n = FaceNormal(a, b, c);
    const std::uint16_t i0 = Vertex(a, n, ta), i1 = Vertex(b, n, tb), i2 = Vertex(c, n, tc);
    triangles_.push_back({{i0, i1, i2}, static_cast<std::uint16_t>(material)});
}

void Mesh::Box(const glm::vec3& lo, const glm::vec3& hi, float tile, int material) {
    // lo must be below hi on each axis; the corner orders below then turn the six normals
    // outwards.
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    TiledQuad(p[0], p[3], p[2], p[1], tile, material);  // -z
    TiledQuad(p[4], p[5], p[6], p[7], tile, material);  // +z
    TiledQuad(p[0], p[4], p[7], p[3], tile, material);  // -x
    TiledQuad(p[1], p[2], p[6], p[5], tile, material);  // +x
    TiledQuad(p[3], p[7], p[6], p[2], tile, material);  // +y
    TiledQuad(p[0], p[1], p[5], p[4], tile, material);  // -y
}

void Mesh::Ring(float cx, float cz, float height, float inner, float outer, float a0, float a1, int steps,
                int material, glm::vec2 scale) {
    for (int i = 0; i < steps; ++i) {
        // A piece ends at the angle where the next one starts, so no gap opens. With 32 pieces
        // over 360 degrees, piece 1 runs from 11.25 to 22.5, and with scale.x = 8 its u goes from
        // 0.25 to 0.5.
        const float s0 = (a0 + (a1 - a0) * i / steps) * kDegrees;
        const float s1 = (a0 + (a1 - a0) * (i + 1) / steps) * kDegrees;
        const glm::vec3 in0{cx + inner * std::cos(s0), height, cz + inner * std::sin(s0)};
        const glm::vec3 out0{cx + outer * std::cos(s0), height, cz + outer * std::sin(s0)};
        const glm::vec3 in1{cx + inner * std::cos(s1), height, cz + inner * std::sin(s1)};
        const glm::vec3 out1{cx + outer * std::cos(s1), height, cz + outer * std::sin(s1)};
        const float u0 = scale.x * i / steps, u1 = scale.x * (i + 1) / steps;
        Quad(in0, in1, out1, out0, {u0, 0}, {u1, 0}, {u1, scale.y}, {u0, scale.y}, material);
    }
}

std::shared_ptr<engine::Geometry> Mesh::ToGeometry(std::uint32_t flags,
                                                   std::vector<std::shared_ptr<engine::Material>> materials) const {
    auto g = std::make_shared<engine::Geometry>();
    g->flags = flags | engine::GeoPositions | engine::GeoTextured | engine::GeoNormals;
    g->triangles = triangles_;
    engine::MorphTarget target;
    target.positions = positions_;
    target.normals = normals_;
    engine::BBox box = engine::BBox::Empty();
    for (const glm::vec3& p : positions_) box.AddPoint(p);
    // An empty mesh has no usable box, so it gets a sphere of radius 0 at the origin.
    const glm::vec3 centre = positions_.empty() ? glm::vec3(0) : (box.sup + box.inf) * 0.5f;
    target.sphere = glm::vec4(centre, positions_.empty() ? 0.0f : glm::length(box.sup - centre));
    g->morphTargets.push_back(std::move(target));
    g->texCoords.push_back(uvs_);
    g->materials = std::move(materials);
    return g;
}

engine::WorldSector Mesh::ToSector() const {
    engine::WorldSector s;
    s.positions = positions_;
    s.normals = normals_;
    s.texCoords.push_back(uvs_);
    s.triangles = triangles_;
    s.ComputeBox();
    return s;
}

std::shared_ptr<engine::Material> TexturedMaterial(const std::string& texture, engine::RGBA colour) {
    auto m = std::make_shared<engine::Material>();
    m->colour = colour;
    m->SetTexture(engine::Texture::Create(texture, nullptr).get());
    return m;
}

}  // namespace tools
