/*
 * Takes the engine through its life cycle: initialise, attach modules, open, start, and back down
 * again. Each step checks the state it needs; a refused one returns false and leaves a code for
 * ErrorGet. Opening lists the devices and video modes, which can be chosen until the start;
 * starting brings up the GL context and then the renderer. All of it works on one shared
 * EngineState, apart from the screen pointer.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/render/Context.h"
#include "engine/render/RasterContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/twod/Toolkit2D.h"

namespace engine {
namespace {

// The order matters: the counts of devices and modes compare with >= Opened.
enum class State { Terminated, Initialised, Opened, Started };

struct EngineState {
    State state = State::Terminated;
    bool world = false, frameAnimation = false, bone = false;
    int error = ErrNone;
    std::vector<std::string> devices;
    std::vector<VideoMode> modes;
    int device = 0;
    int mode = 0;
    std::size_t arena = 0;
    // Held only while started without a host from outside; EngineStop goes by it to tell whether
    // the context is its own to destroy.
    std::unique_ptr<HeadlessContext> ownContext;
};

// Built on first use, so even a call made during static initialisation finds it ready.
EngineState& S() {
    static EngineState state;
    return state;
}

std::vector<std::string> EnumerateDevices() {
    std::vector<std::string> names;
    // These are client extensions, which can be queried without a display.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") ||
        epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_base")) {
        EGLDeviceEXT devices[16];
        EGLint count = 0;
        if (eglQueryDevicesEXT(16, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                std::string name = "OpenGL 3.3";
                const char* ext = eglQueryDeviceStringEXT(devices[i], EGL_EXTENSIONS);
                const char* file = nullptr;
                if (ext && std::strstr(ext, "EGL_EXT_device_drm"))
                    file = eglQueryDeviceStringEXT(devices[i], EGL_DRM_DEVICE_FILE_EXT);
                // The name carries the DRM device file if there is one, else a software mark, else
                // the device's index, so that entries can be told apart.
                if (file)
                    name += std::string(" (") + file + ")";
                else if (ext && std::strstr(ext, "EGL_MESA_device_software"))
                    name += " (Mesa software)";
                else
                    name += " (device " + std::to_string(i) + ")";
                names.push_back(name.substr(0, 79));
            }
        }
    }
    if (names.empty() && epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        names.push_back("OpenGL 3.3 (Mesa default)");
    return names;
}

// Borrowed, not owned: the screen must live until another one, or null, is set.
Screen* g_screen = nullptr;

ScreenSize ScreenNow() {
    // A single size or depth that is not positive rejects the whole screen in favour of the
    // default.
    if (g_screen && g_screen->Width() > 0 && g_screen->Height() > 0 && g_screen->Depth() > 0)
        return {g_screen->Width(), g_screen->Height(), g_screen->Depth()};
    return kDefaultScreen;
}

std::vector<VideoMode> ListModes() {
    const ScreenSize screen = ScreenNow();
    // Comes first whatever the screen size, so mode 0, which EngineOpen selects, is this window.
    std::vector<VideoMode> modes{{800, 600, screen.depth, 0}};
    const int windows[][2] = {{640, 480}, {1024, 768}, {1152, 864}, {1280, 960}, {1400, 1050}, {1600, 1200}};
    for (const auto& w : windows)
        if (w[0] < screen.width && w[1] < screen.height) modes.push_back({w[0], w[1], screen.depth, 0});
    modes.push_back({screen.width, screen.height, screen.depth, VideoModeExclusive});
    return modes;
}

// The member pointer picks the module's flag, so the modules share one set of checks: attached
// after EngineInit, before EngineOpen, and once each.
bool Attach(bool EngineState::*flag) {
    EngineState& s = S();
    if (s.state != State::Initialised) {
        s.error = s.state == State::Terminated ? ErrNotInitialised : ErrWrongState;
        return false;
    }
    if (s.*flag) {
        s.error = ErrModuleAttached;
        return false;
    }
    s.*flag = true;
    return true;
}

}  // namespace

bool EngineInit() {
    EngineState& s = S();
    if (s.state != State::Terminated) {
        s.error = ErrWrongState;
        return false;
    }
    s.state = State::Initialised;
    s.world = s.frameAnimation = s.bone = false;
    return true;
}

bool AttachWorldModule() { return Attach(&EngineState::world); }
bool AttachFrameAnimationModule() { return Attach(&EngineState::frameAnimation); }
bool AttachBoneModule() { return Attach(&EngineState::bone); }

bool EngineOpen(void*) {
    EngineState& s = S();
    if (s.state != State::Initialised) {
        s.error = s.state == State::Terminated ? ErrNotInitialised : ErrWrongState;
        return false;
    }
    s.devices = EnumerateDevices();
    // The state is still Initialised, so opening can be tried again.
    if (s.devices.empty()) {
        s.error = ErrNoDevice;
        return false;
    }
    // Uses the screen set at this moment; a later SetScreen does not change the list until the
    // engine is opened again.
    s.modes = ListModes();
    s.device = 0;
    s.mode = 0;
    s.state = State::Opened;
    return true;
}

bool EngineStart() {
    EngineState& s = S();
    if (s.state != State::Opened) {
        s.error = s.state == State::Started ? ErrWrongState : ErrNotInitialised;
        return false;
    }
    // Checked here too, because SetSubSystem and SetVideoMode store an index even when they refuse
    // it.
    if (s.device < 0 || s.device >= static_cast<int>(s.devices.size())) {
        s.error = ErrBadDevice;
        return false;
    }
    if (s.mode < 0 || s.mode >= static_cast<int>(s.modes.size())) {
        s.error = ErrBadVideoMode;
        return false;
    }
    // A host from outside is only made current. Without one, a headless context is created and
    // serves as the host until EngineStop.
    if (GetHost()) {
        GetHost()->MakeCurrent();
    } else {
        s.ownContext = HeadlessContext::Create();
        if (!s.ownContext) {
            s.error = ErrNoContext;
            return false;
        }
        SetHost(s.ownContext.get());
    }
    AdvanceContextGeneration();
    if (!renderer::Startup()) {
        // Gives back only a context made here. The state stays Opened, so a new start is possible.
        if (s.ownContext) {
            SetHost(nullptr);
            s.ownContext.reset();
        }
        s.error = ErrShaders;
        return false;
    }
    ImageFormatsReset();
    s.state = State::Started;
    SetEngineStarted(true);
    return true;
}

void EngineStop() {
    EngineState& s = S();
    if (s.state != State::Started) return;
    // The context goes last, as the closing calls before it may still need GL.
    TexDictionary::Current().Clear();
    toolkit2d::Close();
    RasterContextShutdown();
    renderer::Shutdown();
    AdvanceContextGeneration();
    ImageFormatsClose();
    if (s.ownContext) {
        SetHost(nullptr);
        s.ownContext.reset();
    }
    // Back to Opened, with the chosen device and mode kept for the next start.
    s.state = State::Opened;
    SetEngineStarted(false);
}

void EngineClose() {
    EngineState& s = S();
    // EngineStop leaves the state at Opened, which the next check then lets through.
    if (s.state == State::Started) EngineStop();
    if (s.state != State::Opened) return;
    s.state = State::Initialised;
}

void EngineTerm() {
    EngineState& s = S();
    // Can be called in any state; the steps still standing are undone first.
    if (s.state == State::Started || s.state == State::Opened) EngineClose();
    s.state = State::Terminated;
    s.world = s.frameAnimation = s.bone = false;
}

void EngineFinish() {
    if (EngineStarted()) glFinish();
}

int ErrorGet() {
    // Reading clears the code, so a second call gives ErrNone. Only the latest error is kept.
    const int code = S().error;
    S().error = ErrNone;
    return code;
}

void ErrorSet(int code) { S().error = code; }

// The lists stay filled after EngineClose, so the state decides, not their size.
int GetNumSubSystems() { return S().state >= State::Opened ? static_cast<int>(S().devices.size()) : 0; }

bool GetSubSystemInfo(SubSystemInfo& info, int index) {
    // Before opening the count is 0, so this refuses every index.
    if (index < 0 || index >= GetNumSubSystems()) return false;
    std::snprintf(info.name, sizeof info.name, "%s", S().devices[index].c_str());
    return true;
}

int GetCurrentSubSystem() { return S().device; }

bool SetSubSystem(int index) {
    EngineState& s = S();
    if (s.state != State::Opened) {
        s.error = ErrWrongState;
        return false;
    }
    // Stored before the check: after a bad index, EngineStart fails with ErrBadDevice until a
    // valid one is set.
    s.device = index;
    if (index < 0 || index >= static_cast<int>(s.devices.size())) {
        s.error = ErrBadDevice;
        return false;
    }
    return true;
}

Screen* SetScreen(Screen* screen) {
    Screen* former = g_screen;
    g_screen = screen;
    // Handing back the former screen lets the caller restore it later.
    return former;
}

int GetNumVideoModes() { return S().state >= State::Opened ? static_cast<int>(S().modes.size()) : 0; }

bool GetVideoModeInfo(VideoMode& mode, int index) {
    if (index < 0 || index >= GetNumVideoModes()) return false;
    mode = S().modes[index];
    return true;
}

int GetCurrentVideoMode() { return S().mode; }

bool SetVideoMode(int index) {
    EngineState& s = S();
    if (s.state != State::Opened) {
        s.error = ErrWrongState;
        return false;
    }
    // Stored before the check, as in SetSubSystem; EngineStart then reports ErrBadVideoMode.
    s.mode = index;
    if (index < 0 || index >= static_cast<int>(s.modes.size())) {
        s.error = ErrBadVideoMode;
        return false;
    }
    return true;
}

// Accepted in any state, and not reset by starting, stopping or terminating the engine.
void ResourcesSetArenaSize(std::size_t bytes) { S().arena = bytes; }
std::size_t ResourcesGetArenaSize() { return S().arena; }

}  // namespace engine
