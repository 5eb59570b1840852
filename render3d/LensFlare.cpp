#include "render3d/LensFlare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/render/RenderState.h"
#include "platform/FilePath.h"

using namespace engine;

LensFlare g_LensFlare;

namespace {

constexpr int kLine = 80;  // 79 characters and the terminator

// The ranges the drawing is built for: a finite number outside its range is taken at the
// nearer end, so that no drawn size or fog byte can overflow; infinities and NaN make the
// file bad. Numbers are read as doubles, so that a finite number too large for a float is
// clamped too.
struct Range {
    double low, high;
    bool Clamp(double v, float& out) const {
        if (!std::isfinite(v)) return false;
        out = static_cast<float>(std::clamp(v, low, high));
        return true;
    }
};
constexpr Range kFadeTime{0.0, 100000.0};  // time units; the scene steps 10 a frame
constexpr Range kGlare{0.0, 100.0};
constexpr Range kDistance{-100.0, 100.0};  // screen widths of 800 pixels
constexpr Range kSize{0.0, 100.0};
constexpr Range kAlpha{0.0, 1.0};

// Reads one number from a line of its own; false when the line or its number is missing or
// not finite.
bool ReadSetting(std::FILE* file, const Range& range, float& out) {
    char line[kLine];
    double v = 0.0;
    return std::fgets(line, kLine, file) && std::sscanf(line, "%lf ", &v) == 1 && range.Clamp(v, out);
}

struct ElementLine {
    float distance = 0.0f, size = 0.0f, alpha = 0.0f;
    // A line holds at most 79 characters, so each word fits its buffer.
    char name[kLine], mask[kLine];
};

// Reads one element line; false when it is missing, short of a value, has a number that is
// not finite or a name too long.
bool ReadElementLine(std::FILE* file, ElementLine& e) {
    char line[kLine];
    double distance = 0.0, size = 0.0, alpha = 0.0;
    if (!std::fgets(line, kLine, file) ||
        std::sscanf(line, "%lf%lf%lf%79s%79s", &distance, &size, &alpha, e.name, e.mask) != 5)
        return false;
    if (std::strlen(e.name) > LensFlare::kMaxName || std::strlen(e.mask) > LensFlare::kMaxName) return false;
    return kDistance.Clamp(distance, e.distance) && kSize.Clamp(size, e.size) && kAlpha.Clamp(alpha, e.alpha);
}

// Reads the flare's settings and elements; false on the first thing missing or bad. A count
// above what the record holds keeps the first elements, when the file holds all it counts.
bool ReadFlareFile(LensFlare* flare, std::FILE* file) {
    char line[kLine];
    float fadeTime = 0.0f, glare = 0.0f;
    if (!ReadSetting(file, kFadeTime, fadeTime) || !ReadSetting(file, kGlare, glare)) return false;
    int count = 0;
    if (!std::fgets(line, kLine, file) || std::sscanf(line, "%d ", &count) != 1 || count <= 0) return false;
    flare->count = std::min(count, LensFlare::kMaxElements);
    flare->glare = glare;
    // A fade time of 0, -0 included, makes the rate infinite: the fade jumps between 0 and 1.
    flare->rate = fadeTime > 0.0f ? 1.0f / fadeTime : std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i) {
        ElementLine read;
        if (!ReadElementLine(file, read)) return false;
        if (i >= flare->count) continue;
        LensFlareElement& e = flare->elements[i];
        e.size = read.size;
        e.alpha = read.alpha * 255.0f;
        const float d = read.distance * 800.0f;
        e.signedSquaredDistance = read.distance < 0.0f ? -d * d : d * d;
        e.texture = TextureRead(read.name, read.mask);
        if (!e.texture) return false;
    }
    return true;
}

// Cuts the span start .. start + length to 0 .. limit, moving the texture coordinate of the
// cut end by the part cut off.
void ClipSpan(int& start, int& length, int limit, float& first, float& last) {
    // The fraction is taken of the uncut length, so it must be worked out before length changes. A
    // start of -20 with length 100 gives first = 0.2, then length 80 and start 0.
    if (start < 0) {
        first = static_cast<float>(-start) / static_cast<float>(length);
        length = start + length;
        start = 0;
    } else if (start + length > limit) {
        const int over = start + length - limit;
        last = 1.0f - static_cast<float>(over) / static_cast<float>(length);
        length = length - over - 1;
        start = limit - length;
    }
}

}  // namespace

int LensFlareLoad(LensFlare* flare, const char* fileName) {
    if (!flare) return 0;
    ImageSetPath("textures\\");
    flare->enabled = 0;
    if (!fileName || !*fileName) return 1;
    flare->count = 0;
    std::FILE* file = std::fopen(platform::ResolvePath(fileName).c_str(), "r");
    if (!file) return 1;
    // All slots are emptied, because LensFlareRelease skips null textures and must not meet an old
    // one after a partly read file.
    for (LensFlareElement& e : flare->elements) e.texture.reset();
    const bool ok = ReadFlareFile(flare, file);
    std::fclose(file);
    if (!ok) {
        LensFlareRelease(flare);
        flare->count = 0;
        return 0;
    }
    flare->fade = 0.0f;
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) flare->vertices[i] = {0, 0, 1, 1, {255, 255, 255, 255}, uv[i][0], uv[i][1]};
    flare->enabled = 1;
    return 1;
}

bool LensFlareHitCallback(const Intersection&, int* hit) {
    if (hit) *hit = 1;
    return false;
}

// The sun counts as hidden when it is behind the camera, when world geometry crosses the ray
// towards it, or when it projects far outside the raster. Hiding only reverses the fade, so a
// finite rate lets the flare shrink over time.
void LensFlareUpdate(LensFlare* flare, Camera* camera, float timeStep) {
    if (!flare || !camera || !camera->GetFrame() || !camera->GetRaster()) return;
    const glm::mat4& m = camera->GetFrame()->GetMatrix();
    const glm::vec3 at = At(m), position = Pos(m);
    flare->cosine = glm::dot(at, flare->sunDirection);
    // The 8th power narrows the glare to views nearly straight at the sun: a cosine of 0.9 leaves
    // 0.43, one of 0.5 only 0.004.
    flare->cosine8 = std::pow(flare->cosine, 8.0f);
    bool hidden = flare->cosine < 0.0f;
    if (const World* world = camera->GetWorld()) {
        int hit = 0;
        world->ForAllIntersections({position, position + flare->sunPosition},
                                   [&hit](const Intersection& i) { return LensFlareHitCallback(i, &hit); });
        if (hit) hidden = true;
    }
    const float w = static_cast<float>(camera->GetRaster()->Width());
    const float h = static_cast<float>(camera->GetRaster()->Height());
    Im3DVertex sun;
    sun.position = position + flare->sunDirection;
    if (Im3DTransform(&sun, 1, nullptr, Im3DScreenInfo)) {
        const Im3DTransformed* t = Im3DGetTransformed();
        // A clipped point still needs a screen position, since sprites can be visible while the
        // sun itself is a little outside the raster; the other branch works it out by hand.
        if (t && t->clip == 0) {
            flare->screenX = t->screen.x;
            flare->screenY = t->screen.y;
        } else {
            // The view matrix maps x / z and y / z from 0 to 1 across the raster.
            const glm::vec3 p = glm::vec3(camera->GetViewMatrix() * glm::vec4(sun.position, 1.0f));
            // Near or behind the camera plane the division would blow up or mirror the point, so
            // the last position is kept.
            if (p.z > 0.01f) {
                flare->screenX = w * p.x / p.z;
                flare->screenY = h * p.y / p.z;
            }
        }
        Im3DEnd();
    }
    if (flare->screenX < -0.3f * w || flare->screenX > 1.3f * w || flare->screenY < -0.3f * h ||
        flare->screenY > 1.3f * h)
        hidden = true;
    // With a fade time of 200 the rate is 0.005, so a time step of 10 changes the fade by 0.05 and
    // a full fade takes 20 updates.
    if (hidden)
        flare->fade = std::max(flare->fade - timeStep * flare->rate, 0.0f);
    else
        flare->fade = std::min(flare->fade + timeStep * flare->rate, 1.0f);
}

void LensFlareGlare(LensFlare* flare) {
    if (!flare || !flare->enabled) return;
    const float g = flare->fade * flare->cosine8 * flare->glare;
    std::uint8_t table[256];
    std::memset(table, static_cast<std::uint8_t>(static_cast<int>(255.0f * g)), sizeof table);
    RenderStateSet(RsFogEnable, 1);
    RenderStateSet(RsFogColour, PackColour(255, 255, 238, 255));
    RenderStateSet(RsFogTable, reinterpret_cast<std::uintptr_t>(table));
}

void LensFlareRender(LensFlare* flare, Camera* camera) {
    if (!flare || !flare->enabled || flare->fade <= 0.0f || !camera || !camera->GetRaster()) {
        // Fog goes off here too, as LensFlareGlare may have turned it on for a flare that has
        // faded to 0.
        RenderStateSet(RsFogEnable, 0);
        return;
    }
    std::uintptr_t zTest = 1, zWrite = 1;
    RenderStateGet(RsZTestEnable, zTest);
    RenderStateGet(RsZWriteEnable, zWrite);
    RenderStateSet(RsZTestEnable, 0);
    RenderStateSet(RsZWriteEnable, 0);
    RenderStateSet(RsVertexAlphaEnable, 1);
    RenderStateSet(RsShadeMode, ShadeFlat);
    const int W = camera->GetRaster()->Width(), H = camera->GetRaster()->Height();
    glm::vec2 axis(static_cast<float>(W) / 2 - flare->screenX, static_cast<float>(H) / 2 - flare->screenY);
    const float length = glm::length(axis);
    // With the sun exactly at the centre there is no direction; a zero axis puts the sprites on
    // the sun instead of dividing by zero.
    axis = length > 0.0f ? axis / length : glm::vec2(0.0f);
    bool drawn = false;
    for (int i = 0; i < flare->count; ++i) {
        const LensFlareElement& e = flare->elements[i];
        const Raster* raster = e.texture ? e.texture->GetRaster() : nullptr;
        // The stored square is scaled before the root, so the offset grows with the angle to the
        // sun. A value of 160000 at a cosine of 0.75 gives t = 40000 and s = 200 pixels towards
        // the centre; -160000 gives 200 pixels the other way.
        const float t = (1.0f - flare->cosine) * e.signedSquaredDistance;
        const float s = t < 0.0f ? -std::sqrt(-t) : std::sqrt(t);
        const float cx = flare->screenX + s * axis.x, cy = flare->screenY + s * axis.y;
        const float rw = raster ? static_cast<float>(raster->Width()) : 0.0f;
        const float rh = raster ? static_cast<float>(raster->Height()) : 0.0f;
        // The fade scales the size, not the alpha. On an 800 x 600 raster a 64 x 64 texture with
        // size 1 and full fade has half sizes of 32 and 38.4, a sprite of 64 x 76 pixels.
        const float halfW = static_cast<float>(W) * flare->fade * e.size * 0.000625f * rw;
        const float halfH = static_cast<float>(H) * flare->fade * e.size * 0.001f * rh;
        if (cx - halfW > W || cx + halfW < 0 || cy - halfH > H || cy + halfH < 0) {
            // Sprites outside the raster are passed over until one has been drawn; after that the
            // first one outside ends the loop, so the elements are expected in order along the
            // axis.
            if (drawn) break;
            continue;
        }
        int x0 = static_cast<int>(cx - halfW), y0 = static_cast<int>(cy - halfH);
        int w = static_cast<int>(2 * halfW), h = static_cast<int>(2 * halfH);
        RenderStateSet(RsTextureRaster, reinterpret_cast<std::uintptr_t>(raster));
        float uLeft = 0, uRight = 1, vTop = 0, vBottom = 1;
        ClipSpan(x0, w, W, uLeft, uRight);
        ClipSpan(y0, h, H, vTop, vBottom);
        const float corners[4][4] = {{static_cast<float>(x0 + w), static_cast<float>(y0), uRight, vTop},
                                     {static_cast<float>(x0 + w), static_cast<float>(y0 + h), uRight, vBottom},
                                     {static_cast<float>(x0), static_cast<float>(y0 + h), uLeft, vBottom},
                                     {static_cast<float>(x0), static_cast<float>(y0), uLeft, vTop}};
        const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(e.alpha, 0.0f, 255.0f)));
        for (int k = 0; k < 4; ++k) {
            Im2DVertex& v = flare->vertices[k];
            v.x = corners[k][0];
            v.y = corners[k][1];
            v.u = corners[k][2];
            v.v = corners[k][3];
            v.colour = {255, 255, 255, alpha};
        }
        Im2DRenderPrimitive(PrimitiveType::TriFan, flare->vertices, 4);
        drawn = true;
    }
    RenderStateSet(RsZTestEnable, zTest);
    RenderStateSet(RsZWriteEnable, zWrite);
    RenderStateSet(RsFogEnable, 0);
}

void LensFlareRelease(LensFlare* flare) {
    if (!flare) return;
    for (int i = 0; i < flare->count && i < LensFlare::kMaxElements; ++i) {
        LensFlareElement& e = flare->elements[i];
        if (!e.texture) continue;
        // The engine call needs the pointer, so it comes before the reset; the null left behind
        // makes a second release do nothing.
        TextureDestroy(e.texture.get());
        e.texture.reset();
    }
}
