/*
 * Checks the spinning selection marker against a clock that the tests move by hand, so that a spin
 * step falls exactly where a test puts it. The fixture writes its own marker model and one flat
 * texture per colour, then empties the texture dictionary so that loading starts afresh. Tests set
 * the followed player, the wanted mode and the position, move the clock and call Update, either
 * directly or within a drawn frame whose centre pixel is read back. The clock is shared by the
 * whole file and goes on rising from test to test.
 */
#include <cmath>
#include <string>

#include "EngineTestKit.h"
#include "engine/base/Matrix.h"
#include "engine/stream/Stream.h"
#include "platform/TickCount.h"
#include "scene/CSelectMarker.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

std::uint32_t g_now = 100000;
std::uint32_t FakeTicks() { return g_now; }

struct Colour {
    const char* texture;
    RGBA rgba;
};
const Colour kColours[] = {
    {"Select", {230, 230, 0, 255}},   {"SelectRed", {230, 0, 0, 255}},     {"SelectBlue", {0, 0, 230, 255}},
    {"SelectGreen", {0, 230, 0, 255}}, {"SelectWhite", {240, 240, 240, 255}},
};

// A marker file: an unlit box wearing "Select", its textures in the folder beside it.
class CSelectMarkerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        former = platform::SetTickSource(FakeTicks);
        dir = ScratchDir("marker");
        const auto textures = dir / "select";
        std::filesystem::create_directories(textures);
        for (const Colour& c : kColours) {
            WriteBmp((textures / (std::string(c.texture) + ".bmp")).string(), 4, 4, c.rgba, c.rgba);
            WriteBmp((textures / (std::string(c.texture) + "Mask.bmp")).string(), 4, 4, {255, 255, 255, 255},
                     {255, 255, 255, 255});
        }
        ImageSetPath((textures / "").string());
        auto clump = Clump::Create();
        auto box = MakeBox({1, 1, 1}, {255, 255, 255, 255});
        // Without lighting the box shows its texture colour unchanged, which lets a test compare a
        // pixel with kColours directly.
        box->flags &= ~GeoLight;
        box->materials[0]->SetTexture(TextureRead("Select", "").get());
        clump->AddAtomic(nullptr, box);
        file = (dir / "select.dff").string();
        auto out = Stream::Open(file, Stream::Mode::Write);
        ASSERT_TRUE(out && clump->StreamWrite(*out) && out->Close());
        // Drops the textures read for writing the model and the search path to them, so a later
        // Load cannot lean on what this set-up left in memory.
        TexDictionary::Current().Clear();
        ImageSetPath("");
    }
    void TearDown() override {
        platform::SetTickSource(former);
        TexDictionary::Current().Clear();
        EngineTest::TearDown();
    }

    static std::string TextureOf(const CSelectMarker& marker) {
        const Texture* t = marker.GetClump()->Atomics()[0]->geometry->materials[0]->GetTexture();
        return t ? t->GetName() : "";
    }
    // One frame with the marker in front of the camera; the colour at the centre.
    RGBA Frame(CSelectMarker& marker, const std::string& name) {
        BeginFrame();
        marker.Update();
        EndFrame();
        return PixelAt(Grab(name), 400, 300);
    }

    platform::TickSource former = nullptr;
    std::filesystem::path dir;
    std::string file;
};

}  // namespace

TEST_F(CSelectMarkerTest, ColourIndexFollowsTheStateBitsInTheirOrder) {
    struct Case {
        int bits;
        const char* texture;
    };
    // Shows which bit wins when several are set: 0x06 gives red although 0x02 alone is green, 0x42
    // gives white over green, and 0x12 gives green over the blue of 0x10. 0x01 and 0x08 choose no
    // colour of their own and fall back to the plain texture.
    for (const Case& c : {Case{0x06, "SelectRed"}, Case{0x42, "SelectWhite"}, Case{0x80, "SelectWhite"},
                          Case{0x12, "SelectGreen"}, Case{0x30, "SelectBlue"}, Case{0x10, "SelectBlue"},
                          Case{0x01, "Select"}, Case{0x00, "Select"}, Case{0x08, "Select"}})
        EXPECT_STREQ(CSelectMarker::TextureName(CSelectMarker::ColorFromMode(c.bits)), c.texture) << c.bits;
}

TEST_F(CSelectMarkerTest, HiddenUntilAPlayerIsFollowed) {
    CSelectMarker marker;
    ASSERT_TRUE(marker.Load(file.c_str()));
    EXPECT_EQ(marker.m_nFollowedPlayer, -1);
    marker.SetPosition(CPoint3D(0, 0, 5));
    g_now += 1000;
    EXPECT_TRUE(Near(Frame(marker, "marker_hidden"), {0, 0, 0, 255}));
    EXPECT_EQ(marker.m_fAngle, 0.0f);
    // The clock stands still between the two frames, so the step of 5.15 degrees also shows that
    // the hidden frame did not use up the waiting time.
    marker.m_nFollowedPlayer = 3;
    EXPECT_TRUE(Near(Frame(marker, "marker_shown"), kColours[0].rgba));
    EXPECT_FLOAT_EQ(marker.m_fAngle, 5.15f);
}

TEST_F(CSelectMarkerTest, SpinsEvery200MsAndStartsOverAt360) {
    CSelectMarker marker;
    ASSERT_TRUE(marker.Load(file.c_str()));
    marker.m_nFollowedPlayer = 0;
    marker.SetPosition(CPoint3D(10, 122.3f, 20));
    marker.m_dwSpinTick = g_now;
    g_now += 200;
    marker.Update();
    EXPECT_EQ(marker.m_fAngle, 0.0f) << "200 ms is not more than 200 ms";
    // 69 steps of 5.15 make 355.35 degrees, the last angle below 360. The 70th would reach 360.5
    // and goes to exactly 0, not to the remainder of 0.5.
    for (int step = 1; step <= 69; ++step) {
        g_now += 201;
        marker.Update();
        marker.Update();  // a frame between steps keeps the angle
    }
    EXPECT_NEAR(marker.m_fAngle, 355.35f, 1e-3f);
    const glm::mat4& m = marker.GetClump()->GetFrame()->GetMatrix();
    const float a = glm::radians(marker.m_fAngle);
    ExpectVecNear(Right(m), {std::cos(a), 0, -std::sin(a)}, 1e-4f);
    ExpectVecNear(Pos(m), {10, 122.3f, 20}, 1e-4f);
    g_now += 201;
    marker.Update();
    EXPECT_EQ(marker.m_fAngle, 0.0f);
    ExpectVecNear(Right(marker.GetClump()->GetFrame()->GetMatrix()), {1, 0, 0}, 1e-5f);
}

TEST_F(CSelectMarkerTest, AColourChangeWaitsForTheNextSpinStep) {
    CSelectMarker marker;
    ASSERT_TRUE(marker.Load(file.c_str()));
    marker.m_nFollowedPlayer = 7;
    marker.SetPosition(CPoint3D(0, 0, 5));
    // Starting the wait at the present tick holds back the first spin step, so this Update meets a
    // wanted mode that it may not apply yet.
    marker.m_dwSpinTick = g_now;
    marker.m_nWantedMode = 0x02;
    marker.Update();
    EXPECT_EQ(TextureOf(marker), "Select");
    EXPECT_EQ(marker.m_nCurrentMode, 0);
    g_now += 201;
    EXPECT_TRUE(Near(Frame(marker, "marker_green"), kColours[3].rgba));
    EXPECT_EQ(TextureOf(marker), "SelectGreen");
    EXPECT_EQ(marker.m_nCurrentMode, 0x02);

    marker.m_nWantedMode = 0x04;
    g_now += 201;
    EXPECT_TRUE(Near(Frame(marker, "marker_red"), kColours[1].rgba));
    EXPECT_EQ(TextureOf(marker), "SelectRed");
    // Bits of the same colour change the mode but not the texture.
    marker.m_nWantedMode = 0x06;
    g_now += 201;
    marker.Update();
    EXPECT_EQ(TextureOf(marker), "SelectRed");
    EXPECT_EQ(marker.m_nCurrentMode, 0x06);
}

TEST_F(CSelectMarkerTest, AMarkerThatDidNotLoadStillSpinsAndDrawsNothing) {
    CSelectMarker marker;
    EXPECT_EQ(marker.Load((dir / "missing.dff").string().c_str()), nullptr);
    marker.m_nFollowedPlayer = 1;
    marker.m_nWantedMode = 0x40;
    marker.SetPosition(CPoint3D(0, 0, 5));
    // A failed Load leaves no clump to turn or paint, yet the angle and the mode move on as they
    // do for a loaded marker.
    g_now += 201;
    EXPECT_TRUE(Near(Frame(marker, "marker_missing"), {0, 0, 0, 255}));
    EXPECT_FLOAT_EQ(marker.m_fAngle, 5.15f);
    EXPECT_EQ(marker.m_nCurrentMode, 0x40);
}
