#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Camera.h"
#include "engine/scene/World.h"

// One floodlight glow. Clock values are in the caller's time units.
struct CoronaRecord {
    glm::vec3 position{0.0f};  // world position of the light
    int visible = 0;
    float visibleSince = 0.0f;  // clock when it last became visible
    float lastVisible = 0.0f;   // clock of the last update that found it visible
    float nextTest = 0.0f;      // clock after which the visibility is tested again
    float fade = 0.0f;          // brightness factor 0..1
    float size = 0.0f;          // edge length of the sprite in pixels
    engine::RGBA colour;        // at full brightness; alpha is not drawn
};

// The stadium's ten floodlight glows: screen-facing sprites of one texture added over the
// frame at the projected positions of ten world points, fading in and out. The coronas,
// their texture and their clock are one set for the whole program.
class CCoronas {
public:
    static constexpr int kCount = 10;

    CCoronas();
    virtual ~CCoronas();

    void SetPath(const std::string& folder);
    const std::string& GetPath() const { return m_strPath; }
    // Reads the texture "corona" with the mask "coronam" from the folder and resets the
    // coronas, their positions moved by the world's origin; 0 when the texture is missing.
    int Init(engine::World* world);
    // Absolute world position; 0 for an index outside 0 to 9.
    int SetCorona(int index, float x, float y, float z, float size);
    int EnableAll(int value);
    void Update(engine::Camera* camera, float timeStep);
    int Render(engine::Camera* camera);
    int Release();

private:
    std::string m_strPath;
};

CoronaRecord& GetCorona(int index);  // index 0 to 9
float GetCoronaClock();
int CoronaTestVisibility(int index, engine::Camera* camera);
void CoronaDrawOne(int index, engine::Camera* camera, float size);
void CoronaDrawQuad(const CoronaRecord* corona, float screenX, float screenY, int width, int height, float nearClip,
                    float size);
