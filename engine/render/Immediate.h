#pragma once
#include <cstdint>

#include "engine/base/Matrix.h"

// Immediate-mode drawing into the camera in update. Both modes take the texture from the
// texture raster render state (none: untextured) and honour the other render states.
namespace engine {

enum class PrimitiveType { LineList = 1, PolyLine = 2, TriList = 3, TriStrip = 4, TriFan = 5, PointList = 6 };

struct Im3DVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    RGBA colour;
    float u = 0.0f, v = 0.0f;
};

enum Im3DTransformFlags : unsigned {
    Im3DScreenInfo = 1,  // work out each vertex's clip flags, camera and screen coordinates
};

enum ClipFlags : std::uint8_t {
    ClipLeft = 1, ClipRight = 2, ClipTop = 4, ClipBottom = 8, ClipNear = 16, ClipFar = 32,
};

struct Im3DTransformed {
    glm::vec3 camera;  // camera space, z along the view
    glm::vec3 screen;  // raster pixels (y down) and screen z in 0..1; valid when z > 0
    float recipZ;
    std::uint8_t clip;
};

// Takes a batch of vertices in the space of ltm (null: world space); it stays in use until
// Im3DEnd. False when no camera is in update or the batch is empty.
bool Im3DTransform(const Im3DVertex* vertices, int count, const glm::mat4* ltm, unsigned flags);
// The batch's transformed vertices (after Im3DTransform with Im3DScreenInfo), or null.
const Im3DTransformed* Im3DGetTransformed();
bool Im3DRenderPrimitive(PrimitiveType type);
bool Im3DRenderIndexedPrimitive(PrimitiveType type, const std::uint16_t* indices, int count);
bool Im3DEnd();

struct Im2DVertex {
    float x = 0.0f, y = 0.0f;  // raster pixels, y down
    float z = 0.0f;            // screen z, 0 near .. 1 far
    float recipZ = 1.0f;       // 1 / camera z, for perspective-correct texturing
    RGBA colour;
    float u = 0.0f, v = 0.0f;
};

// What immediate mode 3D has drawn since the counters were last reset.
struct Im3DCounters {
    int batches = 0;   // render calls
    int vertices = 0;  // vertices of the batches rendered
};
Im3DCounters& GetIm3DCounters();

float Im2DGetNearScreenZ();
float Im2DGetFarScreenZ();
bool Im2DRenderPrimitive(PrimitiveType type, const Im2DVertex* vertices, int count);
bool Im2DRenderIndexedPrimitive(PrimitiveType type, const Im2DVertex* vertices, int count,
                                const std::uint16_t* indices, int indexCount);

}  // namespace engine
