/*
 * Drives a whole stadium scene frame by frame, in a scratch data folder and with a clock moved by
 * hand, and checks both its state and the pixels it draws. The base fixture supplies the world,
 * the director and a cameraman; Start loads the scene and joins them, and Frame moves the clock,
 * renders and returns the picture. The display tests add a log store whose current cycle feeds the
 * score and message lines. Timed effects depend on the sum of the clock steps, and the flare is
 * read once per process, so the order of frames matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "agents/CAgentBall.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"
#include "engine/render/Context.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/DisplayRecords.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "platform/TickCount.h"
#include "render3d/LensFlare.h"
#include "scene/CStadiumScene.h"
#include "scene/GlobalPointers.h"
#include "support/DataSetFolder.h"
#include "support/TestPaths.h"
#include "tools/DataSet.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Tests only add to this clock and do not set it back, so they must reckon in differences and not
// in absolute ticks.
std::uint32_t g_now = 50000;
std::uint32_t FakeTicks() { return g_now; }

constexpr RGBA kFrameColour{255, 247, 153, 255};

// Works inside a scratch copy of the default data set, as the monitor works in its data
// folder, with a stored video mode and a clock the test moves.
class CStadiumSceneTest : public testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<DataSetFolder>("scene");
        ASSERT_TRUE(data->written) << data->error;
        dir = data->dir;
        fs::create_directories(dir / "Fonts");
        formerTicks = platform::SetTickSource(FakeTicks);
        director.m_nType = AGENT_DIRECTOR;
        // The main camera's preset: over the halfway line, looking along -z onto the pitch.
        cameraman.SetPosition(CPoint3D(950, 205, 950));
        cameraman.m_fBase[CAgentCameraman::AXIS_PAN] = 180;
        cameraman.m_fBase[CAgentCameraman::AXIS_TILT] = 17.5f;
        cameraman.m_fBase[CAgentCameraman::AXIS_ZOOM] = 0.55f;
    }
    void TearDown() override {
        // The director is declared after the world and so is destroyed before it; taking it out
        // here keeps the world from holding a pointer to a dead agent. This also runs after tests
        // that did not add the director.
        world.RemoveAgent(&director);
        platform::SetTickSource(formerTicks);
        TexDictionary::Current().Clear();
        data.reset();
    }

    // A loaded, enabled scene in the world with the director, looking through the cameraman.
    void Start(CStadiumScene& scene) {
        // Loading comes first because it makes the view camera, and SetCameraFromAgent at the end
        // has nothing to place without one.
        scene.LoadModels();
        ASSERT_TRUE(scene.GetCamera() && scene.GetCamera()->GetCamera());
        world.AddAgent(&director);
        world.SetEnvironment(&scene);
        scene.m_bEnabled = 1;
        // Once the scene knows the director, it skips frames as long as this pointer is null.
        director.m_pAutoCamera = &cameraman;
        scene.SetCameraFromAgent(&cameraman);
    }
    // One frame 11 ms after the last; what it showed.
    static Image Frame(CStadiumScene& scene, const std::string& name) {
        // The step is part of every timing sum in the tests: a test that adds 390 ms before
        // calling this has moved the clock by 401 ms when the scene draws.
        g_now += 11;
        scene.RenderFrame();
        Image picture;
        EXPECT_TRUE(ReadHostPixels(picture));
        WritePng((TestOutputDir() / (name + ".png")).string(), picture);
        return picture;
    }
    // A text call makes the brush that rectangles need.
    static void MakeBrush(CStadiumScene& scene) {
        scene.m_Graphics.RenderText(scene.GetCamera()->GetCamera()->GetCamera(), "x", 0, 0, 0, 0);
    }

    std::unique_ptr<DataSetFolder> data;
    fs::path dir;
    platform::TickSource formerTicks = nullptr;
    CMAS_World world;
    CAgentDirector director;
    CAgentCameraman cameraman;
};

// An agent that counts the times the world asks it to draw itself.
struct DrawCounter : CMAS_Agent {
    void Draw() override { ++draws; }
    int draws = 0;
};

// Green must lead both other channels by more than 20, so grey, white and sky blue fail while a
// shaded green such as {40, 110, 50} passes.
bool Grass(RGBA c) { return c.g > c.r + 20 && c.g > c.b + 20; }

// Whether a pixel of the rectangle [x0, x1) x [y0, y1) is near the colour.
bool Shows(const Image& picture, int x0, int y0, int x1, int y1, RGBA colour, int tolerance = 24) {
    // The right and bottom bounds are left out, so an empty rectangle gives false. One near pixel
    // is enough, which suits thin glyphs but makes a stray pixel of the colour count as well.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(PixelAt(picture, x, y), colour, tolerance)) return true;
    return false;
}

constexpr RGBA kBlue{0x29, 0x81, 0xFF, 255}, kOrange{0xFF, 0xAD, 0x3E, 255}, kScoreText{0xFF, 0xF7, 0x99, 255};
constexpr RGBA kWhite{255, 255, 255, 255}, kDebugBackground{67, 181, 253, 255};
// Glyphs of the message, statistics and debug text are 8 pixels wide, so the tests turn a text
// length into a right edge; kLine is the top of the bottom text row.
constexpr int kGlyph = 8, kLine = 568;

// The heads-up display over a loaded store, statistics off and the 3D effects quiet.
class HudTest : public CStadiumSceneTest {
protected:
    // Hides the base version, so a HudTest body gets this one by name. It calls the base first,
    // since the options and the log store are set on a scene that is already loaded.
    void Start(CStadiumScene& scene) {
        CStadiumSceneTest::Start(scene);
        scene.m_RenderOptions[OPT_FLARE] = 0;
        scene.m_RenderOptions[OPT_CORONAS] = 0;
        store.m_bLoaded = 1;
        scene.m_pLogManager = &store;
    }
    // Makes cycle k current with the play mode and message.
    void Cycle(int k, int mode, int board = 0, const std::string& text = "") {
        // The cycle has to exist before GetCycleInfo is used on it below. Calling this again with
        // the same k rewrites that cycle in place, which some tests use to change the mode under a
        // standing cursor.
        ASSERT_EQ(store.EnsureCycle(k, 0), 1);
        store.m_nCursor = k;
        store.GetCycleInfo(k)->m_nPlayMode = mode;
        store.GetCycleInfo(k)->SetMessage(static_cast<std::int16_t>(board), text);
        // The referee's calls are kept apart from the message. Text that is not a referee call
        // leaves them empty, so a test can store a player's message without it counting as a call.
        store.GetCycleInfo(k)->SetRefereeCalls(IsRefereeCall(board, text) ? SharedText(text) : SharedText());
    }
    CLog3DManager store{nullptr};
};

}  // namespace

TEST_F(CStadiumSceneTest, AFreshSceneHasItsOptionsAndPublishesItself) {
    CStadiumScene scene;
    EXPECT_EQ(GetScene(), &scene);
    for (int i = 0; i < CStadiumScene::kRenderOptions; ++i) {
        // Options 0 to 5, 8 and 11 to 13 start switched on; the rest start at 0.
        const bool on = i <= 5 || i == 8 || (i >= 11 && i <= 13);
        EXPECT_EQ(scene.m_RenderOptions[i], on ? 1 : 0) << "option " << i;
    }
    EXPECT_EQ(scene.ChosenGrass(), 2);
    EXPECT_EQ(scene.m_pFrameAnim, nullptr);
    EXPECT_EQ(scene.GetCamera(), nullptr);
    struct Case {
        int grass1, grass2, grass3, drawn;
    };
    // The highest grass option that is on wins: 0, 1, 1 draws grass 2 and 1, 1, 0 draws grass 1.
    // With none on, grass 0 is drawn, so the pitch is not left bare.
    for (const Case& c : {Case{0, 1, 1, 2}, Case{1, 0, 0, 0}, Case{0, 0, 0, 0}, Case{0, 1, 0, 1}, Case{1, 1, 0, 1}}) {
        scene.m_RenderOptions[OPT_GRASS1] = c.grass1;
        scene.m_RenderOptions[OPT_GRASS2] = c.grass2;
        scene.m_RenderOptions[OPT_GRASS3] = c.grass3;
        EXPECT_EQ(scene.ChosenGrass(), c.drawn) << c.grass1 << c.grass2 << c.grass3;
    }
    // Nothing is expected of these calls but that they return: the scene has neither models nor a
    // view camera here.
    scene.SetCameraFromAgent(&cameraman);  // no view camera before loading
    scene.m_bEnabled = 1;
    scene.RenderFrame();
}

TEST_F(CStadiumSceneTest, LoadsTheStadiumAndPlacesTheGoals) {
    CStadiumScene scene;
    scene.LoadModels();
    ASSERT_TRUE(scene.GetCamera() && scene.GetCamera()->GetCamera());
    EXPECT_NE(scene.m_Graphics.GetWorld(), nullptr);
    ASSERT_NE(scene.m_pFrameAnim, nullptr);
    EXPECT_EQ(scene.m_pFrameAnim->m_pGraphics, &scene.m_Graphics);
    const CModel3D* models[] = {&scene.m_Sky,      &scene.m_Grass[0], &scene.m_Grass[1], &scene.m_Grass[2],
                                &scene.m_Goals[0], &scene.m_Goals[1], &scene.m_Marker};
    for (const CModel3D* m : models)
        EXPECT_NE(m->GetClump(), nullptr);
    EXPECT_STREQ(scene.m_Grass[2].GetPath(), "models/Relvado03.Dff");
    struct Case {
        int goal;
        glm::vec3 position;
        float angle;
    };
    for (const Case& c : {Case{0, {790.18384f, 121.3f, 737}, 0}, Case{1, {1110.72937f, 121.3f, 737}, 180}}) {
        float x, y, z, ax, ay, az;
        scene.m_Goals[c.goal].GetPosition(x, y, z);
        ExpectVecNear({x, y, z}, c.position, 1e-3f);
        scene.m_Goals[c.goal].GetAngles(ax, ay, az);
        EXPECT_EQ(ay, c.angle) << "goal " << c.goal;
        const glm::mat4& m = scene.m_Goals[c.goal].GetClump()->GetFrame()->GetMatrix();
        // The first matrix element is the cosine of the turn, 1 at 0 degrees and -1 at 180, so the
        // check reaches the model's frame and not just the stored angle.
        EXPECT_NEAR(m[0][0], c.angle == 0 ? 1.0f : -1.0f, 1e-5f) << "turned about the vertical axis";
    }
    EXPECT_EQ(GetCorona(0).position, glm::vec3(949, 234, 597));
    EXPECT_EQ(GetCorona(9).size, 165.0f);

    scene.Release();
    EXPECT_EQ(scene.GetCamera(), nullptr);
    EXPECT_EQ(scene.m_pFrameAnim, nullptr);
    EXPECT_EQ(scene.m_Graphics.GetWorld(), nullptr);
    // A second Release finds everything already gone and must still return normally.
    scene.Release();
}

TEST_F(CStadiumSceneTest, WithoutItsDataTheSceneLoadsNothingAndDrawsNothing) {
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    // The scene opens its files by relative paths, so moving the current folder is enough to make
    // every load fail.
    fs::current_path(empty);
    CStadiumScene scene;
    scene.LoadModels();
    ASSERT_NE(scene.GetCamera(), nullptr);
    EXPECT_EQ(scene.GetCamera()->GetCamera(), nullptr);
    EXPECT_EQ(scene.m_Marker.GetClump(), nullptr);
    world.AddAgent(&director);
    world.SetEnvironment(&scene);
    scene.m_bEnabled = 1;
    // A followed marker and 500 ms of waiting would give a spin step in any drawn frame, so an
    // angle still at 0 proves that the frame was given up before the marker's turn.
    scene.m_Marker.m_nFollowedPlayer = 0;
    g_now += 500;
    scene.RenderFrame();
    EXPECT_EQ(scene.m_Marker.m_fAngle, 0.0f) << "no frame without a camera raster";
    EXPECT_EQ(scene.m_pDirector, &director) << "the director is looked up before";
}

TEST_F(CStadiumSceneTest, TheFirstFrameFindsTheDirectorAndLaterOnesWaitForItsCamera) {
    CStadiumScene scene;
    Start(scene);
    DrawCounter agent;
    world.AddAgent(&agent);
    // Start has set a camera on the director; it is cleared to tell the first enabled frame from
    // the later ones.
    director.m_pAutoCamera = nullptr;
    scene.m_Marker.m_nFollowedPlayer = 4;
    struct Step {
        int enabled;
        CAgentCameraman* camera;
        float angle;  // the marker spins only in frames that are drawn
        int draws;
    };
    // Each step adds 201 ms, so a drawn frame turns the marker once by 5.15 degrees. The disabled
    // frame does nothing. The next one looks up the director and draws although it has no camera,
    // the third is skipped for want of one, and the fourth draws again and brings the angle to
    // 10.3.
    const Step steps[] = {{0, nullptr, 0, 0}, {1, nullptr, 5.15f, 1}, {1, nullptr, 5.15f, 1}, {1, &cameraman, 10.3f, 2}};
    for (const Step& s : steps) {
        scene.m_bEnabled = s.enabled;
        director.m_pAutoCamera = s.camera;
        g_now += 201;
        scene.RenderFrame();
        EXPECT_NEAR(scene.m_Marker.m_fAngle, s.angle, 1e-4f);
        EXPECT_EQ(agent.draws, s.draws);
    }
    EXPECT_EQ(scene.m_pDirector, &director);
    // The agent is a local and the world belongs to the fixture, so it has to leave the world
    // before it goes out of scope.
    world.RemoveAgent(&agent);
}

TEST_F(CStadiumSceneTest, AFrameShowsTheStadiumFromTheCurrentCamera) {
    CStadiumScene scene;
    Start(scene);
    ExpectVecNear({scene.GetCamera()->GetPosition().x, scene.GetCamera()->GetPosition().y,
                   scene.GetCamera()->GetPosition().z},
                  {950, 205, 950});
    EXPECT_EQ(scene.GetCamera()->GetViewWindow(), 0.55f);
    scene.m_Marker.m_nFollowedPlayer = 0;
    scene.m_Marker.SetPosition(CPoint3D(950, 122.3f, 737));
    const Image picture = Frame(scene, "scene_frame");
    // These points hold for the preset from SetUp alone; a change to the cameraman's position,
    // pan, tilt or zoom means choosing them anew.
    for (const auto& [x, y] : {std::pair{100, 450}, {700, 450}, {250, 590}, {600, 300}})
        EXPECT_TRUE(Grass(PixelAt(picture, x, y))) << "the pitch at " << x << ", " << y;
    EXPECT_FALSE(Grass(PixelAt(picture, 400, 150))) << "the stand behind it";

    const CPoint3D before = scene.GetCamera()->GetPosition();
    // A null agent must leave the view camera where it was, with its position and view window
    // unchanged.
    scene.SetCameraFromAgent(nullptr);
    EXPECT_EQ(scene.GetCamera()->GetPosition().z, before.z);
    EXPECT_EQ(scene.GetCamera()->GetViewWindow(), 0.55f);
}

TEST_F(CStadiumSceneTest, AReplayStartClosesTheFrameAndItsEndOpensIt) {
    CStadiumScene scene;
    Start(scene);
    // The animated frame is drawn with rectangles, and no text call may have come before it.
    MakeBrush(scene);
    scene.m_RenderOptions[OPT_FLARE] = 0;
    director.m_bReplaying = 1;
    // The change of m_bReplaying since the last frame starts the animation. It closes inwards by
    // 20 pixels a frame on the 800 by 600 picture: {20, 20, 780, 580} first, then {40, 40, 760,
    // 560}.
    Image picture = Frame(scene, "scene_replay_start");
    EXPECT_EQ(scene.m_pFrameAnim->m_nMode, 1);
    EXPECT_EQ(scene.m_pFrameAnim->m_rcCurrent, (HudRect{20, 20, 780, 580}));
    EXPECT_TRUE(Near(PixelAt(picture, 20, 300), kFrameColour, 40)) << Show(PixelAt(picture, 20, 300));
    EXPECT_FALSE(Near(PixelAt(picture, 40, 300), kFrameColour, 40));
    picture = Frame(scene, "scene_replay_second");
    EXPECT_EQ(scene.m_pFrameAnim->m_rcCurrent, (HudRect{40, 40, 760, 560}));
    EXPECT_TRUE(Near(PixelAt(picture, 40, 300), kFrameColour, 40)) << Show(PixelAt(picture, 40, 300));

    director.m_bReplaying = 0;
    picture = Frame(scene, "scene_replay_end");
    EXPECT_NE(scene.m_pFrameAnim->m_nMode, 1);
    // The end runs the other way, growing from the centre at 400, 300: 20 pixels to each side in
    // the first frame, 40 in the second.
    EXPECT_EQ(scene.m_pFrameAnim->m_rcCurrent, (HudRect{380, 280, 420, 320}));
    EXPECT_TRUE(Near(PixelAt(picture, 380, 300), kFrameColour, 40)) << Show(PixelAt(picture, 380, 300));
    EXPECT_EQ(scene.m_bLastReplay, 0);
    Frame(scene, "scene_replay_end_second");
    EXPECT_EQ(scene.m_pFrameAnim->m_rcCurrent, (HudRect{360, 260, 440, 340}));
}

// The flare file is read once per process: these run alone under CTest.
TEST_F(CStadiumSceneTest, AMissingFlareFileIsNotLookedForAgain) {
    // The loaded flag belongs to the class and outlives a scene, so a test that needs the first
    // reading has to skip once another has used it up.
    if (CStadiumScene::IsFlareLoaded()) GTEST_SKIP() << "the flare was read earlier in this process";
    CStadiumScene scene;
    Start(scene);
    scene.m_RenderOptions[OPT_FLARE] = 0;
    Frame(scene, "scene_no_flare");
    EXPECT_FALSE(CStadiumScene::IsFlareLoaded()) << "not before the option is on";
    fs::rename("misc/flares.dat", "misc/flares.away");
    scene.m_RenderOptions[OPT_FLARE] = 1;
    Frame(scene, "scene_flare_missing");
    // The flag records that the file was looked for, not that it was found; whether there is a
    // flare to draw is told by g_LensFlare.enabled.
    EXPECT_TRUE(CStadiumScene::IsFlareLoaded());
    EXPECT_EQ(g_LensFlare.enabled, 0);
    // With the file back in place a second look would succeed, so a flare that stays disabled
    // proves that no second look is taken.
    fs::rename("misc/flares.away", "misc/flares.dat");
    Frame(scene, "scene_flare_still_missing");
    EXPECT_EQ(g_LensFlare.enabled, 0);
}

TEST_F(CStadiumSceneTest, TheFlareIsReadWithTheSunOnTheFirstFrameThatWantsIt) {
    if (CStadiumScene::IsFlareLoaded()) GTEST_SKIP() << "the flare was read earlier in this process";
    CStadiumScene scene;
    Start(scene);
    Frame(scene, "scene_flare_read");
    EXPECT_TRUE(CStadiumScene::IsFlareLoaded());
    EXPECT_EQ(g_LensFlare.enabled, 1);
    EXPECT_GT(g_LensFlare.count, 0);
    ExpectVecNear(g_LensFlare.sunPosition, {500, 100, 300});
    // The direction is the position scaled to length 1: {500, 100, 300} is about 591.6 long, which
    // gives roughly {0.845, 0.169, 0.507}.
    ExpectVecNear(g_LensFlare.sunDirection, glm::normalize(glm::vec3(500, 100, 300)));
}

TEST_F(CStadiumSceneTest, TheCameraBehindTheWestGoalSeesTheFlareAlongTheLineToTheCentre) {
    if (CStadiumScene::IsFlareLoaded()) GTEST_SKIP() << "the flare was read earlier in this process";
    // Camera 6's preset, behind the west goal looking along +x, towards the sun.
    cameraman.SetPosition(CPoint3D(700, 205, 740));
    cameraman.m_fBase[CAgentCameraman::AXIS_PAN] = 90;
    cameraman.m_fBase[CAgentCameraman::AXIS_TILT] = 21;
    cameraman.m_fBase[CAgentCameraman::AXIS_ZOOM] = 0.8f;
    CStadiumScene scene;
    Start(scene);
    // A moving sky or a stepping corona would also change pixels between the two pictures compared
    // below, and the flare could no longer be told apart.
    scene.m_RenderOptions[OPT_SKY_ANIMATION] = 0;
    scene.m_RenderOptions[OPT_CORONAS] = 0;
    // The flare gains strength over several frames in view, so it is compared only after the fade
    // has reached 1.
    for (int frame = 0; frame < 5; ++frame) Frame(scene, "scene_flare_fading_in");
    ASSERT_EQ(g_LensFlare.enabled, 1);
    EXPECT_NEAR(g_LensFlare.fade, 1.0f, 1e-5f) << "faded in after five frames in view";
    const Image flare = Frame(scene, "scene_flare");
    scene.m_RenderOptions[OPT_FLARE] = 0;
    const Image plain = Frame(scene, "scene_flare_off");

    // The sun stands above the picture's top right; each sprite lies where the flare's layout
    // puts it on the line from there through the centre, and tints what lies under it.
    const LensFlare& f = g_LensFlare;
    const glm::vec2 sun{f.screenX, f.screenY}, centre{400, 300};
    EXPECT_GT(sun.x, 600);
    EXPECT_LT(sun.y, 60);
    // A unit vector from the sun to the centre of the picture: distances along it are then in
    // pixels, and the cross product further down gives a true distance from the line.
    const glm::vec2 axis = glm::normalize(centre - sun);
    // Sums the differences of the three colour channels, so the limits of 40 and 24 below are for
    // the channels together and not for each one.
    const auto change = [&](int x, int y) {
        const RGBA a = PixelAt(flare, x, y), b = PixelAt(plain, x, y);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    int shown = 0;
    for (int i = 0; i < f.count; ++i) {
        const LensFlareElement& e = f.elements[i];
        // The layout stores squared distances with a sign. After scaling, a t of 10000 puts the
        // sprite 100 pixels from the sun towards the centre, and -2500 puts it 50 pixels the
        // opposite way.
        const float t = (1.0f - f.cosine) * e.signedSquaredDistance;
        const glm::vec2 at = sun + axis * std::copysign(std::sqrt(std::abs(t)), t);
        // 800 times 0.000625 is 0.5, so this is half the texture's width times the element's size:
        // 32 pixels for a texture 64 wide at size 1.
        const float half = 800 * e.size * 0.000625f * static_cast<float>(e.texture->GetRaster()->Width());
        const int x0 = std::max(0, static_cast<int>(at.x - half)), x1 = std::min(800, static_cast<int>(at.x + half));
        const int y0 = std::max(0, static_cast<int>(at.y - half)), y1 = std::min(600, static_cast<int>(at.y + half));
        // For a sprite wholly outside, the clamped bounds cross and the difference turns negative,
        // so this one test skips both those and thin slivers at the border.
        if (x1 - x0 < 4 || y1 - y0 < 4) continue;  // off the picture
        int most = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) most = std::max(most, change(x, y));
        EXPECT_GT(most, 40) << "element " << i << " at " << at.x << ", " << at.y;
        ++shown;
    }
    // Guards the loop above, which would pass without checking anything if every sprite were
    // skipped.
    EXPECT_GE(shown, 4) << "most sprites fall on the picture";
    int tinted = 0, offLine = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (change(x, y) <= 24) continue;
            ++tinted;
            const glm::vec2 p = glm::vec2(x, y) - sun;
            // As the axis has length 1, the cross product is the pixel's distance from the line in
            // pixels, and 60 leaves room for the width of the sprites.
            if (std::abs(p.x * axis.y - p.y * axis.x) > 60) ++offLine;
        }
    EXPECT_GT(tinted, 1000);
    EXPECT_EQ(offLine, 0) << "nothing but the sprites along the line changes";
}

TEST_F(CStadiumSceneTest, CoronasStepByTenAtMostEvery150Ms) {
    CStadiumScene scene;
    Start(scene);
    scene.m_RenderOptions[OPT_FLARE] = 0;
    struct Case {
        int option;
        float steps;  // corona updates in 20 frames 11 ms apart
    };
    // A pass lasts 220 ms. A step in its first frame and another 14 frames later, after 154 ms,
    // fit into it and a third does not, hence two. With the option off the clock stands still, and
    // the last pass shows that it takes up its pace again.
    for (const Case& c : {Case{1, 2}, Case{0, 0}, Case{1, 2}}) {
        scene.m_RenderOptions[OPT_CORONAS] = c.option;
        const float before = GetCoronaClock();
        for (int frame = 0; frame < 20; ++frame) {
            g_now += 11;
            scene.RenderFrame();
        }
        EXPECT_EQ(GetCoronaClock() - before, 10.0f * c.steps) << "option " << c.option;
    }
}

TEST_F(HudTest, TheScoreLineShowsTheLeftTeamInBlueAndTheRightInOrange) {
    // The font has to be in the folder before Start loads the scene.
    WriteTestFont("Fonts", "sim24", 24);
    CStadiumScene scene;
    Start(scene);
    store.SetLeftTeamName("AAA");
    store.SetRightTeamName("BBB");
    Cycle(30, 3);
    store.GetTeamInfo(0, 30)->m_nScore = 2;
    store.GetTeamInfo(1, 30)->m_nScore = 1;
    scene.m_RenderOptions[OPT_MESSAGES] = 0;
    MakeBrush(scene);
    const int nameWidth = scene.m_Graphics.GetTextWidth(5, "AAA");
    const int scoreWidth = scene.m_Graphics.GetTextWidth(5, " 2 - 1  ");
    // The search rectangles are built from this width, so a missing font must stop the test here
    // rather than leave them nearly empty.
    ASSERT_GT(nameWidth, 20);
    struct Case {
        int firstHalf;
        RGBA first, second;
        const char* name;
    };
    // The colours change places along the line in the second half. Each half is checked both for
    // the colour that belongs in a place and for the absence of the other one.
    for (const Case& c : {Case{1, kBlue, kOrange, "hud_score_first_half"}, Case{0, kOrange, kBlue, "hud_score_second_half"}}) {
        store.m_bFirstHalf = c.firstHalf;
        const Image picture = Frame(scene, c.name);
        const int scoreX = 16 + nameWidth, secondX = scoreX + scoreWidth;
        EXPECT_TRUE(Shows(picture, 16, 30, scoreX, 58, c.first)) << c.name;
        EXPECT_FALSE(Shows(picture, 16, 30, scoreX, 58, c.second)) << c.name;
        EXPECT_TRUE(Shows(picture, scoreX, 30, secondX, 58, kScoreText)) << c.name;
        EXPECT_TRUE(Shows(picture, secondX, 30, secondX + nameWidth + 4, 58, c.second)) << c.name;
        EXPECT_FALSE(Shows(picture, secondX, 30, secondX + nameWidth + 4, 58, c.first)) << c.name;
    }
    scene.m_RenderOptions[OPT_SCORE] = 0;
    const Image off = Frame(scene, "hud_score_off");
    EXPECT_FALSE(Shows(off, 16, 30, 200, 58, kBlue));
}

TEST_F(HudTest, TheMessageLineHoldsATextForTwoSecondsUnlessAHigherModeComes) {
    CStadiumScene scene;
    Start(scene);
    struct Step {
        int advance, mode, board;
        const char* text;
        const char* shown;
    };
    // A text taken on a free line begins with a dash and is held for 2 s. A higher mode displaces
    // it at once and shows without the dash, as 9 does after 6; a lower one such as 4 waits. The
    // frame that finds the time run out still shows the old text, 500 + 11 + 1600 + 11 = 2122 ms
    // after the goal, and the frame after it takes the new one.
    const Step steps[] = {
        {0, 14, 0, "", "- GOAL LEFT"},
        {500, 3, 0, "", "- GOAL LEFT"},
        {1600, 3, 0, "", "- GOAL LEFT"},  // held for 2 s, then free
        {0, 6, 0, "", "- KICK IN LEFT"},
        {100, 9, 0, "", "FREE KICK RIGHT"},
        {100, 4, 0, "", "FREE KICK RIGHT"},
        {2100, 4, 0, "", "FREE KICK RIGHT"},
        {0, 3, 1, "(referee hello)", "- 1 (REFEREE HELLO)"},
        {2001, 3, 0, "", "- 1 (REFEREE HELLO)"},
        {0, 3, 0, "", "- PLAYING ON"},
        {2001, 0, 0, "", "- PLAYING ON"},
        {0, 0, 0, "", "- "},
        {2001, 0, 0, "", "- "},
        {0, 38, 0, "", "- INDIRECT FREE KICK LEFT"},
        {100, 77, 0, "", "77"},
        {2001, 77, 0, "", "77"},
        {0, 77, 0, "", "- 77"},
    };
    int k = 40;
    for (const Step& s : steps) {
        g_now += s.advance;
        Cycle(k++, s.mode, s.board, s.text);
        // Every step adds these 11 ms on top of its own advance, so a row with 0 still moves the
        // clock a little.
        g_now += 11;
        scene.RenderFrame();
        EXPECT_EQ(scene.m_strHudMessage, s.shown) << "cycle " << k - 1;
    }
    EXPECT_EQ(store.GetCycleInfo(k - 1)->m_nPlayMode, 77) << "a mode without a name is left as it came";

    // One frame past the 2 s frees the line; the next frame can then take the goal as a new text,
    // dash included.
    g_now += 2001;
    Cycle(42, 3);
    Frame(scene, "hud_message_expire");
    Cycle(42, 14);
    const Image picture = Frame(scene, "hud_message");
    EXPECT_EQ(scene.m_strHudMessage, "- GOAL LEFT");
    // The goal text has 11 glyphs, so it ends at 120 + 88 = 208, and nothing in its colour may
    // follow.
    const int end = 120 + 11 * kGlyph;
    EXPECT_TRUE(Shows(picture, 120, kLine, end, kLine + 14, kScoreText));
    EXPECT_FALSE(Shows(picture, end + 2, kLine, 500, kLine + 14, kScoreText));
    EXPECT_TRUE(Shows(picture, 10, kLine, 10 + 12 * kGlyph, kLine + 14, kWhite)) << "TIME: [  42]";
    EXPECT_FALSE(Shows(picture, 10 + 12 * kGlyph + 2, kLine, 120, kLine + 14, kWhite));
    EXPECT_TRUE(Shows(picture, 784 - 8 * kGlyph, kLine, 784, kLine + 14, kWhite)) << "the credit line";

    struct Missing {
        CLog3DManager* store;
        int loaded, cycle;
    };
    // Three ways to have no cycle to show: no store, a store not marked as loaded, and a cursor on
    // a cycle that does not exist. Each must suppress both the message and the time.
    for (const Missing& m : {Missing{nullptr, 1, 42}, Missing{&store, 0, 42}, Missing{&store, 1, 900}}) {
        scene.m_pLogManager = m.store;
        store.m_bLoaded = m.loaded;
        store.m_nCursor = m.cycle;
        const Image none = Frame(scene, "hud_message_missing");
        EXPECT_FALSE(Shows(none, 120, kLine, 500, kLine + 14, kScoreText)) << m.loaded << " " << m.cycle;
        EXPECT_FALSE(Shows(none, 10, kLine, 110, kLine + 14, kWhite)) << m.loaded << " " << m.cycle;
    }
}

// Cycles of real logs on the message line: the referee's calls, playing on with only the
// players' says and commands (shown as a cycle without a message), and a long call cut
// before the credit line on the same row.
TEST_F(HudTest, TheMessageLineShowsEachCycleOfARealLogClearOfTheCredits) {
    CStadiumScene scene;
    Start(scene);
    const std::string longCall = "(referee " + std::string(80, 'x') + ")";
    const struct {
        const char* file;
        int cycle;
        const char* shown;
    } cases[] = {
        {"m1_v1_head.rcg", 140, "- 1 (REFEREE GOAL_L_1)"},
        {"m1_v1_head.rcg", 100, "- PLAYING ON"},
        {"m3_v3_goal.rcg", 162, "- 1 (REFEREE GOAL_R_1)"},
        {"s3_v3.rcg", 30, "- PLAYING ON"},
        {"s3_v3.rcg", 48, "- 1 (REFEREE HALF_TIME)(REFEREE BEFORE_KICK_OFF)(REFEREE KICK_OFF_R)"},
        {nullptr, 5, "- 1 (REFEREE XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX..."},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.file ? c.file : "long call") + " " + std::to_string(c.cycle);
        store.Reset();
        if (c.file) {
            auto ar = platform::Archive::Open(FixturePath(c.file), platform::Archive::Mode::Load);
            ASSERT_NE(ar, nullptr) << what;
            store.Serialize(*ar);
            store.GotoCycle(c.cycle);
        } else {
            Cycle(c.cycle, 3, 1, longCall);
            // Serialize does not run on this branch, so the flag that allows the line to be drawn
            // is set by hand.
            store.m_bLoaded = 1;
        }
        g_now += 2001;
        Frame(scene, "hud_real_message_expire");  // the line held before is free again
        const Image picture = Frame(scene, "hud_real_message_" + std::to_string(&c - cases));
        EXPECT_EQ(scene.m_strHudMessage, c.shown) << what;
        const int end = 120 + static_cast<int>(std::strlen(c.shown)) * kGlyph;
        EXPECT_TRUE(Shows(picture, end - kGlyph, kLine, end, kLine + 14, kScoreText)) << what;
        // The search runs to the right edge and so crosses the credit line, but that is white and
        // too far from the message colour in blue to match.
        EXPECT_FALSE(Shows(picture, end + 2, kLine, 800, kLine + 14, kScoreText)) << what;
        EXPECT_TRUE(Shows(picture, 784 - 8 * kGlyph, kLine, 784, kLine + 14, kWhite)) << "the credit line";
    }
    // The credits' last 8 glyphs begin at 784 - 64 = 720, so the shortened call may have 74 glyphs
    // at most: 120 + 74 * 8 = 712.
    EXPECT_LT(120 + static_cast<int>(std::strlen(cases[5].shown)) * kGlyph, 784 - 8 * kGlyph);
}

// Every cycle of two real logs written with the players' commands recorded, each on a free
// line: the referee's calls of the cycles played on reach it, a player's command or say never.
TEST_F(HudTest, TheMessageLineShowsTheRefereeNeverThePlayersCommands) {
    CStadiumScene scene;
    Start(scene);
    const std::vector<std::string> calls = {
        "- 1 (REFEREE HALF_TIME)(REFEREE BEFORE_KICK_OFF)(REFEREE KICK_OFF_R)",
        "- 1 (REFEREE TIME_UP)(REFEREE TIME_OVER)",
    };
    for (const char* file : {"s2_v2.rcg", "s3_v3.rcg"}) {
        auto ar = platform::Archive::Open(FixturePath(file), platform::Archive::Mode::Load);
        ASSERT_NE(ar, nullptr) << file;
        store.Reset();
        store.Serialize(*ar);
        ASSERT_EQ(store.m_nCount, 100) << file;
        std::vector<std::string> shown;
        for (int k = 0; k < store.m_nCount; ++k) {
            store.GotoCycle(k);
            for (int frame = 0; frame < 2; ++frame) {  // the first frees the line
                g_now += 2001;
                scene.RenderFrame();
            }
            // The line shows messages in capitals, so the search is for capitals too.
            EXPECT_EQ(scene.m_strHudMessage.find("RECV"), std::string::npos) << file << " " << k;
            EXPECT_EQ(scene.m_strHudMessage.find("(PLAYER"), std::string::npos) << file << " " << k;
            if (scene.m_strHudMessage.find("REFEREE") != std::string::npos) shown.push_back(scene.m_strHudMessage);
        }
        // The whole list is compared in order, so a call that is missing, repeated or added fails
        // the test, and both logs must give the same two lines.
        EXPECT_EQ(shown, calls) << file;
    }
}

TEST_F(HudTest, TheStatisticsPanelShowsPossessionOrLocalization) {
    CStadiumScene scene;
    Start(scene);
    scene.m_RenderOptions[OPT_MESSAGES] = 0;
    StatsRecord record;
    // Index 3 holds the figure for the title, 55 and 45 here; the indices below it belong to the
    // cells.
    record.m_nTeamPercent[0][0] = 30;
    record.m_nTeamPercent[0][3] = 55;
    record.m_nTeamPercent[1][0] = 70;
    record.m_nTeamPercent[1][3] = 45;
    record.m_nZonePercent[1] = 60;
    director.m_bShowStats = 1;
    director.m_pStatsRecord = &record;
    const RGBA lightBlue{193, 218, 255, 255}, lightOrange{255, 206, 149, 255};
    struct Case {
        int mode, firstHalf;
        RGBA upper, lower;
        bool wideTitle;
        const char* name;
    };
    const Case cases[] = {{2, 1, lightBlue, lightOrange, true, "hud_stats_possession"},
                          {2, 0, lightOrange, lightBlue, true, "hud_stats_possession_second_half"},
                          {3, 1, kWhite, kWhite, false, "hud_stats_localization"}};
    for (const Case& c : cases) {
        record.m_nDisplayMode = c.mode;
        store.m_bFirstHalf = c.firstHalf;
        const Image picture = Frame(scene, c.name);
        // Possession has two rows of cells, at 71 and 129, one for each team; localization has a
        // single row between them, at 96.
        const int row = c.mode == 2 ? 71 : 96;
        EXPECT_TRUE(Shows(picture, 599 - 12, row, 599 + 12, row + 14, c.upper)) << c.name;
        if (c.mode == 2) {
            EXPECT_TRUE(Shows(picture, 599 - 12, 129, 599 + 12, 129 + 14, c.lower)) << c.name;
        }
        // "55%  Ball Possession  45%" is 25 glyphs wide around x 652, "Ball Localization" 17.
        EXPECT_EQ(Shows(picture, 652 - 100, 37, 652 - 80, 51, kWhite, 8), c.wideTitle) << c.name;
        EXPECT_TRUE(Shows(picture, 652 - 60, 37, 652 - 40, 51, kWhite, 8)) << c.name;
    }
    // The panel needs both conditions. Mode 0 is tried with the statistics switched on, and mode 2
    // with them switched off.
    for (const int mode : {0, 2}) {
        record.m_nDisplayMode = mode;
        director.m_bShowStats = mode == 0;
        const Image none = Frame(scene, "hud_stats_none");
        EXPECT_FALSE(Shows(none, 560, 40, 740, 150, kWhite, 8)) << "mode " << mode;
    }
}

// Whether the pixel is a mix of the two colours, as the edges of a glyph drawn over a ground.
bool Mix(RGBA c, RGBA ground, RGBA ink, int tolerance) {
    // The two colours must differ in at least one channel, or the division below has a zero
    // divisor.
    const int d[3] = {ink.r - ground.r, ink.g - ground.g, ink.b - ground.b};
    const int got[3] = {c.r - ground.r, c.g - ground.g, c.b - ground.b};
    // The channel with the widest span gives the most exact share of ink. From {40, 110, 50} to
    // {193, 218, 255} that is blue, with 205; the pixel {116, 164, 152} then has a share of 102 /
    // 205, about 0.5, and its other channels fit that share as well.
    const int k = std::abs(d[0]) >= std::abs(d[1]) && std::abs(d[0]) >= std::abs(d[2]) ? 0 : std::abs(d[1]) >= std::abs(d[2]) ? 1 : 2;
    const float t = std::clamp(static_cast<float>(got[k]) / static_cast<float>(d[k]), 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<float>(got[i]) - t * static_cast<float>(d[i])) > static_cast<float>(tolerance)) return false;
    return true;
}

// Around every cell of the panel, possession and localization alike, the picture shows only
// the panel's green and the cell's figures: no edge line, goal or dark border runs under them.
TEST_F(HudTest, EveryStatisticsCellSitsOnTheGreen) {
    CStadiumScene scene;
    Start(scene);
    scene.m_RenderOptions[OPT_MESSAGES] = 0;
    StatsRecord record;
    // Every cell gets the same two digits, so one rectangle size fits all of them.
    for (int team = 0; team < 2; ++team)
        for (int zone = 0; zone < 4; ++zone) record.m_nTeamPercent[team][zone] = 88;
    for (int zone = 0; zone < 3; ++zone) record.m_nZonePercent[zone] = 88;
    director.m_bShowStats = 1;
    director.m_pStatsRecord = &record;
    store.m_bFirstHalf = 1;
    const RGBA green{40, 110, 50, 255}, lightBlue{193, 218, 255, 255}, lightOrange{255, 206, 149, 255};
    const struct {
        int mode, row;
        RGBA figures;
        const char* name;
    } rows[] = {{2, 71, lightBlue, "hud_stats_cells_possession"},
                {2, 129, lightOrange, "hud_stats_cells_possession"},
                {3, 96, kWhite, "hud_stats_cells_localization"}};
    for (const auto& r : rows) {
        record.m_nDisplayMode = r.mode;
        const Image picture = Frame(scene, r.name);
        for (const int column : {599, 649, 707}) {
            SCOPED_TRACE(std::string(r.name) + " row " + std::to_string(r.row) + " column " + std::to_string(column));
            // Three glyphs make a cell 24 pixels wide; the margin of 3 on every side catches lines
            // that pass close by without touching the figures.
            const int x0 = column - 12 - 3, x1 = column + 12 + 3, y0 = r.row - 3, y1 = r.row + 14 + 3;
            int strange = 0, figure = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const RGBA c = PixelAt(picture, x, y);
                    figure += Near(c, r.figures, 24) ? 1 : 0;
                    strange += Mix(c, green, r.figures, 12) ? 0 : 1;
                }
            // Plain green alone would give no strange pixels, so the figures must also be seen for
            // the next check to mean anything.
            EXPECT_GT(figure, 20) << "the figures are drawn";
            EXPECT_EQ(strange, 0);
        }
    }
}

TEST_F(HudTest, TheReplaySignBlinksEvery400MsAndHidesTheMatchLines) {
    CStadiumScene scene;
    Start(scene);
    Cycle(42, 14);
    director.m_bReplaying = 1;
    const RGBA sign{190, 20, 30, 255};
    bool shown[4];
    for (bool& s : shown) {
        // With the 11 ms of Frame this makes 401 ms, just past the blink interval, so the sign
        // changes over once in each picture.
        g_now += 390;
        const Image picture = Frame(scene, "hud_replay");
        s = Shows(picture, 672, 25, 680, 33, sign, 30);
        EXPECT_FALSE(Shows(picture, 10, kLine, 500, kLine + 14, kScoreText));
    }
    // Only the alternation is checked, since the phase in which the blinking starts is left open.
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_NE(shown[2], shown[3]);
    EXPECT_EQ(scene.m_strHudMessage, "") << "the message state is left";
    scene.m_RenderOptions[OPT_REPLAY] = 0;
    // Two frames, each more than 400 ms after the last, cover both phases of the blink, so a sign
    // that merely happened to be dark cannot pass.
    for (int i = 0; i < 2; ++i) {
        g_now += 401;
        EXPECT_FALSE(Shows(Frame(scene, "hud_replay_off"), 672, 25, 680, 33, sign, 30));
    }
}

TEST_F(HudTest, TheDebugLineShowsTheLastChosenReadOut) {
    CStadiumScene scene;
    Start(scene);
    scene.m_RenderOptions[OPT_MESSAGES] = 0;
    CAgentBall ball;
    ball.m_nType = AGENT_BALL;
    // The ball read-out reports on a ball in the world, so one has to be there before that option
    // is switched on.
    world.AddAgent(&ball);
    struct Case {
        std::vector<int> options;
        int glyphs;  // the line's length, 0 when nothing is drawn
    };
    const Case cases[] = {{{}, 0}, {{OPT_DEBUG_FRAME_RATE}, 10}, {{OPT_DEBUG_CAMERA}, 88},
                          {{OPT_DEBUG_CAMERA, OPT_DEBUG_BALL}, 69}, {{OPT_DEBUG_RENDERING}, 33}};
    for (const Case& c : cases) {
        // The loop relies on the debug options having consecutive values from the frame rate to
        // the ball. It also clears what the previous case switched on.
        for (int i = OPT_DEBUG_FRAME_RATE; i <= OPT_DEBUG_BALL; ++i) scene.m_RenderOptions[i] = 0;
        for (const int i : c.options) scene.m_RenderOptions[i] = 1;
        const Image picture = Frame(scene, "hud_debug");
        // The background is as wide as the text: the 10 glyphs of the frame rate end at 12 + 80 =
        // 92. With camera and ball both on, 69 glyphs and not 88 show that the ball's read-out
        // replaces the camera's.
        const int end = 12 + c.glyphs * kGlyph;
        if (c.glyphs) {
            EXPECT_TRUE(Near(PixelAt(picture, end - 2, 13), kDebugBackground)) << c.glyphs;
        }
        EXPECT_FALSE(Shows(picture, end + 2, 12, end + 10, 26, kDebugBackground, 4)) << c.glyphs;
    }
    // The ball is a local and the world outlives the test body, so it is taken out here.
    world.RemoveAgent(&ball);
}
