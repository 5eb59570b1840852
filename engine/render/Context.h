#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Where the engine's pictures go. The engine draws into the OpenGL context that is current;
// showing a camera raster either reads its pixels into memory the host gives (a host that
// puts them on the screen itself, as the monitor's view does) or draws them into the host's
// framebuffer (HeadlessContext, for tests and tools).
namespace engine {

// Memory for a shown picture of width x height pixels: top row first, bytesPerLine apart,
// each pixel 4 bytes in the order blue, green, red, alpha (a native 0xAARRGGBB word). A raster
// of another size is stretched over it. Opaque: the alpha is set to 255, for a picture that is
// used as an image of its own; else it is the raster's.
struct PixelTarget {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
    bool opaque = true;
};

class Host {
public:
    virtual ~Host() = default;
    virtual unsigned Framebuffer() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Where a shown raster goes; no bits: it is drawn into the framebuffer.
    virtual PixelTarget ShowTarget() { return {}; }
    // Makes the host's context current before the engine works on it.
    virtual void MakeCurrent() = 0;
};

// Installs the host whose context is current while the engine is started; null lets the
// engine start make a HeadlessContext of its own. Returns the former host.
Host* SetHost(Host* host);
Host* GetHost();

// Whether the engine is started: its host's context is current and the renderer is up.
bool EngineStarted();
// Increases at every start and stop: GL objects made under an earlier generation are gone
// with its context.
unsigned ContextGeneration();
// Set by the engine's start and stop only.
void SetEngineStarted(bool started);
void AdvanceContextGeneration();

struct Image;
// The installed host's framebuffer, top row first.
bool ReadHostPixels(Image& image);

// An OpenGL 3.3 core context on Mesa through EGL without a window system (surfaceless
// platform, no config, no surface), with an 800 x 600 framebuffer object standing for the
// default framebuffer.
class HeadlessContext : public Host {
public:
    static std::unique_ptr<HeadlessContext> Create(int width = 800, int height = 600);
    ~HeadlessContext() override;
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    unsigned Framebuffer() const override { return fbo_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void MakeCurrent() override;

private:
    HeadlessContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
