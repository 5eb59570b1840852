/*
 * Keeps an ambient light, a directional light and the latter's frame in file-level pointers that
 * own them, while the world is handed plain pointers. The lights must therefore leave the world
 * before they are destroyed, which DestroyLights takes care of.
 */
#include "render3d/SceneLights.h"

#include <memory>

using namespace engine;

namespace {

std::unique_ptr<Light> g_ambient;
std::unique_ptr<Light> g_directional;
std::unique_ptr<Frame> g_directionalFrame;

}  // namespace

World* CreateLights(World* world) {
    if (!world) return nullptr;
    g_ambient = Light::Create(Light::Type::Ambient);
    if (!g_ambient) return nullptr;
    g_ambient->SetFlags(LightAtomics | LightWorld);
    g_ambient->SetColour({1.0f, 1.0f, 1.0f});
    g_directional = Light::Create(Light::Type::Directional);
    // A failure from here on undoes what was made before it; the world has not been touched yet.
    if (!g_directional) {
        g_ambient.reset();
        return nullptr;
    }
    g_directional->SetFlags(LightAtomics);
    g_directional->SetColour({0.1f, 0.1f, 0.1f});
    g_directional->SetRadius(2.0f);
    g_directionalFrame = Frame::Create();
    if (!g_directionalFrame) {
        g_directional.reset();
        g_ambient.reset();
        return nullptr;
    }
    g_directional->SetFrame(g_directionalFrame.get());
    // Turns the light by 160 degrees: sin 160 = 0.342 and cos 160 = -0.940 are its y and z.
    g_directionalFrame->Rotate({-1.0f, 0.0f, 0.0f}, 160.0f, Combine::Precat);
    world->AddLight(g_ambient.get());
    world->AddLight(g_directional.get());
    // Clears the LightWorld flag set above, so the ambient light starts on atomics alone.
    SetAmbientLightsWorld(0);
    return world;
}

void SetAmbientLightsWorld(int on) {
    if (!g_ambient) return;
    unsigned flags = g_ambient->GetFlags();
    flags = on ? flags | LightWorld : flags & ~static_cast<unsigned>(LightWorld);
    g_ambient->SetFlags(flags);
}

World* DestroyLights(World* world) {
    if (!world) return nullptr;
    if (g_ambient) {
        world->RemoveLight(g_ambient.get());
        g_ambient.reset();
    }
    if (g_directional) {
        // The light lets go of its frame first, so it does not point at a destroyed one.
        g_directional->SetFrame(nullptr);
        g_directionalFrame.reset();
        world->RemoveLight(g_directional.get());
        g_directional.reset();
    }
    return world;
}

Light* GetAmbientLight() { return g_ambient.get(); }
Light* GetDirectionalLight() { return g_directional.get(); }
