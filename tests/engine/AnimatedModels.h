#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Clump.h"

// A skinned test figure: a square of half size h in the plane z = 0 facing -z on the root
// frame (0), with two child frames: 1 moves the top two corners, 2 the bottom two; frame 3 is
// a child of frame 1. Each animation moves one frame from where it rests (key 0) by `move`
// at its end.
struct AnimSpec {
    std::string name;
    int frame = 0;
    float duration = 1.0f;
    glm::vec3 move{0.0f};
};
std::unique_ptr<engine::Clump> MakeSkinnedQuad(float h, engine::RGBA colour, const std::vector<AnimSpec>& animations);
// Writes the clump to a model file.
bool SaveClump(const engine::Clump& clump, const std::string& path);
std::unique_ptr<engine::Clump> LoadClump(const std::string& path);
