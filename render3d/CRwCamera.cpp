/*
 * Builds an engine camera whose image and Z rasters are windows cut from full-size parents, then
 * resizes, moves, turns and dismantles it. Create comes first, since the other methods change
 * nothing while there is no camera. Resize cuts the windows anew from the parents that Create
 * allocated, so it allocates no raster of its own. Pan and Tilt share Turn and differ just in the
 * axis.
 */
#include "render3d/CRwCamera.h"

#include "engine/core/Engine.h"

using namespace engine;

CRwCamera::CRwCamera() = default;

CRwCamera::~CRwCamera() {
    if (m_pCamera) Destroy();
}

Camera* CRwCamera::Create(int width, int height, int zBuffer) {
    const Rect rect{0, 0, width, height};
    m_pCamera = Camera::Create();
    m_pFrame = Frame::Create();
    m_pCamera->SetFrame(m_pFrame.get());
    m_pRaster = Raster::Create(0, 0, 0, RasterType::Camera);
    m_pRasterParent = Raster::Create(width, height, 0, RasterType::Camera);
    // A failed cut leaves the camera without a raster, which the completeness check below turns
    // into a null result.
    if (m_pRaster && m_pRasterParent && m_pRaster->SubRaster(*m_pRasterParent, rect)) m_pCamera->SetRaster(m_pRaster.get());
    if (zBuffer) {
        m_pZRaster = Raster::Create(0, 0, 0, RasterType::ZBuffer);
        m_pZRasterParent = Raster::Create(width, height, 0, RasterType::ZBuffer);
        if (m_pZRaster && m_pZRasterParent && m_pZRaster->SubRaster(*m_pZRasterParent, rect))
            m_pCamera->SetZRaster(m_pZRaster.get());
    }
    const bool complete = m_pCamera->GetFrame() && m_pCamera->GetRaster() && (!zBuffer || m_pCamera->GetZRaster());
    if (!complete) {
        Destroy();
        return nullptr;
    }
    return m_pCamera.get();
}

// An exclusive video mode overrides rect, and a null rect keeps the current raster size. aspect
// counts in exclusive mode alone.
void CRwCamera::Resize(const CameraRect* rect, float viewWindow, float aspect) {
    if (!m_pCamera) return;
    Rect r;
    VideoMode mode;
    const bool exclusive = GetVideoModeInfo(mode, GetCurrentVideoMode()) && (mode.flags & VideoModeExclusive);
    if (exclusive)
        r = {0, 0, mode.width, mode.height};
    else if (rect)
        r = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
    else if (m_pCamera->GetRaster())
        r = {0, 0, m_pCamera->GetRaster()->Width(), m_pCamera->GetRaster()->Height()};
    if (r.w <= 0 || r.h <= 0) return;
    glm::vec2 vw;
    // When not exclusive, the longer side gets viewWindow: 800 x 600 with 0.5 gives 0.5 x 0.375.
    if (exclusive)
        vw = {viewWindow, viewWindow / aspect};
    else if (r.w > r.h)
        vw = {viewWindow, viewWindow * r.h / r.w};
    else
        vw = {viewWindow * r.w / r.h, viewWindow};
    if (m_pRaster && m_pRasterParent) m_pRaster->SubRaster(*m_pRasterParent, r);
    if (m_pZRaster && m_pZRasterParent) m_pZRaster->SubRaster(*m_pZRasterParent, r);
    m_pCamera->SetViewWindow(vw);
}

int CRwCamera::SetPosition(float x, float y, float z) {
    if (m_pCamera && m_pCamera->GetFrame()) m_pCamera->GetFrame()->Translate({x, y, z}, Combine::Replace);
    return 0;
}

void CRwCamera::Turn(float angle, const CPoint3D* centre, bool aboutUp) {
    if (!m_pCamera || !m_pCamera->GetFrame()) return;
    Frame* frame = m_pCamera->GetFrame();
    // Copied before the frame moves; a null centre turns the camera on the spot.
    const glm::vec3 c = centre ? glm::vec3(centre->x, centre->y, centre->z) : Pos(frame->GetMatrix());
    frame->Translate(-c, Combine::Postcat);
    const glm::mat4& m = frame->GetMatrix();
    // The axis is the camera's own, so a Pan after a Tilt turns about the tilted up vector.
    MatrixRotate(frame->GetMatrix(), aboutUp ? Up(m) : Right(m), angle, Combine::Postcat);
    frame->Translate(c, Combine::Postcat);
}

void CRwCamera::Pan(float angle, const CPoint3D* centre) { Turn(angle, centre, true); }

void CRwCamera::Tilt(float angle, const CPoint3D* centre) { Turn(angle, centre, false); }

int CRwCamera::Destroy() {
    if (m_pCamera) {
        // Detached first, so that the camera holds no pointer to a frame or raster already freed.
        m_pCamera->SetFrame(nullptr);
        m_pCamera->SetRaster(nullptr);
        m_pCamera->SetZRaster(nullptr);
    }
    m_pFrame.reset();
    m_pRaster.reset();
    m_pRasterParent.reset();
    m_pZRaster.reset();
    m_pZRasterParent.reset();
    m_pCamera.reset();
    return 1;
}
