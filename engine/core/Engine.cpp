#include "engine/core/Engine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/render/Context.h"
#include "engine/render/RasterContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/twod/Toolkit2D.h"
#include "platform/FilePath.h"

namespace engine {
namespace {

enum class State { Terminated, Initialised, Opened, Started };

struct Format {
    std::string extension;
    ImageReader reader;
    ImageWriter writer;
};

struct EngineState {
    State state = State::Terminated;
    bool world = false, frameAnimation = false, bone = false;
    int error = ErrNone;
    std::vector<std::string> devices;
    std::vector<VideoMode> modes;
    int device = 0;
    int mode = 0;
    std::vector<Format> formats;
    std::string imagePath;
    std::size_t arena = 0;
    unsigned generation = 0;
    std::unique_ptr<HeadlessContext> ownContext;
};

EngineState& S() {
    static EngineState state;
    return state;
}

std::vector<std::string> EnumerateDevices() {
    std::vector<std::string> names;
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

Screen* g_screen = nullptr;

ScreenSize ScreenNow() {
    if (g_screen && g_screen->Width() > 0 && g_screen->Height() > 0 && g_screen->Depth() > 0)
        return {g_screen->Width(), g_screen->Height(), g_screen->Depth()};
    return kDefaultScreen;
}

std::vector<VideoMode> ListModes() {
    const ScreenSize screen = ScreenNow();
    std::vector<VideoMode> modes{{800, 600, screen.depth, 0}};
    const int windows[][2] = {{640, 480}, {1024, 768}, {1152, 864}, {1280, 960}, {1400, 1050}, {1600, 1200}};
    for (const auto& w : windows)
        if (w[0] < screen.width && w[1] < screen.height) modes.push_back({w[0], w[1], screen.depth, 0});
    modes.push_back({screen.width, screen.height, screen.depth, VideoModeExclusive});
    return modes;
}

constexpr int kMaxImageSide = 4096;
// More than any file of an image of at most 4096 x 4096 pixels needs.
constexpr std::streamoff kMaxImageFileBytes = std::streamoff{256} << 20;
// Deflate packs at most 1032 bytes into one (a 258-byte match in two bits).
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool IsBmp(const std::uint8_t* data, std::size_t size) {
    if (size < 30 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint32_t header = Le32(data + 14);
    return header == 12 || header == 40 || header == 56 || header == 108 || header == 124;
}

// A BMP stores its rows whole, each padded to 4 bytes, from the offset its header gives.
bool BmpFits(const std::uint8_t* data, std::size_t size, std::uint64_t w, std::uint64_t h) {
    const std::uint64_t offset = Le32(data + 10);
    const std::uint64_t bits = Le32(data + 14) == 12 ? Le16(data + 24) : Le16(data + 28);
    return bits > 0 && offset <= size && (w * bits + 31) / 32 * 4 * h <= size - offset;
}

bool IsPng(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// A PNG's chunks must lie within its file, its first image data chunk must hold data, and its
// rows (a filter byte and the packed pixels each) must be no more than its image data can
// inflate to.
bool PngFits(const std::uint8_t* data, std::size_t size, std::uint64_t w, std::uint64_t h) {
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    std::uint64_t bitsPerPixel = 0, compressed = 0;
    for (std::size_t pos = 8; pos + 8 <= size;) {
        const std::uint64_t length = Be32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = type + 4;
        if (length > size - pos - 8) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            bitsPerPixel = body[9] < 7 ? std::uint64_t{body[8]} * kChannels[body[9]] : 0;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0 && compressed == 0) return false;
            compressed += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + length;
    }
    return bitsPerPixel > 0 && (1 + (w * bitsPerPixel + 7) / 8) * h <= compressed * kMaxDeflateRatio;
}

bool StbRead(const std::string& path, Image& image) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMaxImageFileBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return DecodeImage(bytes.data(), bytes.size(), image);
}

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
    if (s.devices.empty()) {
        s.error = ErrNoDevice;
        return false;
    }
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
    if (s.device < 0 || s.device >= static_cast<int>(s.devices.size())) {
        s.error = ErrBadDevice;
        return false;
    }
    if (s.mode < 0 || s.mode >= static_cast<int>(s.modes.size())) {
        s.error = ErrBadVideoMode;
        return false;
    }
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
    ++s.generation;
    if (!renderer::Startup()) {
        if (s.ownContext) {
            SetHost(nullptr);
            s.ownContext.reset();
        }
        s.error = ErrShaders;
        return false;
    }
    s.formats.clear();
    s.formats.push_back({"bmp", StbRead, nullptr});
    s.formats.push_back({"png", StbRead, nullptr});
    s.state = State::Started;
    return true;
}

void EngineStop() {
    EngineState& s = S();
    if (s.state != State::Started) return;
    TexDictionary::Current().Clear();
    toolkit2d::Close();
    RasterContextShutdown();
    renderer::Shutdown();
    ++s.generation;
    if (s.ownContext) {
        SetHost(nullptr);
        s.ownContext.reset();
    }
    s.state = State::Opened;
}

void EngineClose() {
    EngineState& s = S();
    if (s.state == State::Started) EngineStop();
    if (s.state != State::Opened) return;
    s.state = State::Initialised;
}

void EngineTerm() {
    EngineState& s = S();
    if (s.state == State::Started || s.state == State::Opened) EngineClose();
    s.state = State::Terminated;
    s.world = s.frameAnimation = s.bone = false;
}

bool EngineStarted() { return S().state == State::Started; }

void EngineFinish() {
    if (EngineStarted()) glFinish();
}

int ErrorGet() {
    const int code = S().error;
    S().error = ErrNone;
    return code;
}

void ErrorSet(int code) { S().error = code; }

int GetNumSubSystems() { return S().state >= State::Opened ? static_cast<int>(S().devices.size()) : 0; }

bool GetSubSystemInfo(SubSystemInfo& info, int index) {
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
    s.mode = index;
    if (index < 0 || index >= static_cast<int>(s.modes.size())) {
        s.error = ErrBadVideoMode;
        return false;
    }
    return true;
}

bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& image) {
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxImageFileBytes)) return false;
    // Nothing else reaches the decoder: it reads other formats too, and parses their headers
    // less carefully.
    const bool bmp = IsBmp(data, size);
    if (!bmp && !IsPng(data, size)) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &n)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
    if (!(bmp ? BmpFits(data, size, uw, uh) : PngFits(data, size, uw, uh))) return false;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &n, 4);
    if (!pixels) return false;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

ImageReader BmpImageReader() { return StbRead; }

bool RegisterImageFormat(const std::string& extension, ImageReader reader, ImageWriter writer) {
    EngineState& s = S();
    if (s.state != State::Started || extension.empty() || !reader) return false;
    std::string ext = extension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (Format& f : s.formats) {
        if (f.extension == ext) {
            f.reader = reader;
            f.writer = writer;
            return true;
        }
    }
    s.formats.push_back({ext, reader, writer});
    return true;
}

bool ReadImageByName(const std::string& folder, const std::string& name, Image& image) {
    if (name.empty()) return false;
    for (const Format& f : S().formats) {
        const std::string path = platform::ResolvePath(folder + name + "." + f.extension);
        if (platform::FileExists(path) && f.reader(path, image)) return true;
    }
    return false;
}

bool ReadImageFile(const std::string& folder, const std::string& fileName, Image& image) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string path = platform::ResolvePath(folder + fileName);
    for (const Format& f : S().formats)
        if (f.extension == ext) return platform::FileExists(path) && f.reader(path, image);
    return false;
}

void ApplyMask(Image& image, const Image& mask) {
    if (mask.width != image.width || mask.height != image.height || mask.rgba.size() != image.rgba.size()) return;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        image.rgba[i + 3] = std::max({mask.rgba[i], mask.rgba[i + 1], mask.rgba[i + 2]});
}

bool ReadMaskedImage(const std::string& folder, const std::string& name, const std::string& maskName, Image& image) {
    if (!ReadImageByName(folder, name, image)) return false;
    Image mask;
    if (!maskName.empty() && ReadImageByName(folder, maskName, mask)) ApplyMask(image, mask);
    return true;
}

bool ReadMaskedImageFile(const std::string& folder, const std::string& fileName, const std::string& maskFileName,
                         Image& image) {
    if (!ReadImageFile(folder, fileName, image)) return false;
    Image mask;
    if (!maskFileName.empty() && ReadImageFile(folder, maskFileName, mask)) ApplyMask(image, mask);
    return true;
}

bool WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

void ImageSetPath(const std::string& path) { S().imagePath = path; }
const std::string& ImageGetPath() { return S().imagePath; }

void ResourcesSetArenaSize(std::size_t bytes) { S().arena = bytes; }
std::size_t ResourcesGetArenaSize() { return S().arena; }

unsigned ContextGeneration() { return S().generation; }

}  // namespace engine
