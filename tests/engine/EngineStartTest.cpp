#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/render/Context.h"
#include "engine/core/Engine.h"
#include "EngineTestKit.h"

using namespace engine;

namespace {

struct EngineReset {
    ~EngineReset() {
        EngineStop();
        EngineClose();
        EngineTerm();
    }
};

}  // namespace

TEST(EngineStart, StepsThroughItsStatesAndRefusesOutOfOrderCalls) {
    EngineReset reset;
    EXPECT_FALSE(EngineOpen(nullptr));
    EXPECT_EQ(ErrorGet(), ErrNotInitialised);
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
        if (!c.installed) SetScreen(nullptr);
        EngineReset reset;
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(EngineOpen(nullptr));
        screen.size = {3000, 2000, 8};  // read at the open, not later
        std::vector<std::string> modes;
        VideoMode mode;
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
        ErrorGet();
        EXPECT_FALSE(EngineStart());
        EXPECT_EQ(ErrorGet(), c.error);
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
        EXPECT_NEAR(shown.rgba[(120 * 320 + 160) * 4 + 2], 250, 1);
        EXPECT_EQ(GetHost(), host.get());
    }
    SetHost(former);
}
