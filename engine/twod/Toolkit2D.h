#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Camera.h"
#include "engine/render/Immediate.h"

// The 2D toolkit: vector text and paths drawn over a camera's picture. Toolkit units are
// mapped onto the device camera's raster by the device metric (origin at the bottom left,
// y up) after the current transformation. Drawing goes into the device camera while it is
// the camera in update, without Z test or Z write, blended by alpha.
namespace engine::toolkit2d {

// Opens the toolkit on the camera: it becomes the device camera, the metric its raster's
// size, the transformation stack one identity. False without a camera or image raster.
bool Open(Camera* camera);
void Close();  // back to the state before Open, font folder included; the engine calls it when it stops

// Tolerance for flattening curved path segments into lines, in toolkit units (kept for
// curves; rectangles need none).
void SetCurveFlatness(float flatness);
float GetCurveFlatness();
// The camera-space distance the drawing is placed at: it gives its vertices their screen
// z and reciprocal z.
void SetLayerDepth(float depth);
float GetLayerDepth();

bool DeviceSetCamera(Camera* camera);  // false without a camera or image raster
Camera* DeviceGetCamera();
// The toolkit rectangle (x, y from the bottom left, width, height) that covers the raster.
void DeviceSetMetric(float x, float y, float width, float height);

// The current transformation: toolkit point -> metric point. The stack holds 16.
bool CTMPush();
bool CTMPop();  // the bottom entry stays
void CTMSetIdentity();
void CTMTranslate(float x, float y);
void CTMScale(float x, float y);

// The folder fonts are read from ("Fonts\"). Any folder is accepted, whether it exists
// or not, as fonts are looked for only when read; an empty name is refused.
bool FontSetPath(const std::string& folder);
const std::string& FontGetPath();

// Four corner colours and a line width. The colours are spread over the box of what is
// drawn: top left, top right, bottom left, bottom right, mixed in between.
class Brush {
public:
    void SetRGBA(const RGBA& topLeft, const RGBA& topRight, const RGBA& bottomLeft, const RGBA& bottomRight);
    void SetWidth(float width) { width_ = width; }
    float GetWidth() const { return width_; }
    // The colour at (fx, fy) of the box, 0 at its left and top edges, 1 at the right and bottom.
    RGBA ColourAt(float fx, float fy) const;

private:
    RGBA corners_[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    float width_ = 1.0f;
};

// Shared by fonts and paths: a toolkit point in raster pixels (y down) and the drawing of a
// batch of triangles (textured by the raster, or untextured when null) into the device
// camera. Drawing fails unless the device camera is the camera in update.
glm::vec2 ToRaster(const glm::vec2& point);
bool DrawTriangles(const Im2DVertex* vertices, int count, const std::uint16_t* indices, int indexCount,
                   const Raster* texture);
// Screen z and reciprocal z of the layer depth in the device camera.
void LayerScreenDepth(float& z, float& recipZ);

}  // namespace engine::toolkit2d
