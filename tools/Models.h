#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Clump.h"
#include "tools/Picture.h"

namespace tools {

// The scene's fixed models and the ball. Each is one clump; the sky's root frame stands at
// the pitch centre with its z axis upwards, so that the sky turns about the vertical; the
// grass lies in world coordinates; the goal, ball and marker are placed by the system.
std::unique_ptr<engine::Clump> BuildSky();
std::unique_ptr<engine::Clump> BuildGrass(int variant);  // 1 to 3
std::unique_ptr<engine::Clump> BuildGoal();
std::unique_ptr<engine::Clump> BuildBall();
std::unique_ptr<engine::Clump> BuildMarker();

// One model file below models/, as the system names it, with the textures painted into the
// folder named after it.
struct ModelFile {
    const char* file;
    std::function<std::unique_ptr<engine::Clump>()> build;
    std::vector<std::pair<std::string, std::function<Picture()>>> textures;
};
bool WriteModelFile(const std::string& folder, const ModelFile& model);

// Writes the models and, beside each, the folder of its textures; false when a file could
// not be written.
bool WriteModels(const std::string& folder);

}  // namespace tools
