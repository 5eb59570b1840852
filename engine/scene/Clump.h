#pragma once
#include <memory>
#include <vector>

#include "engine/base/Chunk.h"
#include "engine/scene/Frame.h"
#include "engine/base/SkinWeights.h"
#include "engine/render/Material.h"

namespace engine {

class Stream;
class GpuMesh;

struct MorphTarget {
    glm::vec4 sphere{0.0f};  // centre and radius
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
};

enum GeometryFlags : std::uint32_t {
    GeoTriStrip = 0x01,
    GeoPositions = 0x02,
    GeoTextured = 0x04,
    GeoPrelit = 0x08,
    GeoNormals = 0x10,
    GeoLight = 0x20,
    GeoModulateMaterialColour = 0x40,
    GeoTextured2 = 0x80,
    GeoNative = 0x01000000,
};

class Geometry {
public:
    Geometry();
    ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    int NumVertices() const { return morphTargets.empty() ? 0 : static_cast<int>(morphTargets[0].positions.size()); }
    // Drops what was sent to the GPU, after the vertices or triangles were changed.
    void Invalidate();

    std::uint32_t flags = GeoPositions | GeoLight;
    SurfaceProperties surface;
    std::vector<Triangle> triangles;
    std::vector<MorphTarget> morphTargets;
    std::vector<RGBA> prelit;
    std::vector<std::vector<glm::vec2>> texCoords;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<RawChunk> extension;
    std::unique_ptr<Skin> skin;
    // The vertices of morph target 0 change while drawn (skinning): sent again when they do.
    bool dynamicVertices = false;

    std::unique_ptr<GpuMesh> gpu;
};

enum MorphInterpolatorFlags : std::uint32_t { InterpolatorDirty = 0x01 };

struct MorphInterpolator {
    int startTarget = 0;
    int endTarget = 0;
    float position = 0.0f;
    float time = 1.0f;
    std::uint32_t flags = 0;
};

enum AtomicFlags : std::uint32_t { AtomicCollisionTest = 0x01, AtomicRender = 0x04 };

class Atomic {
public:
    Frame* frame = nullptr;
    std::shared_ptr<Geometry> geometry;
    std::uint32_t flags = AtomicCollisionTest | AtomicRender;
    MorphInterpolator interpolator;
    std::vector<RawChunk> extension;

    // The vertex positions the interpolator gives (start target to end target).
    void InterpolatedPositions(std::vector<glm::vec3>& out) const;
};

// Data that a module above the clump keeps on it (its animations, its bones); the clump owns it.
class ClumpPlugin {
public:
    virtual ~ClumpPlugin() = default;
};

// A model: its frames (the first is the root), its atomics in order, their geometries.
class Clump {
public:
    static std::unique_ptr<Clump> Create();
    ~Clump();
    Clump(const Clump&) = delete;
    Clump& operator=(const Clump&) = delete;

    Frame* GetFrame() const { return frames_.empty() ? nullptr : frames_.front().get(); }
    Frame* AddFrame(Frame* parent);  // a new frame under the parent (null: the root)
    Atomic* AddAtomic(Frame* frame, std::shared_ptr<Geometry> geometry);
    const std::vector<std::unique_ptr<Frame>>& Frames() const { return frames_; }
    const std::vector<std::unique_ptr<Atomic>>& Atomics() const { return atomics_; }

    // Renders every atomic with the render flag into the camera in update, lit by the
    // model-lighting lights of the camera's world.
    void Render();

    // A copy with frames, atomics, geometries and materials of its own, sharing only the
    // textures; animation players and bone set-ups are not copied.
    std::unique_ptr<Clump> Clone() const;

    // Reads the body of a clump chunk whose header has just been read.
    static std::unique_ptr<Clump> StreamRead(Stream& stream, std::uint32_t size, std::uint32_t version);
    bool StreamWrite(Stream& stream) const;

    std::vector<RawChunk> extension;
    std::unique_ptr<ClumpPlugin> animations;  // an AnimationSet
    std::unique_ptr<ClumpPlugin> bones;       // a BoneSet

private:
    Clump() = default;
    friend class ClumpReader;
    std::vector<std::unique_ptr<Frame>> frames_;
    std::vector<std::unique_ptr<Atomic>> atomics_;
};

// Between the two, clumps' opaque geometry waits and is drawn when the batch ends (or before
// anything else is drawn), grouped by texture across clumps and in order within each group:
// the CPU renderer pays for every change of texture. Depth decides what shows, so the
// picture stays the same as long as the clumps do not touch at equal depth.
void ClumpBatchBegin();
void ClumpBatchEnd();

}  // namespace engine
