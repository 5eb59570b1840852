#include <gtest/gtest.h>

#include <cstring>

#include "engine/Engine.h"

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

TEST(EngineStart, ListsDevicesAndTheWindowedModeFirst) {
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
    VideoMode mode;
    ASSERT_TRUE(GetVideoModeInfo(mode, 0));
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.flags & VideoModeExclusive, 0u);
    ASSERT_GT(GetNumVideoModes(), 1);
    ASSERT_TRUE(GetVideoModeInfo(mode, 1));
    EXPECT_NE(mode.flags & VideoModeExclusive, 0u);
    EXPECT_FALSE(GetVideoModeInfo(mode, GetNumVideoModes()));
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
