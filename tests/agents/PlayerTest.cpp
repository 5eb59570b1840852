/*
 * Checks how a player turns field samples into animations, hides outside the view triangle,
 * requests kick sounds and wears its team's pictures. Most tests use a player whose model file
 * does not exist, because the sequencer works without one. They either send positions through
 * SetNewPosition under a fake clock or write the samples directly with Choose, then read the
 * chosen sequence and the queue. The last tests build a real model with pictures and animations,
 * and check material textures and rendered pixels.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "AgentTestSupport.h"
#include "AnimatedModels.h"
#include "EngineTestKit.h"
#include "agents/CAgentBall.h"
#include "agents/CAgentPlayer.h"
#include "agents/CMAS_World.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "sound/CSound3D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// World units along x for one metre, about 3.044; a step of 0.1 m is thus about 0.304 units.
constexpr float kUnitsPerMetreX = 1.0f / 0.32850242f;

void Send(CMAS_Agent& agent, int type, MsgParam p1, MsgParam p2 = 0) {
    CMAS_Message m;
    m.m_nType = type;
    m.m_nP1 = p1;
    m.m_nP2 = p2;
    agent.ProcessMessage(&m);
}

// A player without a model: its sequencer works, nothing is drawn.
std::unique_ptr<CAgentPlayer> Bare(int shirt = 5) {
    // The team is set before Init, because the pictures Init puts on the model depend on it. Init
    // returns 1 even though the model file is missing.
    auto p = std::make_unique<CAgentPlayer>();
    p->m_nType = AGENT_TEAM_A;
    EXPECT_EQ(p->Init("models/none.dff", shirt), 1);
    return p;
}

// Sets the two field samples and the time between them directly.
int Choose(CAgentPlayer& p, CPoint3D from, CPoint3D to, std::uint32_t ms, int state = 0) {
    // The samples are in metres, so (0, 0, 0) to (1, 0, 0) in 1000 ms is 1 m/s. Going round
    // SetNewPosition avoids its special treatment of a sample at x = 0 m.
    p.m_OldField = from;
    p.m_NewField = to;
    p.m_nSampleMs = ms;
    p.m_nState = state;
    return p.ChooseAnimation();
}

// A movement on the ground plane, its angle counted from +x towards +z: 45 degrees and 0.1 m give
// about (0.071, 0, 0.071).
CPoint3D Along(double degrees, float metres) {
    const double r = degrees * 3.14159265358979 / 180.0;
    return CPoint3D(static_cast<float>(std::cos(r) * metres), 0.0f, static_cast<float>(std::sin(r) * metres));
}

}  // namespace

TEST(CAgentPlayerTest, ANewPlayerIsAnInactivePlaceholder) {
    FakeClock clock(7000);
    CAgentPlayer p;
    EXPECT_EQ(p.m_strName, "CAgentPlayer");
    EXPECT_EQ(p.m_nType, AGENT_PLAYER);
    EXPECT_EQ(p.m_bActive, 0);
    EXPECT_EQ(p.m_nSampleTick, 7000u);
    EXPECT_EQ(p.ChooseAnimation(), 0) << "no sequencer before Init";
    EXPECT_EQ(p.SetNumberTexture(0, "a", "b"), 0);
    EXPECT_EQ(p.SetNumberTexture(12, "a", "b"), 0);
}

TEST(CAgentPlayerTest, SpeedPicksTheBandAndTheRate) {
    struct Case {
        float metres;  // moved in 100 ms
        int sequence;  // 0: standing, which an empty queue ignores
        float rate;
    };
    // Over 100 ms, 0.04 m is 0.4 m/s and stands, while 0.16 m and 0.2 m are 1.6 and 2 m/s: the
    // same sequence 9, played at rates 0.6 and 1.0.
    const Case cases[] = {{0.04f, 0, 1.0f}, {0.1f, 7, 1.5f},  {0.16f, 9, 0.6f},
                          {0.2f, 9, 1.0f},  {0.5f, 11, 1.25f}, {1.0f, 11, 2.0f}};
    for (const Case& c : cases) {
        FakeClock clock;
        auto p = Bare();
        // Starts 10 m from the half-way line. At x = 950 the first sample would be 0 m, which
        // counts as no sample, and the second would measure no speed.
        const float x0 = 950.0f + 10.0f * kUnitsPerMetreX;
        p->SetNewPosition(CPoint3D(x0, 128.5f, 737), 0, 0);
        clock.Advance(100);
        p->SetNewPosition(CPoint3D(x0 + c.metres * kUnitsPerMetreX, 128.5f, 737), 0, 0);
        EXPECT_EQ(p->m_nSampleMs, 100u);
        EXPECT_EQ(p->ChooseAnimation(), c.sequence) << c.metres;
        if (c.sequence != 0) {
            ASSERT_EQ(p->m_pBodyAnim->GetQueuedCount(), 1);
            EXPECT_NEAR(p->m_pBodyAnim->GetQueued(0)->fSpeed, c.rate, 1e-3f) << c.metres;
        }
    }
}

TEST(CAgentPlayerTest, BandEdgesAndSpeedsThatAreNotANumber) {
    struct Case {
        float metres;  // in one second
        int sequence;
    };
    // Exactly 0.5 m/s still stands, whereas 1.5 and 3.0 m/s already belong to the faster band.
    for (const Case c : {Case{0.5f, 0}, Case{1.5f, 9}, Case{3.0f, 11}}) {
        auto p = Bare();
        EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), CPoint3D(c.metres, 0, 0), 1000), c.sequence) << c.metres;
    }
    auto p = Bare();
    // No distance in no time gives a speed that is not a number. Comparisons with it are false, so
    // the choice must still end at standing.
    EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), CPoint3D(0, 0, 0), 0), 0) << "0 / 0 stands";
}

TEST(CAgentPlayerTest, TheKickFollowsTheBandAndTheSideOfTheMovement) {
    struct Case {
        float facing;
        double heading;
        float metresPerSecond;
        int sequence;
    };
    // At low speed the side of the movement counts, measured against the facing: heading 45 gives
    // 16 when facing 0 but 17 when facing -90. At 2 m/s headings 45 and 200 both give 18. With no
    // movement there is no heading, and 17 is chosen.
    const Case cases[] = {{0, 45, 0.1f, 16},  {0, 100, 0.1f, 17}, {-90, 45, 0.1f, 17}, {0, 45, 0.0f, 17},
                          {0, 45, 1.0f, 16},  {0, 45, 2.0f, 18},  {0, 200, 2.0f, 18},  {0, 45, 5.0f, 12}};
    for (const Case& c : cases) {
        // Both state bits choose the same animation, although just 0x02 is heard. Each case gets a
        // new player, since a loop left in the queue would affect the next choice.
        for (int state : {0x02, 0x04}) {
            auto p = Bare();
            p->SetAngle(c.facing);
            EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), Along(c.heading, c.metresPerSecond), 1000, state), c.sequence)
                << c.facing << " " << c.heading << " " << c.metresPerSecond;
        }
    }
}

TEST(CAgentPlayerTest, WalkingKeepsItsLoopUntilTheBandStandsOrKicks) {
    auto p = Bare();
    EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), 1000), 7);
    // 5 m/s would start sequence 11 on an empty queue, but the running walk is kept and nothing is
    // added.
    EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), CPoint3D(5, 0, 0), 1000), 7) << "a faster band waits";
    EXPECT_EQ(p->m_pBodyAnim->GetQueuedCount(), 1);
    // At 0.1 m/s the player stands: the walk loses its repeats and sequence 1 is queued behind it,
    // so the change comes without a cut in mid-step.
    Choose(*p, CPoint3D(0, 0, 0), CPoint3D(0.1f, 0, 0), 1000);
    ASSERT_EQ(p->m_pBodyAnim->GetQueuedCount(), 2);
    EXPECT_EQ(p->m_pBodyAnim->GetQueued(0)->nRepeat, 0) << "the walk ends at the end of its pass";
    EXPECT_EQ(p->m_pBodyAnim->GetQueued(1)->nId, 1);
}

TEST(CAgentPlayerTest, TheGoalieLoopsItsStanceNearTheBall) {
    struct Case {
        int shirt;
        float away;
        int sequence;
    };
    // The ball stays on its starting spot at x = 950, so away is the distance in world units.
    // Below 100 shirt 1 takes sequence 6; at 100, or with another shirt, the player just stands.
    for (const Case c : {Case{1, 99, 6}, Case{1, 100, 0}, Case{5, 99, 0}}) {
        CAgentBall ball;
        auto p = Bare(c.shirt);
        // This player is in no world where it could find the ball, so the ball is given to it
        // directly.
        p->m_pBall = &ball;
        p->SetPosition(CPoint3D(950 + c.away, 128.5f, 737));
        EXPECT_EQ(Choose(*p, CPoint3D(0, 0, 0), CPoint3D(0, 0, 0), 100), c.sequence) << c.shirt << " " << c.away;
    }
}

TEST(CAgentPlayerTest, ActivationResetsTheSamplesAndASampleAtTheHalfWayLineMeasuresNothing) {
    FakeClock clock;
    auto p = Bare();
    p->SetNewPosition(CPoint3D(1000, 128.5f, 737), 0, 0);
    clock.Advance(100);
    p->SetNewPosition(CPoint3D(1010, 128.5f, 737), 0, 0);
    EXPECT_NE(p->m_OldField.x, p->m_NewField.x);
    CTriangle2D triangle;
    // The player keeps the triangle's address, not a copy, so the triangle must outlive its use.
    Send(*p, MSG_ACTIVATE, 1, MsgParamOf(&triangle));
    EXPECT_EQ(p->m_bActive, 1);
    EXPECT_EQ(p->m_pViewTriangle, &triangle);
    EXPECT_EQ(p->m_NewField.x, 0.0f);
    clock.Advance(100);
    p->SetNewPosition(CPoint3D(1020, 128.5f, 737), 45, 0);
    EXPECT_EQ(p->m_OldField.x, p->m_NewField.x) << "no speed from the reset";
    EXPECT_EQ(p->GetX(), 1020.0f) << "no glide either";
    EXPECT_EQ(p->GetAngle(), 45.0f);
    // x = 950 is 0 m on the field, the same value the reset leaves behind, so the next sample is
    // treated as the first one.
    p->SetNewPosition(CPoint3D(950, 128.5f, 737), 0, 0);
    p->SetNewPosition(CPoint3D(960, 128.5f, 737), 0, 0);
    EXPECT_EQ(p->m_OldField.x, p->m_NewField.x) << "after x = 0 m";
    Send(*p, MSG_ACTIVATE, 0);
    EXPECT_EQ(p->m_bActive, 0);
    EXPECT_EQ(p->m_pViewTriangle, nullptr);
}

TEST(CAgentPlayerTest, TheViewTriangleHidesAPlayerOutsideIt) {
    FakeClock clock(10000);
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    CAgentBall ball;
    auto p = Bare();
    world.AddAgent(p.get());
    world.AddAgent(&ball);
    CTriangle2D triangle;
    // The long side runs along x + z = 1000: (100, 100) lies inside with a sum of 200, (900, 900)
    // outside with 1800.
    triangle.A = CPoint2D(0, 0);
    triangle.B = CPoint2D(1000, 0);
    triangle.C = CPoint2D(0, 1000);
    Send(*p, MSG_ACTIVATE, 1, MsgParamOf(&triangle));
    p->SetPosition(CPoint3D(100, 128.5f, 100));
    p->Update();
    EXPECT_EQ(p->m_bActive, 1);
    EXPECT_EQ(p->m_nTriangleTick, 10000u);
    EXPECT_EQ(p->m_pBall, &ball) << "found on the first update";
    p->SetPosition(CPoint3D(900, 128.5f, 900));
    clock.Advance(100);
    p->Update();
    EXPECT_EQ(p->m_bActive, 1) << "not tested again within 100 ms";
    clock.Advance(1);
    p->Update();
    EXPECT_EQ(p->m_bActive, 0);
    clock.Advance(1);
    p->Update();
    EXPECT_EQ(p->m_bActive, 0) << "tested on every tick while outside";
    // The tick is not renewed while the player is outside, so the 100 ms stay exceeded and it can
    // reappear on the very next update. That update comes at 10000 + 100 + 1 + 1 + 1 = 10103.
    EXPECT_EQ(p->m_nTriangleTick, 10000u);
    p->SetPosition(CPoint3D(100, 128.5f, 100));
    clock.Advance(1);
    p->Update();
    EXPECT_EQ(p->m_bActive, 1);
    EXPECT_EQ(p->m_nTriangleTick, 10103u);
}

// A kick sounds once, on the tick after the cycle that kicks; a paused match that stays on
// that cycle does not fill the message queue with it.
TEST(CAgentPlayerTest, AKickSoundsOncePerKickingCycle) {
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    CSound3D sound;
    // Without a sound manager the world drops sound requests, and there would be nothing to count.
    world.SetSound(&sound);
    auto p = Bare();
    world.AddAgent(p.get());
    p->SetActive(1);
    // A new cycle with its state bits, as the view gives it, then so many ticks.
    auto cycle = [&](int state, int ticks) {
        // The new position marks a new cycle, even at the same place; the state alone would not
        // make a second kick sound. The returned count is a running total, as the requests stay
        // queued while the test holds the lock.
        p->SetNewPosition(CPoint3D(1000, 128.5f, 737), 0, state);
        p->m_nState = state;
        for (int i = 0; i < ticks; ++i) p->Update();
        return world.CountMsgsOfType(MSG_SND_PLAY);
    };
    EXPECT_EQ(cycle(0x02, 50), 1) << "paused on a kick";
    EXPECT_EQ(cycle(0x02, 1), 2) << "a kick in the next cycle";
    EXPECT_EQ(cycle(0x00, 3), 2);
    EXPECT_EQ(cycle(0x04, 3), 2) << "a kick fault is silent";
    p->SetActive(0);
    EXPECT_EQ(cycle(0x02, 1), 2) << "hidden players are silent";
    p->SetActive(1);
    // The kick that came while the player was hidden is used up, not kept for when it is shown.
    p->Update();
    EXPECT_EQ(world.CountMsgsOfType(MSG_SND_PLAY), 2) << "nor do they sound later";
    // The world is destroyed after the player and the sound manager, so it must let go of both
    // first.
    world.RemoveAgent(p.get());
    world.SetSound(nullptr);
}

namespace {

// Model files for the two teams: a square whose three materials wear shirt1a, leg1a and
// shirt1b, with 25 animations of which the walk (17) lifts the top edge.
class PlayerModelTest : public EngineTest {
protected:
    // The textures are set on the model just so that their names are saved with it. The order of
    // the materials matters: shirt, leg, then number, as the expected lists have it.
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("players");
        std::filesystem::create_directories(dir / "PlayerA");
        for (const char* name : {"shirt1a", "leg1a", "shirt1b", "shirt2a", "leg2a", "shirt2b07", "shirt1b10"})
            WriteBmp((dir / "PlayerA" / (std::string(name) + ".bmp")).string(), 2, 2, {0, 200, 0, 255}, {0, 200, 0, 255});
        ImageSetPath((dir / "PlayerA/").string());
        std::vector<AnimSpec> animations;
        for (int i = 0; i < 25; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "a%02d", i);
            animations.push_back({name, 1, 10.0f, i == 17 ? glm::vec3(0, 10, 0) : glm::vec3(0.0f)});
        }
        auto clump = MakeSkinnedQuad(2.0f, {255, 255, 255, 255}, animations);
        auto& g = *clump->Atomics()[0]->geometry;
        // Unlit and textured, the square shows the pictures' green unchanged.
        g.flags = (g.flags & ~static_cast<std::uint32_t>(GeoLight)) | GeoTextured;
        g.texCoords.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        g.materials[0]->SetTexture(TextureRead("shirt1a", "").get());
        for (const char* name : {"leg1a", "shirt1b"}) {
            g.materials.push_back(std::make_shared<Material>());
            g.materials.back()->SetTexture(TextureRead(name, "").get());
        }
        file = (dir / "PlayerA.DFF").string();
        ASSERT_TRUE(SaveClump(*clump, file));
        // Drops the pictures read here and resets the search path, so that Init has to find the
        // team's pictures by itself.
        TexDictionary::Current().Clear();
        ImageSetPath("");
    }
    // A material without a texture gives an empty name, which keeps the others at their places in
    // the list.
    static std::vector<std::string> Textures(CAgentPlayer& p) {
        std::vector<std::string> names;
        for (const auto& m : p.m_Model.GetClump()->Atomics()[0]->geometry->materials)
            names.push_back(m->GetTexture() ? m->GetTexture()->GetName() : "");
        return names;
    }
    std::filesystem::path dir;
    std::string file;
};

}  // namespace

TEST_F(PlayerModelTest, TeamsWearTheirShirtsAndNumbers) {
    struct Case {
        int type, shirt;
        std::vector<std::string> textures;
    };
    // The model is saved in the first team's clothes, so team B must replace all three pictures,
    // team A just the number. Shirt 7 is padded to two digits: shirt2b07.
    const Case cases[] = {{AGENT_TEAM_B, 7, {"shirt2a", "leg2a", "shirt2b07"}},
                          {AGENT_TEAM_A, 10, {"shirt1a", "leg1a", "shirt1b10"}}};
    for (const Case& c : cases) {
        CAgentPlayer p;
        p.m_nType = c.type;
        ASSERT_EQ(p.Init(file.c_str(), c.shirt), 1);
        EXPECT_EQ(Textures(p), c.textures);
        EXPECT_EQ(p.m_pAnimObject->GetCount(), 25);
        EXPECT_EQ(p.m_pBodyAnim->GetQueuedCount(), 0) << "standing is ignored on the empty queue";
    }
}

TEST_F(PlayerModelTest, AWalkingPlayerMovesItsSkinAndDebugFlagsReplaceTheModel) {
    auto scene = World::Create();
    scene->AddCamera(camera.get());
    cameraFrame->Translate({950, 130, 700}, Combine::Replace);
    // One thread only: the world's lock is not held around drawing here, so that the sanitizer
    // does not pair it with the software rasteriser's own locks.
    CMAS_World world;
    CAgentPlayer p;
    p.m_nType = AGENT_TEAM_A;
    ASSERT_EQ(p.Init(file.c_str(), 4), 1);
    world.AddAgent(&p);
    // A new player is inactive and would not be drawn.
    p.SetActive(1);
    p.SetPosition(CPoint3D(950, 130, 737));
    auto picture = [&](const std::string& name) {
        BeginFrame();
        p.Draw();
        EndFrame();
        return Grab(name);
    };
    // The first row from the top, in the middle column, that is not black; -1 when the column is
    // empty. A smaller row is higher in the picture.
    auto topRow = [](const Image& img) {
        for (int y = 0; y < 600; ++y)
            if (!Near(PixelAt(img, 400, y), {0, 0, 0, 255})) return y;
        return -1;
    };
    const int rest = topRow(picture("player_rest"));
    ASSERT_GT(rest, 0);
    Choose(p, CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), 1000);
    // The samples stay as Choose set them, so each further call sees 1 m/s again and keeps the
    // walk going before the picture is taken.
    for (int i = 0; i < 30; ++i) p.ChooseAnimation();
    const int walked = topRow(picture("player_walk"));
    EXPECT_LT(walked, rest - 10) << "the walk lifts the top edge";
    Send(p, MSG_SHOW_WIRES, 1);
    Send(p, MSG_SHOW_BOXES, 1);
    EXPECT_FALSE(Near(PixelAt(picture("player_wires"), 400, 320), {0, 200, 0, 255}));
}
