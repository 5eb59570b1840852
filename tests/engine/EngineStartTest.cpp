/*
 * Runs the engine through its start-up states and checks what each state permits, which devices
 * and video modes it lists, and how a camera raster reaches the host. The order is EngineInit,
 * module attachment, EngineOpen, choice of device and mode, EngineStart, and the reverse on the
 * way down. Engine, screen and host are global to the process, so the tests put an EngineReset on
 * the stack and install their own screen or host around it. The stretching test compares the
 * host's pixels with a reference computed here on the CPU.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/scene/Camera.h"
#include "engine/render/Context.h"
#include "engine/core/Engine.h"
#include "EngineTestKit.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// Takes the engine down at the end of the scope, also when an ASSERT leaves the test early.
// Declare it before cameras and rasters: locals are destroyed in reverse order, so those go while
// the engine is still running.
struct EngineReset {
    ~EngineReset() {
        EngineStop();
        EngineClose();
        EngineTerm();
    }
};

// The picture sampled linearly at the centre of each pixel of a picture of the size, edges
// clamped: what stretching it over that size shows.
Image Stretched(const Image& from, int width, int height) {
    Image to;
    to.width = width;
    to.height = height;
    to.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Reads one channel of one pixel. The clamping matters because the sampling below asks for
    // column or row -1 and for one past the last.
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, from.width - 1);
        y = std::clamp(y, 0, from.height - 1);
        return static_cast<float>(from.rgba[(static_cast<std::size_t>(y) * from.width + x) * 4 + c]);
    };
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres onto pixel centres. Going from 800 to 1024 columns, x = 0 gives 0.5 x
        // 800 / 1024 - 0.5 = -0.109.
        const float sy = (y + 0.5f) * from.height / height - 0.5f;
        const int y0 = static_cast<int>(std::floor(sy));
        const float fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const float sx = (x + 0.5f) * from.width / width - 0.5f;
            // std::floor rather than a bare cast, which rounds towards zero: -0.109 must give
            // column -1 with fraction 0.891, not column 0 with a negative fraction.
            const int x0 = static_cast<int>(std::floor(sx));
            const float fx = sx - x0;
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * fx;
                const float bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * fx;
                to.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return to;
}

// Peak signal-to-noise ratio of two pictures of one size, in dB; 99 when they are equal.
double Psnr(const Image& a, const Image& b) {
    // Sums the squared differences over all four channels, alpha included. The index runs over a's
    // size, so b must hold at least as many bytes.
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const double d = static_cast<double>(a.rgba[i]) - b.rgba[i];
        sum += d * d;
    }
    // Equal pictures would otherwise divide by zero.
    if (sum == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.rgba.size())));
}

}  // namespace

TEST(EngineStart, StepsThroughItsStatesAndRefusesOutOfOrderCalls) {
    EngineReset reset;
    EXPECT_FALSE(EngineOpen(nullptr));
    EXPECT_EQ(ErrorGet(), ErrNotInitialised);
    // Clears the error read above, so the later check sees only what the second attachment
    // reports.
    EXPECT_EQ(ErrorGet(), ErrNone);  // reading the error clears it

    ASSERT_TRUE(EngineInit());
    EXPECT_FALSE(EngineInit());
    EXPECT_TRUE(AttachWorldModule());
    EXPECT_FALSE(AttachWorldModule());
    EXPECT_EQ(ErrorGet(), ErrModuleAttached);
    EXPECT_TRUE(AttachFrameAnimationModule());
    ASSERT_TRUE(EngineOpen(nullptr));
    EXPECT_FALSE(AttachBoneModule());  // modules attach before the engine opens

    ASSERT_TRUE(EngineStart());
    EXPECT_TRUE(EngineStarted());
    EngineStop();
    // Stopping and terminating twice must do no harm; the destructor of reset relies on this, as
    // it repeats the whole shutdown after the explicit one.
    EngineStop();
    EngineClose();
    EngineTerm();
    EngineTerm();
    EXPECT_FALSE(EngineStarted());
}

TEST(EngineStart, ListsDevicesAndStartsOnTheFirstDeviceAndMode) {
    EngineReset reset;
    ASSERT_TRUE(EngineInit());
    ASSERT_TRUE(EngineOpen(nullptr));
    ASSERT_GE(GetNumSubSystems(), 1);
    for (int i = 0; i < GetNumSubSystems(); ++i) {
        SubSystemInfo info;
        ASSERT_TRUE(GetSubSystemInfo(info, i));
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_LT(std::strlen(info.name), 80u);
    }
    EXPECT_EQ(GetCurrentSubSystem(), 0);
    EXPECT_EQ(GetCurrentVideoMode(), 0);
}

TEST(EngineStart, ListsTheScreensModesWhenItOpens) {
    struct Case {
        bool installed;
        ScreenSize screen;
        std::vector<std::string> modes;  // width x height x depth, F for full screen
    };
    // A windowed size is listed when it is smaller than the screen in both directions: 1280 x 960
    // is absent for 1280 x 1024 because the widths are equal. 800 x 600 comes first even on a 640
    // x 480 screen, and the screen's own size comes last as the full-screen mode. Without a usable
    // screen the list is that of 1920 x 1080 at depth 32, even if the screen reports depth 24.
    const Case cases[] = {
        {true, {1024, 768, 24}, {"800x600x24", "640x480x24", "1024x768x24F"}},
        {true, {1280, 1024, 32}, {"800x600x32", "640x480x32", "1024x768x32", "1152x864x32", "1280x1024x32F"}},
        {true, {640, 480, 16}, {"800x600x16", "640x480x16F"}},
        {false, {}, {"800x600x32", "640x480x32", "1024x768x32", "1152x864x32", "1280x960x32", "1400x1050x32",
                     "1920x1080x32F"}},
        {true, {0, 0, 24}, {"800x600x32", "640x480x32", "1024x768x32", "1152x864x32", "1280x960x32",
                            "1400x1050x32", "1920x1080x32F"}},  // a screen without a size
    };
    for (const Case& c : cases) {
        FixedScreen screen(c.screen);
        // Removes the screen just installed; the destructor of FixedScreen still puts the former
        // one back.
        if (!c.installed) SetScreen(nullptr);
        EngineReset reset;
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(EngineOpen(nullptr));
        screen.size = {3000, 2000, 8};  // read at the open, not later
        std::vector<std::string> modes;
        VideoMode mode;
        // The index runs until the query refuses it, which is then checked against
        // GetNumVideoModes.
        for (int i = 0; GetVideoModeInfo(mode, i); ++i) {
            modes.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                            std::to_string(mode.depth) + ((mode.flags & VideoModeExclusive) ? "F" : ""));
        }
        EXPECT_EQ(modes, c.modes) << c.screen.width << " x " << c.screen.height;
        EXPECT_EQ(static_cast<int>(modes.size()), GetNumVideoModes());
        EXPECT_EQ(GetCurrentVideoMode(), 0);
    }
}

TEST(EngineStart, ABadDeviceOrModeFailsTheStart) {
    struct Case {
        int device, mode, error;
    };
    for (const Case c : {Case{7, 0, ErrBadDevice}, Case{0, 99, ErrBadVideoMode}, Case{-1, 0, ErrBadDevice}}) {
        EngineReset reset;
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(EngineOpen(nullptr));
        SetSubSystem(c.device);
        SetVideoMode(c.mode);
        // Drops any error left by the two setters, so the code read below comes from EngineStart.
        ErrorGet();
        EXPECT_FALSE(EngineStart());
        EXPECT_EQ(ErrorGet(), c.error);
    }
}

// Noise of single pixels is the hardest picture to stretch: every output pixel mixes four.
TEST(EngineStart, ShowingStretchesTheRasterLinearlyOverAHostOfAnotherSize) {
    // One size slightly larger than the 800 x 600 raster, one clearly larger and one smaller, so
    // both enlarging and shrinking are covered.
    const struct {
        int width, height;
    } hosts[] = {{805, 621}, {1024, 768}, {640, 480}};
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& size : hosts) {
        auto host = HeadlessContext::Create(size.width, size.height);
        ASSERT_TRUE(host);
        Host* former = SetHost(host.get());
        {
            EngineReset reset;
            ASSERT_TRUE(EngineInit() && EngineOpen(nullptr) && EngineStart());
            auto camera = Camera::Create();
            auto image = Raster::Create(0, 0, 0, RasterType::Camera);
            auto parent = Raster::Create(800, 600, 0, RasterType::Camera);
            ASSERT_TRUE(image && parent && image->SubRaster(*parent, {0, 0, 800, 600}));
            camera->SetRaster(image.get());
            std::vector<std::uint32_t> noise(800 * 600);
            // On a little-endian machine the top byte is the fourth in memory, the alpha, so every
            // noise pixel is opaque.
            for (std::uint32_t& p : noise) p = random() | 0xFF000000u;
            glBindTexture(GL_TEXTURE_2D, image->GlName());
            // Uploads straight into the texture behind the sub-raster; offset (0, 0) and the full
            // size fit because the sub-raster covers its whole parent.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
            Image raster, shown;
            ASSERT_TRUE(image->ReadPixels(raster));
            ASSERT_TRUE(camera->ShowRaster(nullptr, 0));
            ASSERT_TRUE(ReadHostPixels(shown));
            const std::string name = "stretched_" + std::to_string(size.width);
            WritePng((TestOutputDir() / (name + ".png")).string(), shown);
            // 40 dB corresponds to a mean squared error of 255 x 255 / 10000 = 6.5, or about 2.5
            // steps per channel: room for rounding in the filter, but not for nearest-pixel
            // sampling of noise.
            EXPECT_GE(Psnr(shown, Stretched(raster, size.width, size.height)), 40.0) << name;
        }
        SetHost(former);
    }
}

TEST(EngineStart, DrawsIntoTheContextOfAnInstalledHost) {
    auto host = HeadlessContext::Create(320, 240);
    ASSERT_TRUE(host);
    Host* former = SetHost(host.get());
    {
        EngineReset reset;
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(EngineOpen(nullptr));
        ASSERT_TRUE(EngineStart());
        auto camera = Camera::Create();
        auto image = Raster::Create(0, 0, 0, RasterType::Camera);
        auto parent = Raster::Create(64, 48, 0, RasterType::Camera);
        ASSERT_TRUE(image && parent && image->SubRaster(*parent, {0, 0, 64, 48}));
        camera->SetRaster(image.get());
        ASSERT_TRUE(camera->Clear({10, 20, 250, 255}, ClearImage));
        ASSERT_TRUE(camera->ShowRaster(nullptr, 0));
        Image shown;
        ASSERT_TRUE(ReadHostPixels(shown));
        EXPECT_EQ(shown.width, 320);
        EXPECT_EQ(shown.height, 240);
        // Byte 2, the blue, of the pixel at (160, 120) in the middle of the host: the 64 x 48
        // raster must have been stretched over the whole 320 x 240.
        EXPECT_NEAR(shown.rgba[(120 * 320 + 160) * 4 + 2], 250, 1);
        EXPECT_EQ(GetHost(), host.get());
    }
    SetHost(former);
}
