#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/scene/Clump.h"
#include "engine/scene/Light.h"

namespace engine {

// One leaf of the world's space partition with its own vertices and triangles. Triangle
// material ids index the world's material list.
struct WorldSector {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<RGBA> prelit;
    std::vector<std::vector<glm::vec2>> texCoords;
    std::vector<Triangle> triangles;
    BBox box = BBox::Empty();
    std::unique_ptr<GpuMesh> gpu;

    WorldSector();
    ~WorldSector();
    WorldSector(WorldSector&&) noexcept;
    WorldSector& operator=(WorldSector&&) noexcept;
    void ComputeBox();
};

// The partition: a plane splitting space along x (type 0), y (4) or z (8), or a sector leaf.
struct WorldNode {
    bool isSector = true;
    int sector = 0;
    int type = 0;
    float value = 0.0f, leftValue = 0.0f, rightValue = 0.0f;
    std::unique_ptr<WorldNode> left, right;
};

struct Line {
    glm::vec3 start, end;
};

struct Intersection {
    glm::vec3 point;
    float distance;      // 0 at the line's start, 1 at its end
    glm::vec3 normal;    // of the triangle's plane, by its winding
    glm::vec3 vertices[3];
    Material* material;
};

class World {
public:
    static std::unique_ptr<World> Create();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const glm::vec3& GetOrigin() const { return origin; }
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    void AddClump(Clump* clump);
    void RemoveClump(Clump* clump);
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<Clump*>& Clumps() const { return clumps_; }

    // Draws the sectors into the camera in update, lit by the world-lighting lights, then
    // the clumps added to the world.
    void Render();

    // Calls back for every triangle the line crosses, in sector order, until it answers false.
    void ForAllIntersections(const Line& line, const std::function<bool(const Intersection&)>& callback) const;

    static std::unique_ptr<World> StreamRead(Stream& stream, std::uint32_t size, std::uint32_t version);
    bool StreamWrite(Stream& stream) const;

    glm::vec3 origin{0.0f};
    std::uint32_t flags = GeoPositions | GeoTextured | GeoNormals | GeoLight;
    SurfaceProperties surface;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<WorldSector> sectors;
    std::unique_ptr<WorldNode> root;  // null: one sector, sectors[0]
    std::vector<RawChunk> extension;

private:
    World() = default;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<Clump*> clumps_;
};

}  // namespace engine
