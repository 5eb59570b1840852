#pragma once
#include <cstdint>

#include "render3d/CModel3D.h"

// The sky dome: turns by 0.15 degree about its Z axis whenever more than 100 ms have
// passed since its last step, and stays where it is.
class CSkyModel3D : public CModel3D {
public:
    CSkyModel3D();
    ~CSkyModel3D() override;

    void SetPosition(float x, float y, float z) override;
    virtual void Animate();

private:
    std::uint32_t m_dwLastTick;
};
