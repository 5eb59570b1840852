#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Frame.h"
#include "engine/render/Raster.h"
#include "engine/render/Renderer.h"

namespace engine {

class Light;
class World;

enum CameraClear : int { ClearImage = 1, ClearZ = 2 };

// Looks along its frame's at axis with its up axis up; its right axis points to the left of
// the picture. The view window is the half-extent of the view at distance 1.
class Camera : public renderer::View {
public:
    static std::unique_ptr<Camera> Create();
    virtual ~Camera();  // leaves its world
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    Frame* GetFrame() const { return frame_; }
    void SetFrame(Frame* frame) { frame_ = frame; }
    Raster* GetRaster() const override { return raster_; }
    void SetRaster(Raster* raster) { raster_ = raster; }
    Raster* GetZRaster() const { return zRaster_; }
    void SetZRaster(Raster* raster) { zRaster_ = raster; }
    const glm::vec2& GetViewWindow() const override { return viewWindow_; }
    void SetViewWindow(const glm::vec2& vw) { viewWindow_ = vw; }
    float GetNearClipPlane() const override { return near_; }
    void SetNearClipPlane(float d) { near_ = d; }
    float GetFarClipPlane() const override { return far_; }
    void SetFarClipPlane(float d) { far_ = d; }
    World* GetWorld() const { return world_; }
    // The lights of its world; null outside one.
    const std::vector<Light*>* GetWorldLights() const { return worldLights_; }

    // World to camera space: x / z and y / z run from 0 to 1 across the raster (left to
    // right, top to bottom) for points in view.
    glm::mat4 GetViewMatrix() const;
    // World to OpenGL clip space.
    glm::mat4 GetViewProjection() const override;
    // World to the camera frame's own axes.
    glm::mat4 GetWorldToCamera() const override;

    bool Clear(const RGBA& colour, int mode);
    bool BeginUpdate();  // makes this the camera that rendering draws into
    bool EndUpdate();
    // Shows the image raster through the host: into the memory it gives, else drawn over its
    // framebuffer, scaled to its size.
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
    std::vector<Camera*>* worldCameras_ = nullptr;  // the list of world_ that holds it
    const std::vector<Light*>* worldLights_ = nullptr;
    unsigned fbo_ = 0;
    unsigned fboGeneration_ = 0;
    unsigned fboColour_ = 0;
    unsigned fboDepth_ = 0;
};

}  // namespace engine
