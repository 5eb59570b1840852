/*
 * Paces the dome by elapsed ticks: a late Animate call still makes one step and missed time is
 * dropped.
 */
#include "render3d/CSkyModel3D.h"

#include "platform/TickCount.h"

CSkyModel3D::CSkyModel3D() : m_dwLastTick(platform::GetTickCount()) {}

CSkyModel3D::~CSkyModel3D() = default;

void CSkyModel3D::SetPosition(float, float, float) {}

void CSkyModel3D::Animate() {
    if (platform::GetTickCount() - m_dwLastTick > 100) {
        RotateZ(0.15f);
        m_dwLastTick = platform::GetTickCount();
    }
}
