/*
 * A frame, a view window and two clip distances become matrices here, and the camera's rasters
 * become the OpenGL draw target. BeginUpdate binds that target and makes the camera the current
 * view; EndUpdate draws what is still queued and then clears the view. Clear and ShowRaster bind
 * the target themselves, so they need no open update.
 */
#include "engine/scene/Camera.h"

#include <epoxy/gl.h>

#include "engine/render/Context.h"
#include "engine/render/RasterContext.h"
#include "engine/render/Renderer.h"

namespace engine {

std::unique_ptr<Camera> Camera::Create() { return std::unique_ptr<Camera>(new Camera()); }

Camera::~Camera() {
    if (worldCameras_) std::erase(*worldCameras_, this);
    if (renderer::CurrentView() == this) renderer::SetCurrentView(nullptr);
    // A framebuffer name from an earlier context generation is left alone, since the same number
    // may belong to another object in the present context.
    if (fbo_ && fboGeneration_ == ContextGeneration()) glDeleteFramebuffers(1, &fbo_);
}

// Only cameras open updates, so the current view is a camera.
Camera* Camera::Current() { return static_cast<Camera*>(renderer::CurrentView()); }

glm::mat4 Camera::GetWorldToCamera() const { return frame_ ? glm::inverse(frame_->GetLTM()) : glm::mat4(1.0f); }

glm::mat4 Camera::GetViewMatrix() const {
    const glm::mat4 toCamera = GetWorldToCamera();
    glm::mat4 m(0.0f);
    // Dividing by z afterwards gives x / z = 0.5 - 0.5 * X / (window.x * Z). With a window of 1, a
    // point at X = 1, Z = 1 lands on 0, the left edge, and X = -1 on 1, the right edge.
    m[0][0] = -0.5f / viewWindow_.x;
    m[1][1] = -0.5f / viewWindow_.y;
    m[2][0] = 0.5f;
    m[2][1] = 0.5f;
    m[2][2] = 1.0f;
    m[3][3] = 1.0f;
    return m * toCamera;
}

glm::mat4 Camera::GetViewProjection() const {
    const glm::mat4 toCamera = GetWorldToCamera();
    const float n = near_, f = far_;
    glm::mat4 p(0.0f);
    p[0][0] = -1.0f / viewWindow_.x;  // the right axis points to the left of the picture
    p[1][1] = 1.0f / viewWindow_.y;
    // With w equal to camera-space z, this row maps the near plane to -1 and the far plane to 1
    // after the divide. The two distances must differ, and near must not be 0.
    p[2][2] = (f + n) / (f - n);
    p[2][3] = 1.0f;
    p[3][2] = -2.0f * f * n / (f - n);
    return p * toCamera;
}

bool Camera::BindTarget() {
    if (!raster_ || raster_->Type() != RasterType::Camera || !raster_->GlName()) return false;
    if (raster_->Width() <= 0 || raster_->Height() <= 0) return false;
    const unsigned colour = raster_->GlName();
    const unsigned depth = zRaster_ ? zRaster_->GlName() : 0;
    if (!fbo_ || fboGeneration_ != ContextGeneration()) {
        fboGeneration_ = ContextGeneration();
        glGenFramebuffers(1, &fbo_);
        // Zeroing the remembered names forces the attachments below to be made, as colour is never
        // 0 at this point.
        fboColour_ = fboDepth_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (colour != fboColour_ || depth != fboDepth_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        fboColour_ = colour;
        fboDepth_ = depth;
    }
    const Rect& r = raster_->GetRect();
    // OpenGL counts rows from the bottom and the rectangle from the top: in a parent 480 high, y =
    // 0 with h = 100 gives 380.
    glViewport(r.x, raster_->GetParent()->PixelHeight() - r.y - r.h, r.w, r.h);
    return true;
}

bool Camera::Clear(const RGBA& colour, int mode) {
    if (!BindTarget()) return false;
    const Rect& r = raster_->GetRect();
    // glClear ignores the viewport, so the scissor keeps it inside the raster's rectangle. It does
    // obey the write masks, which is why they are opened before the clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, raster_->GetParent()->PixelHeight() - r.y - r.h, r.w, r.h);
    GLbitfield bits = 0;
    if (mode & ClearImage) {
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((mode & ClearZ) && zRaster_) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

bool Camera::BeginUpdate() {
    if (!EngineStarted() || !BindTarget()) return false;
    renderer::SetCurrentView(this);
    return true;
}

bool Camera::EndUpdate() {
    if (renderer::CurrentView() != this) return false;
    // The queue goes out before the view is cleared, while this camera is still the one being
    // drawn through.
    renderer::FlushBatch();
    renderer::SetCurrentView(nullptr);
    return true;
}

bool Camera::ShowRaster(void*, unsigned) {
    Host* host = GetHost();
    if (!host || !EngineStarted() || !BindTarget()) return false;
    // A host that shows pictures itself takes the pixels; for one that does not, they are drawn
    // with a program of the engine's own rather than blitted: the driver builds its blit code
    // anew in every process, while the program's comes from its shader cache.
    const PixelTarget target = host->ShowTarget();
    const bool shown = target.bits ? RasterReadShown(raster_, target)
                                   : RasterShow(raster_, host->Framebuffer(), host->Width(), host->Height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return shown;
}

}  // namespace engine
