/*
 * Passes view settings on to the CRwCamera it owns and remembers them for the getters.
 * CreateCamera applies none of them, so they have to be set after it, or Apply called. Clip
 * distances set while there is no engine camera are dropped.
 */
#include "render3d/CCamera3D.h"

namespace {
constexpr float kAspect = 4.0f / 3.0f;
}

CCamera3D::CCamera3D() { Apply(); }

CCamera3D::~CCamera3D() { DestroyCamera(); }

void CCamera3D::Apply() {
    SetFarClip(m_fFarClip);
    SetNearClip(m_fNearClip);
    SetViewWindow(m_fViewWindow);
}

int CCamera3D::CreateCamera(int width, int height, int zBuffer) {
    if (m_pCamera) m_pCamera->Destroy();
    m_pCamera = std::make_unique<CRwCamera>();
    return m_pCamera->Create(width, height, zBuffer) ? 1 : 0;
}

int CCamera3D::Resize(float viewWindow) {
    if (m_pCamera) m_pCamera->Resize(nullptr, viewWindow, kAspect);
    return 0;
}

void CCamera3D::SetFarClip(float distance) {
    if (!EngineCamera()) return;
    EngineCamera()->SetFarClipPlane(distance);
    m_fFarClip = distance;
}

void CCamera3D::SetNearClip(float distance) {
    if (!EngineCamera()) return;
    EngineCamera()->SetNearClipPlane(distance);
    m_fNearClip = distance;
}

void CCamera3D::Pan(float angle) {
    if (EngineCamera()) m_pCamera->Pan(angle, nullptr);
}

void CCamera3D::Tilt(float angle) {
    if (EngineCamera()) m_pCamera->Tilt(angle, nullptr);
}

int CCamera3D::SetViewWindow(float viewWindow) {
    // Kept even without a camera, so a later Apply can use it. Resize alone changes the camera and
    // leaves this field as it was.
    m_fViewWindow = viewWindow;
    Resize(viewWindow);
    return 0;
}

int CCamera3D::SetPosition(const CPoint3D& position) {
    // Without a camera the former position stays recorded.
    if (!m_pCamera) return 0;
    m_pCamera->SetPosition(position.x, position.y, position.z);
    m_position = position;
    return 1;
}

int CCamera3D::DestroyCamera() {
    if (m_pCamera) m_pCamera->Destroy();
    m_pCamera.reset();
    return 1;
}
