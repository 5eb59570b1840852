/*
 * Checks the ball agent through its messages, its position samples and the pictures it draws. The
 * glide test fakes the clock and feeds positions 100 ms apart, since a glide runs from the
 * previous sample to the newest one. The drawing tests write a small red model to a scratch
 * folder, load it and read pixels back from an 800 by 600 picture. Send builds a message on the
 * stack and hands it straight to the agent, so its effect can be checked on the next line.
 */
#include <mutex>

#include "AgentTestSupport.h"
#include "AnimatedModels.h"
#include "EngineTestKit.h"
#include "agents/CAgentBall.h"
#include "agents/CMAS_World.h"
#include "engine/scene/World.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

const RGBA kBallColour{255, 0, 0, 255};

// A ball model file: an unlit red square of 10 units.
std::string WriteBallModel(const std::string& dirName) {
    const auto dir = ScratchDir(dirName);
    auto clump = MakeSkinnedQuad(5.0f, kBallColour, {});
    // With lighting off the square keeps its exact material colour, which Red compares with.
    clump->Atomics()[0]->geometry->flags &= ~static_cast<std::uint32_t>(GeoLight);
    const std::string file = (dir / "Bola.DFF").string();
    EXPECT_TRUE(SaveClump(*clump, file));
    return file;
}

CMAS_Message Message(int type, MsgParam p1, MsgParam p2 = 0) {
    CMAS_Message m;
    m.m_nType = type;
    m.m_nP1 = p1;
    m.m_nP2 = p2;
    return m;
}

void Send(CMAS_Agent& agent, int type, MsgParam p1, MsgParam p2 = 0) {
    CMAS_Message m = Message(type, p1, p2);
    agent.ProcessMessage(&m);
}

// Renders agents into the test camera, which looks along +z at the centre spot from 60 units.
class AgentDrawTest : public EngineTest {
protected:
    // The camera's height is that of the drawn model, 121.9, not the agent's 128.5, so the square
    // covers the centre pixel (400, 300).
    void SetUp() override {
        EngineTest::SetUp();
        scene = World::Create();
        scene->AddCamera(camera.get());
        cameraFrame->Translate({950, 121.9f, 677}, Combine::Replace);
    }
    Image DrawOnce(CMAS_Agent& agent, const std::string& name) {
        BeginFrame();
        agent.Draw();
        EndFrame();
        return Grab(name);
    }
    static bool Red(const Image& picture) { return Near(PixelAt(picture, 400, 300), kBallColour); }
    // Looks at every second pixel both ways, 120000 samples, so the result tells whether something
    // was drawn, not how large it is.
    static int Coloured(const Image& picture) {
        int n = 0;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; x += 2) n += !Near(PixelAt(picture, x, y), {0, 0, 0, 255});
        return n;
    }
    std::unique_ptr<World> scene;
};

}  // namespace

TEST(CAgentBallTest, ANewBallStandsOnTheCentreSpotAndAnswersWhereItIs) {
    CAgentBall ball;
    EXPECT_EQ(ball.m_strName, "CAgentBall");
    EXPECT_EQ(ball.m_nType, AGENT_BALL);
    EXPECT_EQ(ball.m_bActive, 1);
    CPoint3D where(0, 0, 0);
    Send(ball, MSG_GET_BALL_POSITION, MsgParamOf(&where));
    EXPECT_EQ(where.x, 950.0f);
    EXPECT_EQ(where.y, 128.5f);
    EXPECT_EQ(where.z, 737.0f);
    const CPoint3D to(10, 20, 30);
    Send(ball, MSG_SET_BALL_POSITION, MsgParamOf(&to));
    EXPECT_EQ(ball.GetY(), 20.0f);
    // A zero parameter carries no point to fill in; the call just has to return.
    Send(ball, MSG_GET_BALL_POSITION, 0);
    Send(ball, MSG_SHOW_BOXES, 1);
    Send(ball, MSG_SHOW_WIRES, 1);
    EXPECT_EQ(ball.m_bBoundingBox, 1);
    EXPECT_EQ(ball.m_bWireMesh, 1);
}

TEST(CAgentBallTest, NewPositionsGlideFromThePreviousCycleAndActivationForgetsThem) {
    FakeClock clock;
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    CAgentBall ball;
    world.AddAgent(&ball);
    ball.SetNewPosition(CPoint3D(100, 128.5f, 100), 0);
    clock.Advance(100);
    ball.SetNewPosition(CPoint3D(200, 128.5f, 100), 0);
    EXPECT_EQ(ball.GetX(), 100.0f) << "put at the start of the stretch";
    Send(ball, MSG_ACTIVATE, 0);
    EXPECT_EQ(ball.m_bActive, 0);
    clock.Advance(100);
    // Had the sample of 200 survived the deactivation, the ball would now be put at 200 and glide
    // from there.
    ball.SetNewPosition(CPoint3D(300, 128.5f, 100), 0);
    EXPECT_EQ(ball.GetX(), 300.0f) << "no glide after the reset";
    clock.Advance(100);
    ball.SetNewPosition(CPoint3D(400, 128.5f, 100), 0);
    // The clock has not moved since the new position, so the first step must already lie past 300
    // without overshooting 400.
    ball.Update();
    EXPECT_GT(ball.GetX(), 300.0f) << "a hidden ball still glides";
    EXPECT_LE(ball.GetX(), 400.0f);
    Send(ball, MSG_ACTIVATE, 1);
    EXPECT_EQ(ball.m_bActive, 1);
    ball.SetNewPosition(CPoint3D(500, 128.5f, 100), 0);
    EXPECT_EQ(ball.GetX(), 500.0f);
}

TEST_F(AgentDrawTest, TheBallModelSitsBelowTheAgentAndItsBoxIsRefreshedEveryThreeSeconds) {
    FakeClock clock(50000);
    CAgentBall ball;
    EXPECT_EQ(ball.LoadModel(WriteBallModel("ball-draw").c_str()), 1);
    EXPECT_TRUE(Red(DrawOnce(ball, "ball_centre")));
    float x = 0, y = 0, z = 0;
    ball.m_Model.GetPosition(x, y, z);
    // The model hangs 6.6 units below the agent: 128.5 - 6.6 = 121.9.
    EXPECT_FLOAT_EQ(y, 121.9f);
    EXPECT_NEAR(ball.m_Box.max.y, 5.0f, 1e-3f) << "the box is the model's own";
    // The subtraction is unsigned, so a tick later than 50000 would wrap to a huge number and fail
    // too.
    EXPECT_LE(50000u - ball.m_nBoxTick, 100u);
    const std::uint32_t refreshed = ball.m_nBoxTick;
    // The limit is strict: at 3000 ms the box is kept, at 3001 ms it is taken again.
    clock.Set(refreshed + 3000);
    ball.Draw();
    EXPECT_EQ(ball.m_nBoxTick, refreshed);
    clock.Set(refreshed + 3001);
    ball.Draw();
    EXPECT_NE(ball.m_nBoxTick, refreshed);

    Send(ball, MSG_ACTIVATE, 0);
    EXPECT_EQ(Coloured(DrawOnce(ball, "ball_hidden")), 0);

    CAgentBall missing;
    EXPECT_EQ(missing.LoadModel("models/none.dff"), 1);
    EXPECT_EQ(Coloured(DrawOnce(missing, "ball_none")), 0);
}

TEST_F(AgentDrawTest, DebugFlagsDrawTheBoxAndTheWireMeshInsteadOfTheModel) {
    struct Case {
        int box, wire;
        bool model;
    };
    CAgentBall ball;
    ball.LoadModel(WriteBallModel("ball-flags").c_str());
    // One ball serves all four cases, so both flags are sent each time to clear the former ones.
    // The wire flag alone decides whether the model is drawn.
    for (const Case c : {Case{0, 0, true}, Case{1, 0, true}, Case{0, 1, false}, Case{1, 1, false}}) {
        Send(ball, MSG_SHOW_BOXES, c.box);
        Send(ball, MSG_SHOW_WIRES, c.wire);
        const Image picture = DrawOnce(ball, "ball_flags_" + std::to_string(c.box) + std::to_string(c.wire));
        EXPECT_EQ(Red(picture), c.model) << c.box << c.wire;
        if (!c.model) {
            EXPECT_GT(Coloured(picture), 0) << "lines";
        }
    }
}
