#pragma once
#include <memory>

#include "engine/scene/Frame.h"
#include "engine/render/Raster.h"

namespace engine {

class World;

enum CameraClear : int { ClearImage = 1, ClearZ = 2 };

// Looks along its frame's at axis with its up axis up; its right axis points to the left of
// the picture. The view window is the half-extent of the view at distance 1.
class Camera {
public:
    static std::unique_ptr<Camera> Create();
    ~Camera();  // leaves its world
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    Frame* GetFrame() const { return frame_; }
    void SetFrame(Frame* frame) { frame_ = frame; }
    Raster* GetRaster() const { return raster_; }
    void SetRaster(Raster* raster) { raster_ = raster; }
    Raster* GetZRaster() const { return zRaster_; }
    void SetZRaster(Raster* raster) { zRaster_ = raster; }
    const glm::vec2& GetViewWindow() const { return viewWindow_; }
    void SetViewWindow(const glm::vec2& vw) { viewWindow_ = vw; }
    float GetNearClipPlane() const { return near_; }
    void SetNearClipPlane(float d) { near_ = d; }
    float GetFarClipPlane() const { return far_; }
    void SetFarClipPlane(float d) { far_ = d; }
    World* GetWorld() const { return world_; }

    // World to camera space: x / z and y / z run from 0 to 1 across the raster (left to
    // right, top to bottom) for points in view.
    glm::mat4 GetViewMatrix() const;
    // World to OpenGL clip space.
    glm::mat4 GetViewProjection() const;

    bool Clear(const RGBA& colour, int mode);
    bool BeginUpdate();  // makes this the camera that rendering draws into
    bool EndUpdate();
    // Blits the image raster to the host's framebuffer, scaled to its size.
    bool ShowRaster(void* window, unsigned flags);

    static Camera* Current();

private:
    friend class World;
    Camera() = default;
    bool BindTarget();
    Frame* frame_ = nullptr;
    Raster* raster_ = nullptr;
    Raster* zRaster_ = nullptr;
    glm::vec2 viewWindow_{1.0f, 1.0f};
    float near_ = 0.05f;
    float far_ = 10.0f;
    World* world_ = nullptr;
    unsigned fbo_ = 0;
    unsigned fboGeneration_ = 0;
    unsigned fboColour_ = 0;
    unsigned fboDepth_ = 0;
};

}  // namespace engine
