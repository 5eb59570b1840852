/*
 * Holds the installed host, the started flag and the generation counter, which other code reads
 * through small accessors, and builds the off-screen EGL host. SetHost and the two setters only
 * store values and leave the GL context alone. ReadHostPixels needs an installed host, a started
 * engine and that host's context current.
 */
#include "engine/render/Context.h"

#include <algorithm>

#include "engine/render/Image.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace engine {
namespace {
// Not owned: nothing here deletes the host, so it must outlive its installation.
Host* g_host = nullptr;
bool g_started = false;
unsigned g_generation = 0;
}  // namespace

Host* SetHost(Host* host) {
    Host* former = g_host;
    g_host = host;
    return former;
}

Host* GetHost() { return g_host; }

bool EngineStarted() { return g_started; }
unsigned ContextGeneration() { return g_generation; }
void SetEngineStarted(bool started) { g_started = started; }
void AdvanceContextGeneration() { ++g_generation; }

bool ReadHostPixels(Image& image) {
    if (!g_host || !EngineStarted()) return false;
    const int w = g_host->Width(), h = g_host->Height();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_host->Framebuffer());
    // Rows are packed tightly to match the buffer; a leftover alignment of 8 would pad rows of odd
    // width and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    image.width = w;
    image.height = h;
    image.rgba.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with h = 600, row 0 of the
    // image comes from row 599.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.begin() + (h - 1 - y) * stride, stride, image.rgba.begin() + y * stride);
    return true;
}

std::unique_ptr<HeadlessContext> HeadlessContext::Create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return nullptr;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return nullptr;
    // EGL's default API is OpenGL ES, so desktop OpenGL must be bound before the context is
    // created.
    if (!eglBindAPI(EGL_OPENGL_API)) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    // From here on the destructor releases the context on an early return, which is why the
    // handles are stored before the next step can fail.
    std::unique_ptr<HeadlessContext> result(new HeadlessContext());
    result->display_ = display;
    result->context_ = context;
    result->width_ = width;
    result->height_ = height;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return nullptr;

    glGenFramebuffers(1, &result->fbo_);
    glGenRenderbuffers(1, &result->colour_);
    glGenRenderbuffers(1, &result->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, result->colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, result->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, result->fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, result->colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, result->depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return nullptr;
    return result;
}

HeadlessContext::~HeadlessContext() {
    if (!display_) return;
    if (context_) {
        // GL deletes names in whichever context is current, so this one is made current first;
        // otherwise another context's objects with the same numbers could go.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
        // Destroying a context that is still current only defers it, so it is released first; the
        // thread is left with no current context.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
}

void HeadlessContext::MakeCurrent() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

}  // namespace engine
