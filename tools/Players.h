#pragma once
#include <memory>
#include <string>

#include "engine/scene/Clump.h"

namespace tools {

// The player model: a humanoid of boxes skinned to a frame hierarchy under the root frame
// (which the system places), facing +z, its soles 7.2 below the origin. The root's one child,
// the pelvis, and every frame below it carry the 25 animations the player's body sequences
// and transitions play by index. Textures: shirt1a (the shirt), shirt1b (its back, where the
// number goes), leg1a (shorts above, socks below), skin, face, hair, boot.
std::unique_ptr<engine::Clump> BuildPlayer();

// The frames of the player model, in the clump's order.
enum PlayerFrame : int {
    kRoot, kPelvis, kChest, kHead, kThighL, kShinL, kThighR, kShinR, kUpperArmL, kForearmL, kUpperArmR, kForearmR,
    kPlayerFrames
};

// The animations by index, as the player's body table names them.
extern const char* const kPlayerAnimations[25];

// Writes models/PlayerA.DFF and models/PlayerB.DFF with their texture folders, each holding
// the textures of both teams: team A's shirt1a, leg1a and numbers shirt1b01 to shirt1b11,
// team B's shirt2a, leg2a and shirt2b01 to shirt2b11. False when a file could not be written.
bool WritePlayers(const std::string& folder);

}  // namespace tools
