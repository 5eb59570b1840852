#pragma once
#include <memory>
#include <vector>

#include "engine/render/Immediate.h"
#include "engine/render/Material.h"
#include "engine/render/Raster.h"

// The engine's OpenGL side, shared by cameras, clumps, worlds and immediate mode.
namespace engine {

// Static geometry on the GPU: one interleaved vertex buffer, triangles grouped by material.
class GpuMesh {
public:
    struct Range {
        int first = 0;
        int count = 0;
        int material = 0;
    };
    ~GpuMesh();
    bool Valid() const;

    unsigned vao = 0, vbo = 0, ibo = 0;
    unsigned generation = 0;
    int vertexCount = 0;
    bool opaqueColours = true;  // every vertex colour has alpha 255
    std::vector<Range> ranges;
    std::vector<Im3DVertex> staging;   // kept for meshes whose positions change
    std::vector<std::uint16_t> indices;  // kept with the staging, in the ranges' order
    std::vector<glm::vec3> lastPositions;
    mutable int queued = 0;  // draws of the open batch that still read its buffers
};

namespace renderer {

// A linked program of the two shader sources, or 0.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource);

bool Startup();
void Shutdown();
// What the renderer draws through: the camera whose update is open.
class View {
public:
    virtual glm::mat4 GetViewProjection() const = 0;  // world to OpenGL clip space
    virtual glm::mat4 GetWorldToCamera() const = 0;
    virtual const glm::vec2& GetViewWindow() const = 0;
    virtual float GetNearClipPlane() const = 0;
    virtual float GetFarClipPlane() const = 0;
    virtual Raster* GetRaster() const = 0;

protected:
    ~View() = default;
};
void SetCurrentView(View* view);
View* CurrentView();

struct Lighting {
    glm::vec3 ambient{0.0f};
    int count = 0;
    glm::vec3 direction[8];
    glm::vec3 colour[8];
};

struct MeshSource {
    const glm::vec3* positions = nullptr;
    const glm::vec3* normals = nullptr;
    const RGBA* prelit = nullptr;
    const glm::vec2* texCoords = nullptr;
    int vertexCount = 0;
    const std::vector<Triangle>* triangles = nullptr;
};
bool BuildMesh(GpuMesh& mesh, const MeshSource& source, bool keepStaging);
// New vertex positions (and normals, when given) for a mesh built with staging.
void UpdatePositions(GpuMesh& mesh, const std::vector<glm::vec3>& positions,
                     const std::vector<glm::vec3>* normals = nullptr);

struct MeshStyle {
    const Lighting* lighting = nullptr;  // null: unlit
    bool prelit = false;
    bool modulate = true;
    bool textured = true;
};
// Draws the mesh now, or, inside a batch, queues its opaque depth-tested ranges.
void DrawMesh(const GpuMesh& mesh, const glm::mat4& ltm, const MeshStyle& style,
              const std::vector<std::shared_ptr<Material>>& materials);
// Draws the mesh with new vertex positions (and normals, when given), as UpdatePositions
// and DrawMesh would. Inside a batch, the vertices are put into world space in one buffer
// that all such meshes share, so that ranges in the same state across meshes are one draw.
void DrawMovingMesh(GpuMesh& mesh, const glm::mat4& ltm, const MeshStyle& style,
                    const std::vector<std::shared_ptr<Material>>& materials, const std::vector<glm::vec3>& positions,
                    const std::vector<glm::vec3>* normals = nullptr);
void BeginBatch();
// Draws what the batch queued, grouped by program and texture; the batch stays open.
void FlushBatch();
void EndBatch();

}  // namespace renderer
}  // namespace engine
