/*
 * Drives one cameraman agent in a world with recording agents in the roles of director and ball.
 * Presets and switches travel through the world's message queue, which moves only when Deliver is
 * called, while zoom, pan and score are worked out in direct calls to Update. The results are read
 * from the camera's fields and from the messages the director recorded. Time comes from a fake
 * clock, so the one-second reports and zoom decisions are repeatable.
 */
#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "agents/CAgentCameraman.h"
#include "agents/CMAS_World.h"
#include "agents/CameraPreset.h"

namespace {

class Cameraman : public testing::Test {
protected:
    Cameraman() : lock(world.GetLock()) {
        world.AddAgent(&director);
        world.AddAgent(&ball);
        world.AddAgent(&camera);
    }
    // The agents leave the world while the lock is still held and before the members are
    // destroyed.
    ~Cameraman() override {
        for (CMAS_Agent* a : {static_cast<CMAS_Agent*>(&director), static_cast<CMAS_Agent*>(&ball),
                              static_cast<CMAS_Agent*>(&camera)})
            world.RemoveAgent(a);
    }

    void Configure(int number, float pan, float tilt, float zoom) {
        camera.m_nCamera = number;
        // The message carries only the address of the preset, so it is kept in a member rather
        // than in a local.
        preset = {number, 950, 205, 950, pan, tilt, zoom};
        world.PostMsg(&camera, nullptr, MSG_CAMERA_PRESET, MsgParamOf(&preset), 0);
        Deliver();
    }
    void Deliver() {
        // Handling a preset makes the camera send a message to the director; repeated rounds let
        // such follow-up messages arrive too.
        for (int i = 0; i < 5; ++i) world.GetCommunication().ProcessMessages();
    }
    int Reports() const {
        int n = 0;
        for (const auto& r : director.received) n += r.type == MSG_CAMERA_SCORE;
        return n;
    }

    FakeClock clock;
    CMAS_World world;
    // Declared after the world, so it is released before the world is destroyed.
    std::unique_lock<std::recursive_mutex> lock;
    RecordingAgent director{AGENT_DIRECTOR};
    RecordingAgent ball{AGENT_BALL};
    CAgentCameraman camera;
    CameraPreset preset{};
};

}  // namespace

TEST_F(Cameraman, StartsUnconfiguredWithTheResetLimits) {
    EXPECT_EQ(camera.m_nType, AGENT_CAMERAMAN);
    EXPECT_EQ(camera.m_strName, "CAgentCameraman");
    EXPECT_EQ(camera.GetZoom(), 0.6f);
    EXPECT_EQ(camera.m_fMin[CAgentCameraman::AXIS_PAN], -45.0f);
    EXPECT_EQ(camera.m_fMax[CAgentCameraman::AXIS_TILT], 25.0f);
    EXPECT_EQ(camera.m_fMax[5], 999.0f);
    // An unconfigured camera must ignore even a target: three seconds of updates leave the pan at
    // 0 and send no score.
    camera.m_fTarget[CAgentCameraman::AXIS_PAN] = 30.0f;
    for (int i = 0; i < 300; ++i) {
        clock.Advance(10);
        camera.Update();
    }
    Deliver();
    EXPECT_EQ(Reports(), 0);
    EXPECT_EQ(camera.GetPan(), 0.0f);
}

TEST_F(Cameraman, EveryPresetRowRegistersButOnlyItsOwnConfigures) {
    camera.m_nCamera = 4;
    CameraPreset other{3, 1, 2, 3, 90, 10, 0.7f};
    world.PostMsg(&camera, nullptr, MSG_CAMERA_PRESET, MsgParamOf(&other), 0);
    // A null preset configures nothing but still registers the camera, which makes three
    // registrations with the foreign row and its own.
    world.PostMsg(&camera, nullptr, MSG_CAMERA_PRESET, 0, 0);
    Deliver();
    EXPECT_EQ(camera.m_bConfigured, 0);
    Configure(4, 180, 17.5f, 0.55f);
    EXPECT_EQ(camera.m_bConfigured, 1);
    EXPECT_EQ(camera.GetX(), 950.0f);
    EXPECT_EQ(camera.GetTilt(), 17.5f);
    ASSERT_EQ(director.received.size(), 3u);
    for (const auto& r : director.received) {
        EXPECT_EQ(r.type, MSG_CAMERAMAN_REGISTER);
        EXPECT_EQ(r.p1, 4);
        EXPECT_EQ(MsgPointer<CMAS_Agent>(r.p2), &camera);
        EXPECT_EQ(r.sender, nullptr);
    }
}

TEST_F(Cameraman, ScoreOfABallStraightAheadAt320) {
    for (int number = 0; number < 10; ++number) {
        Configure(number, 180, 17.5f, 0.55f);
        // The ball is at the camera's own x and height, 320 away towards lower z, which is the
        // view direction for a pan of 180.
        ball.SetPositionXYZ(950, 205, 950 - 320);
        camera.Update();
        // Cameras 1 and 5 to 9 score 2.4, which is 1.2 times the 2.0 of the others.
        const bool weighted = number == 1 || number >= 5;
        EXPECT_NEAR(camera.m_fScore, weighted ? 2.4 : 2.0, 1e-5) << "camera " << number;
    }
}

TEST_F(Cameraman, ReportsTheScoreOnceASecond) {
    Configure(2, 180, 17.5f, 0.55f);
    ball.SetPositionXYZ(950, 205, 700);
    // Drops the registration from Configure, so that the first entry below is a score.
    director.received.clear();
    // 250 steps of 10 ms make 2.5 seconds.
    for (int i = 0; i < 250; ++i) {
        clock.Advance(10);
        camera.Update();
    }
    Deliver();
    ASSERT_EQ(Reports(), 3);  // at once, then after each further second
    EXPECT_EQ(director.received[0].sender, &camera);
    EXPECT_EQ(director.received[0].p3, camera.m_fScore);
}

TEST_F(Cameraman, AutomaticZoomStepByBallDistance) {
    struct Case {
        float distance;
        float step;
        float target;
    };
    // The target is the preset zoom less the step: 0.55 - 0.05 = 0.5 at exactly 300, and 0.55 -
    // 0.15 = 0.4 just beyond. At 220 the step is 0 and the target stays 0, which stands for no
    // target.
    for (const Case& c : {Case{300.0f, 0.05f, 0.5f}, Case{220.0f, 0.0f, 0.0f}, Case{300.1f, 0.15f, 0.4f}}) {
        Configure(3, 180, 17.5f, 0.55f);
        camera.m_fAutoZoomStep = 0.0f;
        // Step and tick are cleared so that the case before does not decide this one.
        camera.m_dwAutoZoomTick = 0;
        ball.SetPositionXYZ(950, 205, 950 - c.distance);
        clock.Advance(2000);
        camera.Update();
        EXPECT_FLOAT_EQ(camera.m_fAutoZoomStep, c.step) << c.distance;
        EXPECT_FLOAT_EQ(camera.m_fTarget[CAgentCameraman::AXIS_ZOOM], c.target) << c.distance;
    }
}

TEST_F(Cameraman, ZoomStepsToItsTargetAndEndsOnIt) {
    Configure(3, 180, 17.5f, 0.55f);
    ball.SetPositionXYZ(950, 205, 500);  // 450 away: step 0.15
    clock.Advance(2000);
    camera.Update();
    // One update moves the zoom by 0.002, from 0.55 to 0.548.
    EXPECT_NEAR(camera.GetZoom(), 0.548f, 1e-6);
    // The way to 0.4 takes 75 steps of 0.002; the updates left over show that the zoom does not
    // run past it.
    for (int i = 0; i < 100; ++i) camera.Update();
    EXPECT_FLOAT_EQ(camera.GetZoom(), 0.4f);
    // Switched off, the zoom target stays where it was.
    world.PostMsg(&camera, nullptr, MSG_AUTO_ZOOM, 0, 0);
    Deliver();
    EXPECT_EQ(camera.m_bAutoZoom, 0);
}

TEST_F(Cameraman, PanHeldAtItsLimitAndTargetZeroIgnored) {
    Configure(3, 180, 17.5f, 0.55f);
    camera.m_bAutoZoom = 0;
    // 240 lies 60 beyond the preset pan of 180, while the offset may reach only 45.
    camera.m_fTarget[CAgentCameraman::AXIS_PAN] = 240.0f;
    camera.m_fTarget[CAgentCameraman::AXIS_TILT] = 0.0f;
    for (int i = 0; i < 200; ++i) {
        camera.Update();
        ASSERT_LE(camera.m_fOffset[CAgentCameraman::AXIS_PAN], 45.0f);
    }
    EXPECT_EQ(camera.m_fOffset[CAgentCameraman::AXIS_PAN], 45.0f);
    EXPECT_EQ(camera.GetTilt(), 17.5f);
    // A reset brings the preset values back with the next row.
    world.PostMsg(&camera, nullptr, MSG_RESET_CAMERAS, 0, 0);
    Deliver();
    // Until another preset arrives, the camera shows the values of a new one: pan 0 and zoom 0.6.
    EXPECT_EQ(camera.GetPan(), 0.0f);
    EXPECT_EQ(camera.GetZoom(), 0.6f);
}

TEST_F(Cameraman, NoBallNoScore) {
    // The fixture's destructor removes the ball again, so a second removal has to be harmless.
    world.RemoveAgent(&ball);
    Configure(3, 180, 17.5f, 0.55f);
    director.received.clear();
    // Far longer than the one-second report interval, so the silence comes from the missing ball.
    clock.Advance(5000);
    camera.Update();
    Deliver();
    EXPECT_EQ(Reports(), 0);
    EXPECT_EQ(camera.m_pBall, nullptr);
}
