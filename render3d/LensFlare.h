#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/Camera.h"
#include "engine/render/Immediate.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"

// The glare sprites laid out from the sun's screen position through the screen centre,
// fading in while the sun is in view and out when it leaves the view or is hidden.

struct LensFlareElement {
    std::shared_ptr<engine::Texture> texture;  // image with its mask
    float size = 0.0f;
    float signedSquaredDistance = 0.0f;  // sign(d) * (d * 800)^2 of the file's distance d
    float alpha = 0.0f;                  // the file's alpha * 255
};

struct LensFlare {
    static constexpr int kMaxElements = 16;
    static constexpr int kMaxName = 19;  // characters of a texture or mask name

    int enabled = 0;
    LensFlareElement elements[kMaxElements];
    int count = 0;
    glm::vec3 sunPosition{0.0f};   // offset from the camera to the sun, for the occlusion test
    glm::vec3 sunDirection{0.0f};  // unit vector towards the sun
    float screenX = 0.0f, screenY = 0.0f;  // the sun's last projected position in pixels
    float fade = 0.0f;
    float rate = 0.0f;  // fade change per time unit
    float glare = 0.0f;
    float cosine = 0.0f;   // view direction . sun direction
    float cosine8 = 0.0f;  // its 8th power
    engine::Im2DVertex vertices[4];
};

// The program's flare, all zero at start.
extern LensFlare g_LensFlare;

// The flare file (text, read a line of at most 79 characters at a time):
//   fade time (time units of a full fade), glare factor, element count, then one line an
//   element: distance, size, alpha (0..1), texture name, mask name (names of at most 19
//   characters, read from the image path "textures\"). A finite number outside the range the
//   drawing is built for is taken at its nearer end: fade time 0 to 100000, glare 0 to 100,
//   distance -100 to 100, size 0 to 100, alpha 0 to 1. Of more than 16 elements the first 16
//   are kept.
// 1 when loaded, and when there is no file name or no file (the flare stays disabled); 0
// for a bad file (a line missing, a value short, a number not finite, a count of 0 or less,
// a name too long, a texture missing), whose textures are destroyed again.
int LensFlareLoad(LensFlare* flare, const char* fileName);
void LensFlareUpdate(LensFlare* flare, engine::Camera* camera, float timeStep);
// Tints what is drawn next towards (255, 255, 238) by the flare's glare, through fog.
void LensFlareGlare(LensFlare* flare);
void LensFlareRender(LensFlare* flare, engine::Camera* camera);
void LensFlareRelease(LensFlare* flare);
// Marks the flag as hit and stops the search.
bool LensFlareHitCallback(const engine::Intersection& intersection, int* hit);
