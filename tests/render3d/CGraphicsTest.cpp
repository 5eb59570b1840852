/*
 * Opens and closes the 3D engine through CGraphics and checks what is reported when a step fails.
 * The stored video device and mode are read by Open, so tests store them first, while a recorder
 * catches the message boxes. A successful Open also gives the caller's CCamera3D a camera placed
 * in the loaded world, which has to be taken out of the world before either is destroyed. The last
 * test renders frames and swaps a world texture between them.
 */
#include <cstdlib>
#include <filesystem>

#include "EngineTestKit.h"
#include "GraphicsTestKit.h"
#include "engine/render/Context.h"
#include "engine/stream/Stream.h"
#include "platform/Profile.h"
#include "render3d/CGraphics.h"
#include "render3d/CModel3D.h"
#include "render3d/SceneLights.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

const char* kSelectMode = "Select Video Mode with program Brenvik !!";

using CGraphicsTest = GraphicsTest;

// Reduces the recorded boxes to their texts in order, so that one comparison checks number, order
// and wording.
std::vector<std::string> Texts(const MessageBoxRecorder& r) {
    std::vector<std::string> texts;
    for (const auto& b : r.boxes()) texts.push_back(b.text);
    return texts;
}

}  // namespace

TEST_F(CGraphicsTest, StartsWithAMessageWhenTheSettingsAreMissingOrPartial) {
    WriteWorld();
    // A 1024 x 768 screen: mode 1 is the 640 x 480 window, mode 2 the whole screen.
    FixedScreen screen({1024, 768, 32});
    // With -2 the value is not written at all, which differs from storing a bad one. A missing
    // value becomes 0 and a stored one is kept: with only mode 2 stored, device 0 and mode 2 are
    // used.
    struct Case {
        int device, mode;  // -2: not stored
        std::vector<std::string> messages;
        int usedDevice, usedMode;
    };
    const std::vector<Case> cases = {
        {-2, -2, {kSelectMode}, 0, 0},
        {-2, 2, {kSelectMode}, 0, 2},
        {0, 1, {}, 0, 1},
    };
    for (const Case& c : cases) {
        // Settings of the round before would otherwise still be found, and the missing ones would
        // not be missing.
        std::filesystem::remove(platform::ProfilePath("Tavrinox.ini"));
        if (c.device != -2) Store("VideoDevice", c.device);
        if (c.mode != -2) Store("VideoMode", c.mode);
        MessageBoxRecorder recorder;
        CCamera3D view;
        {
            // The inner scope ends the life of graphics while view lives on, so that the closing
            // of the engine can be checked right after it.
            CGraphics graphics;
            graphics.SetWorldFile(worldFile.c_str());
            EXPECT_EQ(graphics.Open(&view), 1);
            EXPECT_EQ(Texts(recorder), c.messages);
            EXPECT_EQ(graphics.GetVideoDevice(), c.usedDevice);
            EXPECT_EQ(graphics.GetVideoMode(), c.usedMode);
            EXPECT_EQ(GetCurrentVideoMode(), c.usedMode);
            EXPECT_EQ(ResourcesGetArenaSize(), 1920000u);
            ASSERT_TRUE(view.GetCamera() && view.GetCamera()->GetCamera());
            EXPECT_EQ(view.GetCamera()->GetCamera()->GetRaster()->Width(), 800) << "whatever the mode";
            EXPECT_EQ(view.GetFarClip(), 1000.0f);
            EXPECT_EQ(view.GetNearClip(), 2.0f);
            EXPECT_EQ(GetAmbientLight()->GetFlags(), 3u);
            EXPECT_EQ(GetDirectionalLight()->GetFlags(), 1u);
            EXPECT_EQ(view.GetCamera()->GetCamera()->GetWorld(), graphics.GetWorld());
            // The camera belongs to view, which outlives the engine here, so it is taken out of
            // the world and destroyed by hand before graphics goes.
            EXPECT_EQ(graphics.RemoveCameraFromWorld(view.GetCamera()), 1);
            view.DestroyCamera();
        }
        EXPECT_FALSE(EngineStarted());
    }
}

TEST_F(CGraphicsTest, AStartRefusedForTheStoredPairShowsTheErrorAndClosesTheEngine) {
    WriteWorld();
    // Device 5 is refused by the engine. Both values are stored, so the question about the video
    // mode does not appear and the error is the one box.
    Store("VideoDevice", 5);
    Store("VideoMode", 0);
    MessageBoxRecorder recorder;
    CCamera3D view;
    CGraphics graphics;
    graphics.SetWorldFile(worldFile.c_str());
    EXPECT_EQ(graphics.Open(&view), 0);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Couldn't start engine , Error(" + std::to_string(ErrBadDevice) + ")");
    EXPECT_NE(recorder.boxes()[0].flags & platform::MbIconError, 0u);
    EXPECT_FALSE(EngineStarted());
    EXPECT_EQ(view.GetCamera(), nullptr);
    // Starting again succeeds only if the failed Open closed the engine completely; the new start
    // is then ended here.
    EXPECT_TRUE(EngineInit()) << "the engine was terminated";
    EngineTerm();
}

TEST_F(CGraphicsTest, EachModuleThatCannotAttachHasItsMessage) {
    struct Case {
        bool (*preAttach)();
        const char* message;
    };
    // A module attaches only once per engine start. The test starts the engine and attaches the
    // module itself, so the attempt inside Open fails. The single message shows that Open stops
    // there.
    for (const Case& c : {Case{AttachWorldModule, "World plugin attach failed."},
                          Case{AttachFrameAnimationModule, "Frame animation plugin attach failed."},
                          Case{AttachBoneModule, "Bone plugin attach failed."}}) {
        MessageBoxRecorder recorder;
        CCamera3D view;
        CGraphics graphics;
        // Also checks the round before: the engine can be started only if it was closed again.
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(c.preAttach());
        EXPECT_EQ(graphics.Open(&view), 0);
        EXPECT_EQ(Texts(recorder), std::vector<std::string>{c.message});
    }
}

TEST_F(CGraphicsTest, AMissingWorldFileLeavesNoCameraAndFramesDrawNothing) {
    Store("VideoDevice", 0);
    Store("VideoMode", 0);
    CCamera3D view;
    CGraphics graphics;
    graphics.SetWorldFile((dir / "missing.bsp").string().c_str());
    EXPECT_EQ(graphics.Open(&view), 0);
    EXPECT_EQ(view.GetCamera(), nullptr);
    // The camera is null here; both calls must accept that and do nothing.
    graphics.BeginRender(view.GetCamera());
    graphics.EndRender(view.GetCamera());
    EXPECT_EQ(graphics.RemoveCameraFromWorld(view.GetCamera()), 0);
    // Destroying a world that is not there counts as success, as often as it is asked for.
    EXPECT_EQ(graphics.DestroyWorld(), 1);
    EXPECT_EQ(graphics.DestroyWorld(), 1);
}

TEST_F(CGraphicsTest, FramesShowTheWorldAndReplaceTextureSwapsItByName) {
    WriteWorld();
    Store("VideoDevice", 0);
    Store("VideoMode", 0);
    CCamera3D view;
    CGraphics graphics;
    // Longer than the name buffer: 199 of the 250 characters are kept. The real name is set before
    // Open.
    const std::string longName(250, 'x');
    graphics.SetWorldFile(longName.c_str());
    EXPECT_EQ(std::string(graphics.GetWorldFile()).size(), 199u);
    graphics.SetWorldFile(worldFile.c_str());
    ASSERT_EQ(graphics.Open(&view), 1);
    ASSERT_TRUE(graphics.GetCharset());
    view.SetPosition({0, 0, 0});
    // Draws one frame with text in the corner, away from the probed centre, and reads the window's
    // pixels, so the whole way to the screen is covered.
    auto frame = [&](const std::string& name) {
        graphics.BeginRender(view.GetCamera());
        graphics.GetCharset()->Print("Tavrinox", 0, 0);
        graphics.EndRender(view.GetCamera());
        Image host;
        EXPECT_TRUE(ReadHostPixels(host));
        WritePng((TestOutputDir() / (name + ".png")).string(), host);
        return host;
    };
    Image host = frame("graphics_frame");
    // Lit by the white ambient light only: the texture's own colour.
    EXPECT_TRUE(Near(PixelAt(host, 400, 300), {250, 0, 0, 255})) << Show(PixelAt(host, 400, 300));
    const std::string folder = (dir / "stadium").string();
    graphics.ReplaceTexture(folder, "Crowd1", "crowd2");  // the name must match with case
    EXPECT_TRUE(Near(PixelAt(frame("graphics_unchanged"), 400, 300), {250, 0, 0, 255}));
    // With the exact name the wall turns from red to blue in the next frame, without the world
    // being loaded again.
    graphics.ReplaceTexture(folder, "crowd1", "crowd2");
    EXPECT_TRUE(Near(PixelAt(frame("graphics_replaced"), 400, 300), {0, 0, 250, 255}));

    CModel3D model;
    graphics.OffsetClumpByWorldOrigin(&model);  // no clump: nothing to move
    EXPECT_EQ(graphics.RemoveCameraFromWorld(view.GetCamera()), 1);
    EXPECT_EQ(graphics.DestroyWorld(), 1);
    EXPECT_EQ(graphics.GetWorld(), nullptr);
    // The lights go with the world, so their pointers must be null and not left dangling.
    EXPECT_EQ(GetAmbientLight(), nullptr);
}
