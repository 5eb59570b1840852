/*
 * Gives the agents one way to keep a model's bounding box current and to draw that model.
 */
#include "agents/AgentModel.h"

#include <cstdlib>

#include "platform/TickCount.h"

namespace {

constexpr std::uint32_t kBoxRefreshMs = 3000;

}  // namespace

void RefreshModelBox(CModel3D& model, CBox3D& box, std::uint32_t& boxTick, int jitterMask) {
    const std::uint32_t now = platform::GetTickCount();
    if (static_cast<std::uint32_t>(now - boxTick) <= kBoxRefreshMs) return;
    model.GetBoundingBox(box);
    // With a mask of 100 (64 + 32 + 4) the shift is between 0 and 100 ms, so the box is due again
    // after 2900 to 3000 ms.
    boxTick = now - static_cast<std::uint32_t>(std::rand() & jitterMask);
}

void DrawAgentModel(CModel3D& model, const CBox3D& box, int drawBox, int drawWires) {
    if (drawBox == 1) model.DrawBoundingBox(&box);
    if (drawWires == 1) {
        model.DrawWireframe();
        return;
    }
    if (engine::Clump* clump = model.GetClump()) clump->Render();
}
