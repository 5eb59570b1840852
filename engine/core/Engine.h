#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Context.h"
#include "engine/render/Image.h"

// Engine start-up and shut-down, rendering devices and video modes, the pending error.
// States: terminated -> initialised (Init) -> opened (Open) -> started (Start); Stop, Close
// and Term step back and are harmless in any state below theirs.
namespace engine {

enum ErrorCode : int {
    ErrNone = 0,
    ErrNotInitialised = 1,
    ErrWrongState = 2,
    ErrNoDevice = 3,
    ErrBadDevice = 4,
    ErrBadVideoMode = 5,
    ErrNoContext = 6,
    ErrShaders = 7,
    ErrModuleAttached = 8,
};

enum VideoModeFlags : unsigned { VideoModeExclusive = 1 };

struct SubSystemInfo {
    char name[80];  // NUL-terminated, at most 79 characters
};

struct VideoMode {
    int width = 0;
    int height = 0;
    int depth = 0;
    unsigned flags = 0;
};

bool EngineInit();
// Modules attach after Init and before Open, each once.
bool AttachWorldModule();
bool AttachFrameAnimationModule();
bool AttachBoneModule();
bool EngineOpen(void* display);
bool EngineStart();
void EngineStop();
void EngineClose();
void EngineTerm();
// Waits until the GPU has done everything asked of it so far.
void EngineFinish();

// The pending error's code; reading it clears it.
int ErrorGet();
void ErrorSet(int code);

// Devices are the OpenGL rendering devices that EGL reports; available once opened.
int GetNumSubSystems();
bool GetSubSystemInfo(SubSystemInfo& info, int index);
int GetCurrentSubSystem();
bool SetSubSystem(int index);

// The screen the engine's pictures are shown on, as the program sees it. The programs
// install one that asks the window system; without one, or while it reports no size, the
// engine takes kDefaultScreen. It is read when the engine opens.
class Screen {
public:
    virtual ~Screen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Depth() const = 0;  // bits a pixel
};
struct ScreenSize {
    int width, height, depth;
};
inline constexpr ScreenSize kDefaultScreen{1920, 1080, 32};
// Installs the screen (null for none) and returns the former one.
Screen* SetScreen(Screen* screen);

// The modes of the screen, at its depth: the windowed 800 x 600 mode first (the current one
// by default), then the common 4:3 window sizes smaller than the screen, smallest first, then
// the screen's own size in full screen.
int GetNumVideoModes();
bool GetVideoModeInfo(VideoMode& mode, int index);
int GetCurrentVideoMode();
bool SetVideoMode(int index);

void ResourcesSetArenaSize(std::size_t bytes);
std::size_t ResourcesGetArenaSize();

}  // namespace engine
