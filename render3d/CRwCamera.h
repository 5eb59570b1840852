#pragma once
#include <memory>

#include "common/Point3D.h"
#include "engine/scene/Camera.h"

// A window rectangle in pixels.
struct CameraRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One engine camera with its frame, its image raster and its Z raster, each cut from a
// full-size parent.
class CRwCamera {
public:
    CRwCamera();
    virtual ~CRwCamera();
    CRwCamera(const CRwCamera&) = delete;
    CRwCamera& operator=(const CRwCamera&) = delete;

    engine::Camera* Create(int width, int height, int zBuffer);
    void Resize(const CameraRect* rect, float viewWindow, float aspect);
    int SetPosition(float x, float y, float z);
    void Pan(float angle, const CPoint3D* centre);
    void Tilt(float angle, const CPoint3D* centre);
    int Destroy();

    engine::Camera* GetCamera() const { return m_pCamera.get(); }

private:
    void Turn(float angle, const CPoint3D* centre, bool aboutUp);

    std::unique_ptr<engine::Camera> m_pCamera;
    std::unique_ptr<engine::Frame> m_pFrame;
    std::unique_ptr<engine::Raster> m_pRaster, m_pRasterParent;
    std::unique_ptr<engine::Raster> m_pZRaster, m_pZRasterParent;
};
