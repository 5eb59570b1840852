#pragma once
#include "engine/scene/Light.h"
#include "engine/scene/World.h"

// The stadium's two lights for the whole run: a white ambient light and a dim directional
// light shining along (0, 0.342, -0.940).
engine::World* CreateLights(engine::World* world);
void SetAmbientLightsWorld(int on);
engine::World* DestroyLights(engine::World* world);

engine::Light* GetAmbientLight();
engine::Light* GetDirectionalLight();
