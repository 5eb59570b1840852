/*
 * Renders the ten light sprites of CCoronas for real and checks loading, default positions, fading
 * and additive drawing. The fixture points CCoronas at a scratch folder, and a test that needs the
 * texture writes it there before calling Init. The tests then read and change the records through
 * GetCorona, which is reached without the CCoronas object, and set the fade by hand or let Update
 * do it. Pixels are read back after EndFrame. The camera looks along +z from the origin, so z = 10
 * is ahead and z = -10 is behind.
 */
#include <filesystem>

#include "EngineTestKit.h"
#include "engine/render/Immediate.h"
#include "engine/render/RenderState.h"
#include "render3d/CCoronas.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// A texture whose red rises by 2 a column over 100 columns; a white mask.
void WriteGradientCorona(const std::filesystem::path& folder) {
    Image image;
    image.width = 100;
    image.height = 10;
    // Pixels go in row by row, and the red of a pixel tells which texture column was sampled:
    // column 60 gives 120 and the last one, 99, gives 198, which still fits a byte.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(2 * x), 0, 0, 255});
    WritePng((folder / "corona.png").string(), image);
    WriteBmp((folder / "coronam.bmp").string(), 100, 10, {255, 255, 255, 255}, {255, 255, 255, 255});
}

class CCoronasTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("coronas");
        coronas.SetPath(dir.string() + "/");
    }
    void TearDown() override {
        // The member outlives TearDown, so it has to let go of its resources here, before the base
        // class shuts its part down.
        coronas.Release();
        EngineTest::TearDown();
    }
    // Puts all ten behind the camera, so that only the ones placed afterwards are drawn.
    void HideAll() {
        for (int i = 0; i < CCoronas::kCount; ++i) coronas.SetCorona(i, 0, 0, -10, 100);
    }
    std::filesystem::path dir;
    CCoronas coronas;
};

}  // namespace

TEST_F(CCoronasTest, WithoutTheTextureInitChangesNothingAndNothingIsDrawn) {
    EXPECT_EQ(coronas.GetPath(), dir.string() + "/");
    EXPECT_EQ(CCoronas().GetPath(), "./textures/");
    auto world = World::Create();
    world->origin = {5, 0, 0};
    EXPECT_EQ(coronas.Init(world.get()), 0);
    // Corona 9 keeps its default although the origin lies 5 along x: an Init that fails must not
    // shift the records.
    ExpectVecNear(GetCorona(9).position, {-140, 109, 140});
    EXPECT_EQ(GetCorona(0).visible, 0);
    BeginFrame();
    EXPECT_EQ(coronas.Render(camera.get()), 1);
    EndFrame();
    EXPECT_TRUE(Near(PixelAt(Grab("coronas_none"), 400, 300), {0, 0, 0, 255}, 1));
}

TEST_F(CCoronasTest, InitMovesTheDefaultPositionsByTheWorldOrigin) {
    WriteGradientCorona(dir);
    auto world = World::Create();
    world->origin = {5, -1, 2};
    ASSERT_EQ(coronas.Init(world.get()), 1);
    // Default plus origin: corona 0 goes from (0, 109, -140) to (5, 108, -138), corona 7 from
    // (140, 109, 140) to (145, 108, 142).
    ExpectVecNear(GetCorona(0).position, {5, 108, -138});
    ExpectVecNear(GetCorona(7).position, {145, 108, 142});
    for (int i = 0; i < CCoronas::kCount; ++i) {
        EXPECT_EQ(GetCorona(i).visible, 1);
        EXPECT_EQ(GetCorona(i).size, 100.0f);
        EXPECT_EQ(GetCorona(i).colour, (RGBA{255, 255, 255, 255}));
        EXPECT_FLOAT_EQ(GetCorona(i).nextTest, -0.01f);
    }
    // Valid indexes run from 0 to 9; outside them SetCorona answers 0.
    EXPECT_EQ(coronas.SetCorona(10, 1, 2, 3, 50), 0);
    EXPECT_EQ(coronas.SetCorona(-1, 1, 2, 3, 50), 0);
    EXPECT_EQ(coronas.SetCorona(4, 1, 2, 3, 50), 1);
    ExpectVecNear(GetCorona(4).position, {1, 2, 3});
    EXPECT_EQ(GetCorona(4).size, 50.0f);
    EXPECT_EQ(coronas.EnableAll(0x100), 1);
    EXPECT_EQ(GetCorona(4).visible, 0) << "the low byte only";
}

TEST_F(CCoronasTest, FadeInOnTheSecondUpdateAndAfterEnableAllZeroAgain) {
    WriteGradientCorona(dir);
    ASSERT_EQ(coronas.Init(nullptr), 1);
    coronas.EnableAll(0);
    for (int i = 0; i < CCoronas::kCount; ++i) coronas.SetCorona(i, 0, 0, 10, 100);
    struct Step {
        bool disableFirst;
        float fade;
    };
    // The first update after EnableAll(0) makes a corona visible but leaves its fade at 0, and the
    // second brings it to 1, where it stays. The fourth step disables again, which starts the same
    // sequence over.
    const Step steps[] = {{false, 0}, {false, 1}, {false, 1}, {true, 0}, {false, 1}};
    for (const Step& s : steps) {
        // The clock carries on from step to step, so the check is on the growth by 10 and not on a
        // total.
        const float clock = GetCoronaClock();
        if (s.disableFirst) coronas.EnableAll(0);
        coronas.Update(camera.get(), 10);
        EXPECT_EQ(GetCoronaClock(), clock + 10);
        for (int i = 0; i < CCoronas::kCount; ++i) {
            EXPECT_EQ(GetCorona(i).fade, s.fade) << "clock " << clock;
            EXPECT_EQ(GetCorona(i).visible, 1);
        }
    }
}

TEST_F(CCoronasTest, SpritesAreAddedAtTheProjectionAndCutAtTheRasterEdges) {
    WriteGradientCorona(dir);
    ASSERT_EQ(coronas.Init(nullptr), 1);
    HideAll();
    // Straight ahead at the centre, with half brightness.
    coronas.SetCorona(0, 0, 0, 10, 100);
    // The middle of the texture, column 50, has red 100; half fade makes that 50.
    GetCorona(0).fade = 0.5f;
    // x / z = 0.4625 puts the centre at pixel 30: the sprite runs from -20 to 80 across,
    // 50 to 150 down.
    coronas.SetCorona(1, 4.625f, 2.5f, 10, 100);
    // One unit of x / z is 800 pixels, counted to the left from 400, and y / z is counted upwards
    // from 300: 400 - 0.4625 * 800 = 30 and 300 - 0.25 * 800 = 100.
    GetCorona(1).fade = 1;
    coronas.SetCorona(2, 0, 0, camera->GetNearClipPlane(), 100);  // at the near clip: not drawn
    GetCorona(2).fade = 1;
    coronas.SetCorona(3, 0, 0, 200, 100);  // beyond the far clip
    GetCorona(3).fade = 1;
    // Adding needs other blend factors than these, so finding them again at the end shows that
    // Render put them back.
    RenderStateSet(RsSrcBlend, BlendSrcAlpha);
    RenderStateSet(RsDestBlend, BlendInvSrcAlpha);
    BeginFrame({0, 40, 0, 255});
    EXPECT_EQ(coronas.Render(camera.get()), 1);
    EndFrame();
    const Image shot = Grab("coronas_render");
    // Added to the green background: texture column c has red 2c, times the fade.
    struct Probe {
        int x, y, red;
        const char* what;
    };
    // The centre sprite spans 350 to 450, so x = 360 meets column 10: 20 * 0.5 = 10. The cut
    // sprite has lost its first 20 columns, so x = 0 shows column 20 with red 40.
    const Probe probes[] = {
        {400, 300, 50, "centre, column 50 at half brightness"},
        {360, 300, 10, "column 10 at half brightness"},
        {0, 100, 40, "cut at the left edge: u starts at 0.2"},
        {40, 100, 120, "column 60"},
        {79, 100, 198, "the last column"},
        {81, 100, 0, "right of the cut sprite"},
        {400, 240, 0, "above the centre sprite"},
    };
    for (const Probe& p : probes) {
        const RGBA c = PixelAt(shot, p.x, p.y);
        EXPECT_NEAR(c.r, p.red, 3) << p.what;
        EXPECT_NEAR(c.g, 40, 1) << p.what << ": added to the background";
    }
    std::uintptr_t value = 0;
    const std::pair<int, std::uintptr_t> after[] = {{RsSrcBlend, BlendSrcAlpha}, {RsDestBlend, BlendInvSrcAlpha},
                                                    {RsVertexAlphaEnable, 0},   {RsZWriteEnable, 1},
                                                    {RsZTestEnable, 1},         {RsAlphaPrimitiveBuffer, 1}};
    for (const auto& [state, expected] : after) {
        ASSERT_TRUE(RenderStateGet(state, value));
        EXPECT_EQ(value, expected) << "state " << state;
    }
}

TEST_F(CCoronasTest, HalfFadeGivesVertexColour127) {
    WriteBmp((dir / "corona.bmp").string(), 4, 4, {255, 255, 255, 255}, {255, 255, 255, 255});
    ASSERT_EQ(coronas.Init(nullptr), 1);
    // A copy, so the shared record keeps its own fade.
    CoronaRecord record = GetCorona(0);
    record.fade = 0.5f;
    // With no raster bound the quad shows its vertex colour alone: 0.5 * 255 = 127.5, cut to 127.
    RenderStateSet(RsTextureRaster, 0);
    RenderStateSet(RsZTestEnable, 0);
    BeginFrame();
    CoronaDrawQuad(&record, 400, 300, 800, 600, 2, 20);
    EndFrame();
    const Image shot = Grab("corona_half");
    EXPECT_TRUE(Near(PixelAt(shot, 400, 300), {127, 127, 127, 255}, 1)) << Show(PixelAt(shot, 400, 300));
    // A quad 20 wide around 400 ends at 410, so 411 is still background.
    EXPECT_TRUE(Near(PixelAt(shot, 411, 300), {0, 0, 0, 255}, 1));
}
