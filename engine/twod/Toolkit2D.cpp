/*
 * Keeps the toolkit's state in one shared object and takes points from toolkit units to raster
 * pixels. A point passes through the top matrix of the stack, then the metric rectangle, then the
 * raster's size with y turned over. Callers build vertices with ToRaster and LayerScreenDepth and
 * hand them to DrawTriangles, which draws only while the device camera is the current one.
 */
#include "engine/twod/Toolkit2D.h"

#include <array>

#include "engine/render/RenderStateScope.h"

namespace engine::toolkit2d {
namespace {

// 2D affine transformations as 3 x 3 matrices acting on (x, y, 1).
struct Toolkit {
    Camera* camera = nullptr;
    glm::vec4 metric{0.0f, 0.0f, 1.0f, 1.0f};
    // Entries 0 to top are in use; those above are stale until CTMPush overwrites them.
    std::array<glm::mat3, 16> ctm{};
    int top = 0;
    float flatness = 1.0f;
    float layerDepth = 1.0f;
    std::string fontPath;
};

Toolkit& T() {
    static Toolkit toolkit;
    return toolkit;
}

bool HasRaster(const Camera* camera) {
    return camera && camera->GetRaster() && camera->GetRaster()->Width() > 0 && camera->GetRaster()->Height() > 0;
}

// Adding 0.5 makes the truncating cast round to nearest: from 10 to 0 at 0.25 gives 7.5, stored as
// 8. f must lie in 0 to 1, or the result can leave the byte's range.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float f) {
    return static_cast<std::uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f + 0.5f);
}

RGBA Mix(const RGBA& a, const RGBA& b, float f) {
    return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f), Mix(a.a, b.a, f)};
}

}  // namespace

// A refused camera leaves the former state whole. Flatness, layer depth and font folder survive a
// successful call.
bool Open(Camera* camera) {
    if (!HasRaster(camera)) return false;
    Toolkit& t = T();
    t.camera = camera;
    t.metric = {0.0f, 0.0f, static_cast<float>(camera->GetRaster()->Width()),
                static_cast<float>(camera->GetRaster()->Height())};
    t.top = 0;
    t.ctm[0] = glm::mat3(1.0f);
    return true;
}

void Close() { T() = Toolkit(); }

void SetCurveFlatness(float flatness) { T().flatness = flatness; }
float GetCurveFlatness() { return T().flatness; }
void SetLayerDepth(float depth) { T().layerDepth = depth; }
float GetLayerDepth() { return T().layerDepth; }

// The metric is kept, so the same toolkit rectangle then covers the new camera's raster.
bool DeviceSetCamera(Camera* camera) {
    if (!HasRaster(camera)) return false;
    T().camera = camera;
    return true;
}

Camera* DeviceGetCamera() { return T().camera; }

void DeviceSetMetric(float x, float y, float width, float height) { T().metric = {x, y, width, height}; }

bool CTMPush() {
    Toolkit& t = T();
    // A refused push changes nothing, so it must not be paired with a CTMPop, which would drop the
    // caller's own entry.
    if (t.top + 1 >= static_cast<int>(t.ctm.size())) return false;
    t.ctm[t.top + 1] = t.ctm[t.top];
    ++t.top;
    return true;
}

bool CTMPop() {
    Toolkit& t = T();
    if (t.top == 0) return false;
    --t.top;
    return true;
}

void CTMSetIdentity() { T().ctm[T().top] = glm::mat3(1.0f); }

void CTMTranslate(float x, float y) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(x, y, 1.0f);
    // Multiplying on the right makes the latest call act on points first: CTMTranslate(10, 0) then
    // CTMScale(2, 2) takes x = 3 to 16.
    T().ctm[T().top] *= m;
}

void CTMScale(float x, float y) {
    glm::mat3 m(1.0f);
    m[0][0] = x;
    m[1][1] = y;
    T().ctm[T().top] *= m;
}

bool FontSetPath(const std::string& folder) {
    if (folder.empty()) return false;
    T().fontPath = folder;
    return true;
}

const std::string& FontGetPath() { return T().fontPath; }

void Brush::SetRGBA(const RGBA& topLeft, const RGBA& topRight, const RGBA& bottomLeft, const RGBA& bottomRight) {
    corners_[0] = topLeft;
    corners_[1] = topRight;
    corners_[2] = bottomLeft;
    corners_[3] = bottomRight;
}

RGBA Brush::ColourAt(float fx, float fy) const {
    fx = glm::clamp(fx, 0.0f, 1.0f);
    fy = glm::clamp(fy, 0.0f, 1.0f);
    // Mixes along the top and bottom edges first, then between the two results.
    return Mix(Mix(corners_[0], corners_[1], fx), Mix(corners_[2], corners_[3], fx), fy);
}

glm::vec2 ToRaster(const glm::vec2& point) {
    const Toolkit& t = T();
    const glm::vec3 p = t.ctm[t.top] * glm::vec3(point, 1.0f);
    const Raster* raster = t.camera ? t.camera->GetRaster() : nullptr;
    const float w = raster ? static_cast<float>(raster->Width()) : 1.0f;
    const float h = raster ? static_cast<float>(raster->Height()) : 1.0f;
    // A metric size of zero counts as 1 to avoid dividing by zero.
    const float mw = t.metric.z != 0.0f ? t.metric.z : 1.0f, mh = t.metric.w != 0.0f ? t.metric.w : 1.0f;
    // With metric (0, 0, 640, 480) on a 1280 x 960 raster, (320, 120) lands at (640, 720).
    return {(p.x - t.metric.x) / mw * w, (1.0f - (p.y - t.metric.y) / mh) * h};
}

void LayerScreenDepth(float& z, float& recipZ) {
    const Toolkit& t = T();
    const float d = t.layerDepth;
    z = Im2DGetNearScreenZ();
    recipZ = 1.0f;
    // Without a camera or a positive depth, the near screen z and a reciprocal of 1 stand.
    if (!t.camera || d <= 0.0f) return;
    const float n = t.camera->GetNearClipPlane(), f = t.camera->GetFarClipPlane();
    if (f <= n) return;
    // Perspective depth scaled to 0..1: the near plane gives 0, the far plane 1. With n = 1, f = 3
    // and d = 2 it is 0.75, not 0.5, as depth is not linear in distance.
    z = glm::clamp(((f + n) / (f - n) - 2.0f * f * n / ((f - n) * d)) * 0.5f + 0.5f, 0.0f, 1.0f);
    recipZ = 1.0f / d;
}

bool DrawTriangles(const Im2DVertex* vertices, int count, const std::uint16_t* indices, int indexCount,
                   const Raster* texture) {
    // Tested before the counts, so even an empty batch fails outside the device camera's update.
    if (!T().camera || Camera::Current() != T().camera) return false;
    if (count <= 0 || indexCount <= 0) return true;
    const OverlayStateScope overlay;
    RenderStateSet(RsTextureRaster, reinterpret_cast<std::uintptr_t>(texture));
    RenderStateSet(RsTextureFilter, FilterLinear);
    return Im2DRenderIndexedPrimitive(PrimitiveType::TriList, vertices, count, indices, indexCount);
}

}  // namespace engine::toolkit2d
