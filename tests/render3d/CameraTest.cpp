/*
 * Checks the view window, clip distances and turns of CCamera3D and the CRwCamera below it. The
 * first fixture opens the engine without starting it, so a test can choose a video mode first or
 * try the camera with no engine running. The last test uses an engine that its base fixture has
 * started, and confirms the directions of pan and tilt in a rendered picture.
 */
#include "EngineTestKit.h"
#include "render3d/CCamera3D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EngineInit());
        ASSERT_TRUE(EngineOpen(nullptr));
    }
    // The full-screen mode of a 1024 x 768 screen.
    FixedScreen screen{{1024, 768, 32}};
    // Undoes the steps in reverse order. It also runs when a test has stopped the engine already
    // or never started it.
    void TearDown() override {
        EngineStop();
        EngineClose();
        EngineTerm();
    }
    // The mode has to be chosen between opening and starting the engine. Its index is searched for
    // by width and the exclusive flag instead of being assumed.
    void Start(bool fullScreen1024) {
        if (fullScreen1024) {
            bool found = false;
            for (int i = 0; i < GetNumVideoModes(); ++i) {
                VideoMode m;
                GetVideoModeInfo(m, i);
                if (m.width == 1024 && (m.flags & VideoModeExclusive)) found = SetVideoMode(i);
            }
            ASSERT_TRUE(found);
        }
        ASSERT_TRUE(EngineStart());
    }
};


}  // namespace

TEST_F(CameraTest, ViewWindowFollowsTheRectangleOrTheFullScreenMode) {
    struct Case {
        bool fullScreen;
        bool useRect;
        CameraRect rect;
        glm::vec2 expected;
    };
    // The longer side receives the 0.7 and the other follows the aspect: 0.7 / (4 / 3) = 0.525
    // without a rectangle, and 0.7 * 600 / 800 = 0.525 across for the upright one. A width of 0
    // leaves the window at 1 by 1.
    const std::vector<Case> cases = {
        {false, false, {}, {0.7f, 0.525f}},
        {false, true, {0, 0, 600, 800}, {0.525f, 0.7f}},
        {false, true, {0, 0, 0, 600}, {1.0f, 1.0f}},  // nothing changes
        {true, false, {}, {0.7f, 0.525f}},
    };
    for (const Case& c : cases) {
        Start(c.fullScreen);
        CRwCamera camera;
        ASSERT_TRUE(camera.Create(800, 600, 1));
        camera.Resize(c.useRect ? &c.rect : nullptr, 0.7f, 4.0f / 3.0f);
        EXPECT_NEAR(camera.GetCamera()->GetViewWindow().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(camera.GetCamera()->GetViewWindow().y, c.expected.y, 1e-6f);
        if (c.fullScreen) {
            EXPECT_EQ(camera.GetCamera()->GetRaster()->Width(), 800) << "cut within its parent";
        }
        camera.Destroy();
        EngineStop();
        // Start(false) selects no mode, so the full-screen mode would otherwise carry over into a
        // later windowed round.
        SetVideoMode(0);
    }
}

TEST_F(CameraTest, SettingsWithoutACameraAreNotStoredExceptTheViewWindow) {
    CCamera3D view;
    view.SetFarClip(1000);
    view.SetViewWindow(0.9f);
    EXPECT_EQ(view.GetFarClip(), 150.0f);
    EXPECT_EQ(view.GetViewWindow(), 0.9f);
    EXPECT_EQ(view.SetPosition({1, 2, 3}), 0);
    // The call reports failure but still leaves a camera object behind, enough for SetPosition to
    // work.
    EXPECT_EQ(view.CreateCamera(800, 600, 1), 0) << "the engine is not started";
    ASSERT_NE(view.GetCamera(), nullptr);
    EXPECT_EQ(view.SetPosition({1, 2, 3}), 1);
    EXPECT_EQ(view.GetPosition().y, 2.0f);
}

TEST_F(CameraTest, PanTurnsFurtherEachTimeAndSetPositionDropsTheTurn) {
    Start(false);
    CCamera3D view;
    ASSERT_EQ(view.CreateCamera(800, 600, 1), 1);
    ASSERT_EQ(view.CreateCamera(800, 600, 1), 1);  // the first camera's objects go first
    view.SetPosition({5, 1, 2});
    view.Pan(30);
    view.Pan(30);
    // A reference to the frame's live matrix, so the later checks see each change without fetching
    // it again.
    const glm::mat4& m = view.GetCamera()->GetCamera()->GetFrame()->GetMatrix();
    ExpectVecNear(At(m), {std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f))});
    ExpectVecNear(Pos(m), {5, 1, 2});
    view.SetPosition({0, 0, 0});
    ExpectVecNear(At(m), {0, 0, 1});
    view.Tilt(90);
    ExpectVecNear(At(m), {0, -1, 0});
}

namespace {

class ViewPictureTest : public EngineTest {};

}  // namespace

TEST_F(ViewPictureTest, Pan180PutsWorldXOnTheRightAndAPositiveTiltLooksDown) {
    CCamera3D view;
    ASSERT_EQ(view.CreateCamera(800, 600, 1), 1);
    view.SetNearClip(0.5f);
    view.SetFarClip(100);
    view.SetViewWindow(0.5f);
    Camera* c = view.GetCamera()->GetCamera();
    auto clump = Clump::Create();
    auto box = MakeBox({0.5f, 0.5f, 0.5f}, {255, 0, 0, 255});
    box->flags &= ~GeoLight;
    clump->AddAtomic(nullptr, box);
    clump->GetFrame()->Translate({3, -3, -10}, Combine::Replace);
    // Position comes first, because setting it would drop the pan and tilt.
    view.SetPosition({0, 0, 0});
    view.Pan(180);
    // After the half turn the view runs along -Z. The box is 3 below at a distance of 10, and
    // atan(3 / 10) is about 16.7 degrees, so this tilt brings it to the middle height.
    view.Tilt(16.7f);
    ASSERT_TRUE(c->Clear({0, 0, 0, 255}, ClearImage | ClearZ));
    ASSERT_TRUE(c->BeginUpdate());
    clump->Render();
    c->EndUpdate();
    Image picture;
    ASSERT_TRUE(c->GetRaster()->ReadPixels(picture));
    WritePng((TestOutputDir() / "view_pan_tilt.png").string(), picture);
    // Right of centre by 3 / 10.4 / 0.5 of the half-width, at the picture's middle height.
    EXPECT_GT(PixelAt(picture, 400 + 230, 300).r, 200) << Show(PixelAt(picture, 630, 300));
    // If left and right were swapped, the box would appear at this mirrored spot.
    EXPECT_EQ(PixelAt(picture, 400 - 230, 300).r, 0);
}
