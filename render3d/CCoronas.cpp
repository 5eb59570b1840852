/*
 * Draws glowing lights as flat sprites added onto the finished picture. The records, the texture
 * and the clock are shared by all CCoronas objects, so Init, Update or Release on one affects the
 * others. Init must succeed before Render has a texture; Update then works out each light's fade,
 * and Render sends the visible ones through CoronaDrawOne, which projects the position, to
 * CoronaDrawQuad, which clips and submits the sprite.
 */
#include "render3d/CCoronas.h"

#include <memory>

#include "engine/render/Immediate.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

CoronaRecord At(float x, float y, float z) {
    CoronaRecord c;
    c.position = {x, y, z};
    return c;
}

// The default positions, relative to the world's origin.
CoronaRecord g_coronas[CCoronas::kCount] = {
    At(0, 109, -140),   At(0, 109, 140),   At(70, 109, -140),  At(70, 109, 140),   At(-70, 109, -140),
    At(-70, 109, 140), At(140, 109, -140), At(140, 109, 140), At(-140, 109, -140), At(-140, 109, 140),
};
std::shared_ptr<Texture> g_texture;
Raster* g_raster = nullptr;
float g_clock = 0.0f;

constexpr float kRetestInterval = 0.3f;

// Moves a sprite corner coordinate outside 0 .. limit onto the edge, with its texture
// coordinate moved by the part cut off.
void ClipToEdge(float& p, float& t, float limit, float size) {
    // With a size of 100, a left corner at -25 moves to 0 and its texture coordinate to 0.25. A
    // sprite wholly past one edge has both corners moved onto it and covers nothing.
    if (p < 0) {
        t = -p / size;
        p = 0;
    } else if (p > limit) {
        t = 1 - (p - limit) / size;
        p = limit;
    }
}

}  // namespace

// The index is used as it comes and must lie in 0 to kCount - 1. The caller gets the shared record
// itself, not a copy.
CoronaRecord& GetCorona(int index) { return g_coronas[index]; }
float GetCoronaClock() { return g_clock; }

CCoronas::CCoronas() : m_strPath("./textures/") {}

CCoronas::~CCoronas() = default;

void CCoronas::SetPath(const std::string& folder) { m_strPath = folder; }

int CCoronas::Init(World* world) {
    ImageSetPath(m_strPath);
    auto texture = TextureRead("corona", "coronam");
    if (!texture) return 0;
    g_texture = std::move(texture);
    g_raster = g_texture->GetRaster();
    const glm::vec3 origin = world ? world->GetOrigin() : glm::vec3(0.0f);
    for (CoronaRecord& c : g_coronas) {
        c.visible = 1;
        c.colour = {255, 255, 255, 255};
        c.size = 100.0f;
        // Just below zero, so that the first Update tests the record even while the clock still
        // stands at 0.
        c.nextTest = -0.01f;
        c.position += origin;
    }
    return 1;
}

int CCoronas::SetCorona(int index, float x, float y, float z, float size) {
    if (index < 0 || index >= kCount) return 0;
    CoronaRecord& c = g_coronas[index];
    c.visible = 1;
    c.size = size;
    c.position = {x, y, z};
    return 1;
}

int CCoronas::EnableAll(int value) {
    // Only the low byte counts, so 256 switches the lights off. The value holds until Update next
    // tests the record.
    for (CoronaRecord& c : g_coronas) c.visible = value & 0xFF;
    return 1;
}

// Every corona counts as visible wherever the camera is: nothing hides a floodlight.
int CoronaTestVisibility(int, Camera*) { return 1; }

void CCoronas::Update(Camera* camera, float timeStep) {
    for (int i = 0; i < kCount; ++i) {
        CoronaRecord& c = g_coronas[i];
        if (g_clock > c.nextTest) {
            const int visible = CoronaTestVisibility(i, camera);
            // Set only on the change from hidden to visible, so a light that stays visible does
            // not begin its fade again.
            if (visible && !c.visible) c.visibleSince = g_clock;
            c.visible = visible;
            c.nextTest = g_clock + kRetestInterval;
        }
    }
    for (CoronaRecord& c : g_coronas) {
        if (c.visible) {
            c.lastVisible = g_clock;
            const float d = g_clock - c.visibleSince;
            // Fades in over 0.2 of clock time: 0.1 after appearing, the fade is 0.5.
            c.fade = d > 0.2f ? 1.0f : 5.0f * d;
        } else {
            const float d = g_clock - c.lastVisible;
            // Fades out faster, over 0.125: the fade is 0.5 at 0.0625 after the light was last
            // visible.
            if (d < 0.125f) c.fade = 1.0f - 8.0f * d;
        }
    }
    // Moved on last, so that all records in one call are judged at the same time.
    g_clock += timeStep;
}

int CCoronas::Render(Camera* camera) {
    RenderStateSet(RsAlphaPrimitiveBuffer, 1);
    RenderStateSet(RsZWriteEnable, 0);
    // Without the depth test, nothing already drawn in front of a light cuts into its glow.
    RenderStateSet(RsZTestEnable, 0);
    std::uintptr_t src = BlendOne, dest = BlendOne;
    RenderStateGet(RsSrcBlend, src);
    RenderStateGet(RsDestBlend, dest);
    RenderStateSet(RsVertexAlphaEnable, 1);
    // One and one add the sprite to the picture, so black parts of the texture leave it unchanged.
    RenderStateSet(RsSrcBlend, BlendOne);
    RenderStateSet(RsDestBlend, BlendOne);
    RenderStateSet(RsTextureFilter, FilterLinear);
    RenderStateSet(RsTextureRaster, reinterpret_cast<std::uintptr_t>(g_raster));
    for (int i = 0; i < kCount; ++i)
        if (g_coronas[i].visible) CoronaDrawOne(i, camera, g_coronas[i].size);
    // Only the blend factors return to their former values; the other states are set to fixed
    // ones, whatever they were before.
    RenderStateSet(RsSrcBlend, src);
    RenderStateSet(RsDestBlend, dest);
    RenderStateSet(RsVertexAlphaEnable, 0);
    RenderStateSet(RsZWriteEnable, 1);
    RenderStateSet(RsZTestEnable, 1);
    RenderStateSet(RsAlphaPrimitiveBuffer, 1);
    return 1;
}

int CCoronas::Release() {
    if (g_texture) TextureDestroy(g_texture.get());
    g_texture.reset();
    // The raster came from the texture just dropped, so the pointer must not outlive it.
    g_raster = nullptr;
    return 1;
}

void CoronaDrawOne(int index, Camera* camera, float size) {
    if (!camera || !camera->GetRaster()) return;
    const float nearClip = camera->GetNearClipPlane(), farClip = camera->GetFarClipPlane();
    const Raster* raster = camera->GetRaster();
    const glm::vec3 p = glm::vec3(camera->GetViewMatrix() * glm::vec4(g_coronas[index].position, 1.0f));
    // With a positive near plane this also turns away points behind the camera and keeps p.z from
    // being zero in the divisions below.
    if (!(nearClip < p.z && p.z < farClip)) return;
    const int w = raster->Width(), h = raster->Height();
    // The view matrix already includes the projection's scale and offset: x 50 at depth 100 on a
    // raster 640 wide gives 320, the middle.
    const float sx = static_cast<float>(w) * p.x / p.z + static_cast<float>(raster->GetRect().x);
    const float sy = static_cast<float>(h) * p.y / p.z + static_cast<float>(raster->GetRect().y);
    CoronaDrawQuad(&g_coronas[index], sx, sy, w, h, nearClip, size);
}

void CoronaDrawQuad(const CoronaRecord* corona, float sx, float sy, int width, int height, float nearClip, float size) {
    // The size is in pixels and is not divided by depth, so a distant light looks as large as a
    // near one.
    const float half = size * 0.5f;
    const float z = Im2DGetNearScreenZ();
    const float recipZ = 1.0f / nearClip;
    // The blend factors ignore alpha, so the fade has to darken the colour itself: 255 at a fade
    // of 0.5 becomes 127.
    const auto level = [&](std::uint8_t c) { return static_cast<std::uint8_t>(static_cast<float>(c) * corona->fade); };
    const RGBA colour{level(corona->colour.r), level(corona->colour.g), level(corona->colour.b), 255};
    Im2DVertex v[4] = {
        {sx - half, sy - half, z, recipZ, colour, 0, 0},
        {sx - half, sy + half, z, recipZ, colour, 0, 1},
        {sx + half, sy + half, z, recipZ, colour, 1, 1},
        {sx + half, sy - half, z, recipZ, colour, 1, 0},
    };
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (Im2DVertex& p : v) {
        ClipToEdge(p.x, p.u, w, size);
        ClipToEdge(p.y, p.v, h, size);
    }
    Im2DRenderPrimitive(PrimitiveType::TriFan, v, 4);
}
