#pragma once
#include <cstdint>

#include "common/Box.h"
#include "render3d/CModel3D.h"

// Drawing shared by the agents that show a model: the model's box is measured again every
// 3 s, from a tick moved back by rand() & jitterMask ms so that the agents spread the work.
void RefreshModelBox(CModel3D& model, CBox3D& box, std::uint32_t& boxTick, int jitterMask);
// The box when asked; then the wire mesh instead of the model, or else the model's clump.
void DrawAgentModel(CModel3D& model, const CBox3D& box, int drawBox, int drawWires);
