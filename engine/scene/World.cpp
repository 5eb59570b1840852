/*
 * Tracks which lights, cameras and clumps belong to a world, draws its sectors and tests lines
 * against their triangles. The three lists hold raw pointers and own nothing. Lights and cameras
 * also point back at the world and at its lists, so adding, removing and destroying must keep both
 * sides in step. Drawing and line tests start from the same sector arrays, but drawing goes
 * through a mesh built from them on first use.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Clips the segment's 0 to 1 range against the box one axis at a time and fails once nothing is
// left. With a.x = 0, b.x = 10 and a box from 2 to 4, x keeps 0.2 to 0.4. Touching a face counts
// as meeting.
bool SegmentMeetsBox(const glm::vec3& a, const glm::vec3& b, const BBox& box) {
    float t0 = 0.0f, t1 = 1.0f;
    const glm::vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // Without movement on this axis the division would give infinities or NaN, so the start
        // alone decides.
        if (d[i] == 0.0f) {
            if (a[i] < box.inf[i] || a[i] > box.sup[i]) return false;
            continue;
        }
        float near = (box.inf[i] - a[i]) / d[i];
        float far = (box.sup[i] - a[i]) / d[i];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

WorldSector::WorldSector() = default;
WorldSector::~WorldSector() = default;
WorldSector::WorldSector(WorldSector&&) noexcept = default;
WorldSector& WorldSector::operator=(WorldSector&&) noexcept = default;

// Has to run again after positions change, since line tests reject a whole sector by this box.
void WorldSector::ComputeBox() {
    box = BBox::Empty();
    for (const glm::vec3& p : positions) box.AddPoint(p);
}

std::unique_ptr<World> World::Create() { return std::unique_ptr<World>(new World()); }

// Lights and cameras may outlive the world, and their list pointers aim at members that are about
// to go.
World::~World() {
    for (Light* l : lights_) {
        l->world_ = nullptr;
        l->worldLights_ = nullptr;
    }
    for (Camera* c : cameras_) {
        c->world_ = nullptr;
        c->worldCameras_ = nullptr;
        c->worldLights_ = nullptr;
    }
}

void World::AddCamera(Camera* camera) {
    if (!camera || camera->world_ == this) return;
    // Leaving the old world comes first because it clears the three pointers set below.
    if (camera->world_) camera->world_->RemoveCamera(camera);
    camera->world_ = this;
    camera->worldCameras_ = &cameras_;
    camera->worldLights_ = &lights_;
    cameras_.push_back(camera);
}

void World::RemoveCamera(Camera* camera) {
    if (!camera || camera->world_ != this) return;
    Erase(cameras_, camera);
    camera->world_ = nullptr;
    camera->worldCameras_ = nullptr;
    camera->worldLights_ = nullptr;
}

void World::AddLight(Light* light) {
    if (!light || light->world_ == this) return;
    if (light->world_) light->world_->RemoveLight(light);
    light->world_ = this;
    light->worldLights_ = &lights_;
    lights_.push_back(light);
}

void World::RemoveLight(Light* light) {
    if (!light || light->world_ != this) return;
    Erase(lights_, light);
    light->world_ = nullptr;
    light->worldLights_ = nullptr;
}

void World::AddClump(Clump* clump) {
    if (clump && std::find(clumps_.begin(), clumps_.end(), clump) == clumps_.end()) clumps_.push_back(clump);
}

void World::RemoveClump(Clump* clump) { Erase(clumps_, clump); }

void World::Render() {
    if (!Camera::Current()) return;
    renderer::Lighting lighting;
    GatherLights(&lights_, LightWorld, lighting);
    renderer::MeshStyle style;
    style.lighting = (flags & GeoLight) ? &lighting : nullptr;
    style.prelit = (flags & GeoPrelit) != 0;
    style.textured = (flags & (GeoTextured | GeoTextured2)) != 0;
    for (WorldSector& s : sectors) {
        if (s.triangles.empty()) continue;
        // Only the mesh is checked, so edits to the arrays after it is built do not show until gpu
        // is reset.
        if (!s.gpu || !s.gpu->Valid()) {
            s.gpu = std::make_unique<GpuMesh>();
            const std::size_t n = s.positions.size();
            renderer::MeshSource source;
            source.positions = s.positions.data();
            // An optional array is passed on only when it has one entry per vertex; otherwise the
            // mesh goes without it.
            source.normals = s.normals.size() == n ? s.normals.data() : nullptr;
            source.prelit = s.prelit.size() == n ? s.prelit.data() : nullptr;
            source.texCoords = !s.texCoords.empty() && s.texCoords[0].size() == n ? s.texCoords[0].data() : nullptr;
            source.vertexCount = static_cast<int>(n);
            source.triangles = &s.triangles;
            if (!renderer::BuildMesh(*s.gpu, source, false)) continue;
        }
        renderer::DrawMesh(*s.gpu, glm::mat4(1.0f), style, materials);
    }
    for (Clump* clump : clumps_) clump->Render();
}

void World::ForAllIntersections(const Line& line, const std::function<bool(const Intersection&)>& callback) const {
    const glm::vec3 d = line.end - line.start;
    for (const WorldSector& s : sectors) {
        if (!SegmentMeetsBox(line.start, line.end, s.box)) continue;
        for (const Triangle& t : s.triangles) {
            const glm::vec3& a = s.positions[t.v[0]];
            const glm::vec3& b = s.positions[t.v[1]];
            const glm::vec3& c = s.positions[t.v[2]];
            const glm::vec3 e1 = b - a, e2 = c - a;
            const glm::vec3 p = glm::cross(d, e2);
            const float det = glm::dot(e1, p);
            // Near zero the line runs parallel to the triangle or the triangle has no area. The
            // sign is not tested, so both faces can be hit.
            if (std::abs(det) < 1e-12f) continue;
            const float inv = 1.0f / det;
            const glm::vec3 s0 = line.start - a;
            const float u = glm::dot(s0, p) * inv;
            if (u < 0.0f || u > 1.0f) continue;
            const glm::vec3 q = glm::cross(s0, e1);
            const float v = glm::dot(d, q) * inv;
            if (v < 0.0f || u + v > 1.0f) continue;
            const float dist = glm::dot(e2, q) * inv;
            // dist is the fraction along the line: from z = 1 to z = -3, a triangle at z = 0 gives
            // 0.25.
            if (dist < 0.0f || dist > 1.0f) continue;
            Intersection hit;
            hit.point = line.start + d * dist;
            hit.distance = dist;
            const glm::vec3 n = glm::cross(e1, e2);
            hit.normal = glm::length(n) > 0 ? glm::normalize(n) : n;
            hit.vertices[0] = a;
            hit.vertices[1] = b;
            hit.vertices[2] = c;
            // A material id beyond the list gives a null material, which callbacks must expect.
            hit.material = t.material < materials.size() ? materials[t.material].get() : nullptr;
            if (!callback(hit)) return;
        }
    }
}

}  // namespace engine
