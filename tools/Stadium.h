#pragma once
#include <memory>
#include <string>

#include "engine/scene/World.h"

namespace tools {

// The stadium world: the ground round the pitch, advertising boards, four stands whose
// seats carry the crowd texture "crowd2", roofs over the long stands with the floodlights
// at the coronas' places, and closed corners.
std::unique_ptr<engine::World> BuildStadiumWorld();

// Writes "models/stadium.bsp" and its textures into models/stadium/ (with the crowd
// pictures "public_00" to "public_04"); false when a file could not be written.
bool WriteStadium(const std::string& folder);

}  // namespace tools
