/*
 * Declares the owner of a single camera that may be absent. The object outlives its camera: it can
 * be used before CreateCamera and after DestroyCamera.
 */
#pragma once
#include <memory>

#include "common/Point3D.h"
#include "render3d/CRwCamera.h"

// The stadium's view camera: a CRwCamera with the position, view window and clip
// distances last applied.
class CCamera3D {
public:
    CCamera3D();
    virtual ~CCamera3D();
    CCamera3D(const CCamera3D&) = delete;
    CCamera3D& operator=(const CCamera3D&) = delete;

    void Apply();
    int CreateCamera(int width, int height, int zBuffer);
    int Resize(float viewWindow);
    void SetFarClip(float distance);
    void SetNearClip(float distance);
    void Pan(float angle);
    void Tilt(float angle);
    int SetViewWindow(float viewWindow);
    int SetPosition(const CPoint3D& position);
    int DestroyCamera();

    // Null while no camera exists. Ownership stays here, and the next CreateCamera or
    // DestroyCamera ends the pointer's life.
    CRwCamera* GetCamera() const { return m_pCamera.get(); }
    const CPoint3D& GetPosition() const { return m_position; }
    float GetViewWindow() const { return m_fViewWindow; }
    // The last distance that reached an engine camera, or the default before that.
    float GetFarClip() const { return m_fFarClip; }
    float GetNearClip() const { return m_fNearClip; }

private:
    engine::Camera* EngineCamera() const { return m_pCamera ? m_pCamera->GetCamera() : nullptr; }

    CPoint3D m_position{0, 0, 0};
    std::unique_ptr<CRwCamera> m_pCamera;
    float m_fViewWindow = 0.6f;
    float m_fFarClip = 150.0f;
    float m_fNearClip = 0.5f;
};
