/*
 * Drives the director agent through its messages and ticks and checks which camera it shows, what
 * it relays, its view triangle, its goal replays and its statistics panel. Most cases go through
 * the fixture: a message is posted, delivered on the test's own thread, and the director or a
 * receiver is then inspected. Replays and the panel hang on the director's Update, which reads the
 * cursor of the log store and the fake clock, so the tests set these first. The last case gives up
 * the hand delivery and lets the world's timer thread do it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AgentTestSupport.h"
#include "StoreBuilder.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

namespace {

// Ten real cameramen set up by the director, a stand-in ball and recording stand-ins for a
// player of each team. The test holds the world's lock and delivers by hand.
class Director : public testing::Test {
protected:
    // The agents have to be in the world before SetupCameras, which returns 0 for a director
    // outside one. The presets and the registrations that answer them travel as messages, so
    // nothing is in place until Deliver has run. Camera 3 is then set as the automatic choice to
    // give each case the same start.
    Director() : lock(world.GetLock()), store(nullptr) {
        for (int i = 0; i < 10; ++i) {
            cameras.push_back(std::make_unique<CAgentCameraman>());
            cameras.back()->m_nCamera = i;
            world.AddAgent(cameras.back().get());
        }
        world.AddAgent(&director);
        world.AddAgent(&playerA);
        world.AddAgent(&playerB);
        world.AddAgent(&ball);
        director.m_pLogManager = &store;
        EXPECT_EQ(director.SetupCameras(), 1);
        Deliver();
        director.m_pAutoCamera = cameras[3].get();
    }
    // The body runs before the members are destroyed, so the agents are still whole and the lock
    // is still held while they leave the world.
    ~Director() override {
        for (auto& c : cameras) world.RemoveAgent(c.get());
        // The list needs its type spelled out because the pointers are of different classes and
        // share only the base CMAS_Agent.
        for (CMAS_Agent* a : std::initializer_list<CMAS_Agent*>{&director, &playerA, &playerB, &ball}) world.RemoveAgent(a);
    }

    // One pass takes a limited number of messages, and a handler may post more, so passes are
    // repeated until the queue is empty.
    void Deliver() {
        while (world.GetQueuedCount() > 0) world.GetCommunication().ProcessMessages();
    }
    void Send(int type, MsgParam p1 = 0, MsgParam p2 = 0) {
        world.PostMsg(&director, nullptr, type, p1, p2);
        Deliver();
    }
    // The sender matters here: the director tells by it which camera the score belongs to. A lower
    // score is the better one.
    void Report(int camera, float score) {
        world.PostMsgEx(&director, cameras[camera].get(), MSG_CAMERA_SCORE, score, 0);
        Deliver();
    }
    // Puts the cursor on the cycle and runs one tick of the director.
    void Tick(int cycle) {
        store.m_nCursor = cycle;
        director.Update();
    }

    // Members are built from the top down and destroyed from the bottom up. The world has to
    // precede the lock, which is taken from it, and the agents go before the lock is released and
    // the world ends.
    FakeClock clock;
    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock;
    CLog3DManager store;
    std::vector<std::unique_ptr<CAgentCameraman>> cameras;
    CAgentDirector director;
    RecordingAgent playerA{AGENT_TEAM_A};
    RecordingAgent playerB{AGENT_TEAM_B};
    RecordingAgent ball{AGENT_BALL};
};

}  // namespace

TEST_F(Director, SetupCamerasPlacesAndRegistersEveryCameraman) {
    EXPECT_EQ(g_CameraPresets[0].tilt, -280.0f);
    EXPECT_EQ(g_CameraPresets[8].x, 951.0f);
    EXPECT_EQ(g_CameraPresets[9].x, 949.0f);
    EXPECT_EQ(g_CameraPresets[7].x, 1200.5f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(director.m_pCameras[i], cameras[i].get());
        EXPECT_EQ(cameras[i]->m_bConfigured, 1);
        EXPECT_EQ(cameras[i]->GetX(), g_CameraPresets[i].x);
        EXPECT_EQ(cameras[i]->GetZoom(), g_CameraPresets[i].zoom);
    }
    // This director was added to no world, so the set-up reports 0.
    CAgentDirector alone;
    EXPECT_EQ(alone.SetupCameras(), 0);
    // An unknown camera number registers nowhere.
    world.PostMsg(&director, nullptr, MSG_CAMERAMAN_REGISTER, 10, MsgParamOf(cameras[0].get()));
    world.PostMsg(&director, nullptr, MSG_CAMERAMAN_REGISTER, -1, MsgParamOf(cameras[0].get()));
    Deliver();
    // Slot 9 lies right beside the refused number 10 and must still hold its own cameraman.
    EXPECT_EQ(director.m_pCameras[9], cameras[9].get());
}

TEST_F(Director, AutomaticChoiceBySwitchingAtMostOnceASecond) {
    Report(2, 1.5f);  // within the first 6 s: no switch
    EXPECT_EQ(director.GetCurrentCamera(), cameras[3].get());
    // The mark is lowered to 1.5 although the switch itself was held back.
    EXPECT_EQ(director.m_fBestScore, 1.5f);
    clock.Advance(6100);
    // A score of 0.1 would beat the mark of 1.5, but these five cameras take no part in the
    // automatic choice, so neither the picture nor the mark moves.
    for (int ignored : {0, 6, 7, 8, 9}) Report(ignored, 0.1f);
    EXPECT_EQ(director.GetCurrentCamera(), cameras[3].get());
    EXPECT_EQ(director.m_fBestScore, 1.5f);
    // 1.2 is below the mark of 1.5 and the first 6 s are over, so this report switches.
    Report(4, 1.2f);
    EXPECT_EQ(director.GetCurrentCamera(), cameras[4].get());
    Report(1, 1.0f);  // better, but within a second of the switch
    EXPECT_EQ(director.GetCurrentCamera(), cameras[4].get());
    // As at the start, a report that may not switch yet still lowers the mark, here from 1.2 to
    // 1.0.
    EXPECT_EQ(director.m_fBestScore, 1.0f);
    // Without this rise no later camera could win unless it beat 1.0. With the mark at 3.0, the
    // 2.5 of camera 5 is enough once the second has passed.
    Report(4, 3.0f);  // the shown camera's own report sets the mark
    EXPECT_EQ(director.m_fBestScore, 3.0f);
    clock.Advance(1100);
    Report(5, 2.5f);
    EXPECT_EQ(director.GetCurrentCamera(), cameras[5].get());
}

TEST_F(Director, ForcedCameraAndItsKeys) {
    Send(MSG_PAN_OFFSET);  // nothing forced: nothing changes
    Send(MSG_FORCE_CAMERA, MsgParamOf(cameras[2].get()));
    EXPECT_EQ(director.GetCurrentCamera(), cameras[2].get());
    world.PostMsgEx(&director, nullptr, MSG_PAN_OFFSET, 10.0f, 0);
    world.PostMsgEx(&director, nullptr, MSG_TILT_OFFSET, -5.0f, 0);
    world.PostMsgEx(&director, nullptr, MSG_ZOOM_OFFSET, -0.1f, 0);
    Deliver();
    // The offset is added to the camera's preset pan, 180 + 10 = 190, and not to the target, which
    // rests at 0. Tilt and zoom go the same way, and camera 3, which is not forced, keeps its
    // target.
    EXPECT_EQ(cameras[2]->m_fTarget[CAgentCameraman::AXIS_PAN], 190.0f);
    EXPECT_FLOAT_EQ(cameras[2]->m_fTarget[CAgentCameraman::AXIS_TILT], 12.5f);
    EXPECT_FLOAT_EQ(cameras[2]->m_fTarget[CAgentCameraman::AXIS_ZOOM], 0.45f);
    EXPECT_EQ(cameras[3]->m_fTarget[CAgentCameraman::AXIS_PAN], 0.0f);
    Send(MSG_AUTO_CAMERA);
    // The automatic choice was kept while camera 2 was forced, so releasing it returns to camera
    // 3.
    EXPECT_EQ(director.GetCurrentCamera(), cameras[3].get());
    // Reset: every cameraman gets its row again and is back on its preset.
    cameras[2]->Update();
    Send(MSG_RESET_CAMERAS);
    EXPECT_EQ(cameras[2]->GetPan(), 180.0f);
    EXPECT_EQ(cameras[2]->m_fTarget[CAgentCameraman::AXIS_PAN], 0.0f);
}

TEST_F(Director, RelaysToPlayersBallAndCameramen) {
    // Start reaches both teams and the ball as MSG_ACTIVATE with 1 and the address of the
    // director's own triangle. The receivers thus share one object that the director goes on
    // updating.
    Send(MSG_START);
    for (RecordingAgent* a : {&playerA, &playerB, &ball}) {
        ASSERT_EQ(a->received.size(), 1u);
        EXPECT_EQ(a->received[0].type, MSG_ACTIVATE);
        EXPECT_EQ(a->received[0].p1, 1);
        EXPECT_EQ(MsgPointer<CTriangle2D>(a->received[0].p2), &director.m_ViewTriangle);
        EXPECT_EQ(a->received[0].sender, &director);
    }
    Send(MSG_STOP);
    Send(MSG_SHOW_BOXES, 1);
    Send(MSG_SHOW_WIRES, 0);
    // The four are two activations, for start and stop, and the two display switches. Stop sends 0
    // in both parameters, so no triangle goes with it.
    ASSERT_EQ(ball.received.size(), 4u);
    EXPECT_EQ(ball.received[1].p1, 0);
    EXPECT_EQ(ball.received[1].p2, 0);
    EXPECT_EQ(ball.received[2].type, MSG_SHOW_BOXES);
    EXPECT_EQ(ball.received[2].p1, 1);
    EXPECT_EQ(ball.received[3].type, MSG_SHOW_WIRES);
    Send(MSG_AUTO_ZOOM, 0);
    for (auto& c : cameras) EXPECT_EQ(c->m_bAutoZoom, 0);
    Send(MSG_GOAL_REPLAY, 0);
    EXPECT_EQ(director.m_bReplayEnabled, 0);
}

TEST_F(Director, ViewTriangleOfTheCurrentCamera) {
    clock.Advance(100);
    director.Update();
    // A reference, so the checks further down see each new computation without fetching the
    // triangle again.
    const CTriangle2D& t = director.m_ViewTriangle;
    // Camera 3 stands at the apex A. B and C lie 503.77 to either side of x = 950 and 863.84 away
    // in y, which makes both sides 1000 long: the root of 503.77² + 863.84².
    EXPECT_NEAR(t.A.x, 950.0, 1e-3);
    EXPECT_NEAR(t.A.y, 950.0, 1e-3);
    EXPECT_NEAR(t.B.x, 446.23, 0.01);
    EXPECT_NEAR(t.B.y, 86.16, 0.01);
    EXPECT_NEAR(t.C.x, 1453.77, 0.01);
    EXPECT_NEAR(t.C.y, 86.16, 0.01);
    // Within 50 ms nothing is recomputed; then the overhead camera gives its fixed triangle.
    Send(MSG_FORCE_CAMERA, MsgParamOf(cameras[0].get()));
    // The limit itself still counts as too early: at 50 ms the old triangle stays although camera
    // 0 is already forced, and at 51 ms it is replaced.
    clock.Advance(50);
    director.Update();
    EXPECT_NEAR(t.B.x, 446.23, 0.01);
    clock.Advance(1);
    director.Update();
    EXPECT_EQ(t.A.x, 950.0f);
    EXPECT_EQ(t.B.x, 2000.0f);
    EXPECT_EQ(t.B.y, 111.0f);
    EXPECT_EQ(t.C.x, 0.0f);
}

TEST_F(Director, GoalReplayFromFiftyCyclesBack) {
    // Cycles 120 and 121 both carry mode 14, which lets the second replay below start one cycle
    // after the first has ended.
    StoreBuilder(store).Cycles(300).Modes(120, {14, 14});
    store.m_bLive = 1;
    ball.SetPositionXYZ(720, 128.5f, 740);  // nearer camera 6
    // This tick is needed even though it starts nothing: the director finds the ball agent in it,
    // and without the ball the tick at 120 could not choose a replay camera.
    Tick(119);
    EXPECT_EQ(director.m_bReplaying, 0);
    Tick(120);
    EXPECT_EQ(director.m_bReplaying, 1);
    EXPECT_EQ(director.m_nReplayCamera, 6);
    EXPECT_EQ(director.m_nGoalCycle, 120);
    // The start is the goal cycle less 50: 120 - 50 = 70.
    EXPECT_EQ(store.m_nCursor, 70);
    // The interval is the time per cycle, so half speed doubles it from 100 to 200.
    EXPECT_EQ(store.m_nInterval, 200);  // normal speed, then half of it
    EXPECT_EQ(store.m_bReplay, 1);
    // During the replay the replay camera's report switches at once; others count not.
    Report(2, 0.1f);
    EXPECT_EQ(director.GetCurrentCamera(), cameras[3].get());
    Report(6, 5.0f);
    EXPECT_EQ(director.GetCurrentCamera(), cameras[6].get());
    // Cycles 71 to 119 lie before the goal, so the replay has to last through each of them.
    for (int c = 71; c < 120; ++c) Tick(c);
    EXPECT_EQ(director.m_bReplaying, 1);
    Tick(120);  // back at the goal: normal speed from there
    EXPECT_EQ(director.m_bReplaying, 0);
    EXPECT_EQ(store.m_nCursor, 120);
    EXPECT_EQ(store.m_nInterval, 100);
    EXPECT_EQ(store.m_bReplay, 0);
    Tick(121);  // still a goal mode: the next replay starts there
    EXPECT_EQ(director.m_bReplaying, 1);
    // The second replay counts back from its own goal cycle, 121 - 50 = 71.
    EXPECT_EQ(store.m_nCursor, 71);
    ball.SetPositionXYZ(1190, 128.5f, 740);
    // A jump to 200 skips the goal cycle 121 altogether. The replay must end on passing it, not
    // just on meeting it exactly, or it would run on for good.
    Tick(200);  // past the goal cycle: dropped where the playback is
    EXPECT_EQ(director.m_bReplaying, 0);
    EXPECT_EQ(store.m_bReplay, 0);
    EXPECT_EQ(director.m_nReplayCamera, -1);
}

// Switched off during a replay, the replay ends as a finished one does, whether the playback
// runs or stands.
TEST_F(Director, SwitchingReplaysOffEndsTheRunningReplay) {
    StoreBuilder(store).Cycles(300).Modes(120, {14});
    ball.SetPositionXYZ(720, 128.5f, 740);
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        Send(MSG_GOAL_REPLAY, 1);
        // Each round begins with no goal cycle noted, so the second meets cycle 120 just as the
        // first did.
        director.m_nGoalCycle = -1;
        store.m_bLive = 1;
        Tick(119);
        Tick(120);
        ASSERT_EQ(director.m_bReplaying, 1);
        Report(6, 5.0f);
        ASSERT_EQ(director.GetCurrentCamera(), cameras[6].get());
        Tick(75);
        // Clearing the live flag makes the playback stand, as m_bPlaying is not set in this test
        // either. The end of the replay must not depend on it.
        store.m_bLive = running ? 1 : 0;
        Send(MSG_GOAL_REPLAY, 0);
        Tick(76);
        EXPECT_EQ(director.m_bReplaying, 0);
        EXPECT_EQ(store.m_bReplay, 0);
        // The cursor leaps from 76 to the goal cycle, where a replay that had run its course would
        // have stopped.
        EXPECT_EQ(store.m_nCursor, 120);
        EXPECT_EQ(store.m_nInterval, 100);
        EXPECT_EQ(director.m_nReplayCamera, -1);
        // The clock has not moved since the fixture was built, so the waiting times of the
        // automatic choice cannot have run out. The end of a replay has to lift them.
        Report(2, 0.1f);  // the automatic choice is back among cameras 1 to 5 at once
        EXPECT_EQ(director.GetCurrentCamera(), cameras[2].get());
        // Camera 2 has just won, so the start of the next round is put back by hand.
        director.m_pAutoCamera = cameras[3].get();
    }
}

TEST_F(Director, ReplayStartsNoEarlierThanCycleZero) {
    struct Case {
        int goal;
        int start;
        int camera;
    };
    // Modes 14 and 15 both start a replay. The three goals sit below, on and just above the 50
    // cycles of run-up, so 30 and 50 begin at 0 and 51 begins at 1.
    StoreBuilder(store).Cycles(100).Modes(30, {14}).Modes(50, {15}).Modes(51, {15});
    store.m_bLive = 1;
    // Camera 7 stands at x = 1200.5, which is 250.5 from the ball, so camera 6 wins by half a
    // unit.
    ball.SetPositionXYZ(950, 128.5f, 740);  // as far from 6 as from 7 (7 stands 0.5 further)
    EXPECT_EQ(director.m_pBall, nullptr);
    Tick(30);  // the ball is looked up after the replay check: not on the first tick
    EXPECT_EQ(director.m_bReplaying, 0);
    for (const Case& c : {Case{30, 0, 6}, Case{50, 0, 6}, Case{51, 1, 6}}) {
        // Drops the replay of the previous case, since a running one would keep the next goal from
        // starting its own.
        director.m_bReplaying = 0;
        Tick(c.goal);
        EXPECT_EQ(director.m_bReplaying, 1) << c.goal;
        EXPECT_EQ(store.m_nCursor, c.start) << c.goal;
        EXPECT_EQ(director.m_nReplayCamera, c.camera) << c.goal;
    }
}

TEST_F(Director, NoReplayWhenStoppedDisabledOrWithoutReplayCameras) {
    StoreBuilder(store).Cycles(200).Modes(120, {14});
    Tick(120);  // neither playing nor live
    EXPECT_EQ(director.UpdateReplay(), 0);
    EXPECT_EQ(director.m_bReplaying, 0);
    store.m_bPlaying = 1;
    Send(MSG_GOAL_REPLAY, 0);
    Tick(120);
    EXPECT_EQ(director.m_bReplaying, 0);
    Send(MSG_GOAL_REPLAY, 1);
    // Camera 6 is still there, but one missing replay camera is enough to prevent the replay.
    director.m_pCameras[7] = nullptr;
    Tick(120);
    EXPECT_EQ(director.m_bReplaying, 0);
    EXPECT_EQ(store.m_nCursor, 120);
}

TEST_F(Director, StatisticsPanelAlternatesInTheAutoView) {
    store.m_bLive = 1;
    StoreBuilder(store).Cycles(10);
    struct Step {
        std::uint32_t at;
        int shown;
        int alternate;
    };
    const std::uint32_t start = clock.Get();
    // The times count from the start, not from the step before. The panel shows for 10000 ms and
    // then hides until more than 17000 ms have gone by: 27000 is too early, 27001 flips the
    // alternate flag. The panel itself returns on the next tick, 27002, and hides again 10000 ms
    // later at 37002.
    for (const Step& s : {Step{0, 1, 0}, Step{9999, 1, 0}, Step{10000, 0, 0}, Step{27000, 0, 0},
                          Step{27001, 0, 1}, Step{27002, 1, 1}, Step{37002, 0, 1}}) {
        clock.Set(start + s.at);
        Tick(5);
        EXPECT_EQ(director.m_bShowStats, s.shown) << s.at;
        EXPECT_EQ(director.m_bStatsAlternate, s.alternate) << s.at;
    }
}

TEST_F(Director, StatisticsModesSetTheRecordsDisplay) {
    StatsRecord first, second, third;
    Send(MSG_STATS_RECORD, 0, MsgParamOf(&first));
    EXPECT_EQ(director.m_pStatsRecord, &first);
    EXPECT_EQ(first.m_nDisplayMode, 3);  // the auto view begins with localization
    Send(MSG_STATS_DISPLAY, 1);
    EXPECT_EQ(director.m_bShowStats, 1);
    // Changing the display leaves the mode of this record alone, while a record sent after the
    // change gets mode 2.
    EXPECT_EQ(first.m_nDisplayMode, 3);
    Send(MSG_STATS_RECORD, 1, MsgParamOf(&second));
    EXPECT_EQ(second.m_nDisplayMode, 2);
    Send(MSG_STATS_DISPLAY, 3);
    EXPECT_EQ(director.m_bShowStats, 0);
    // Display 3 leaves the mode to the alternate flag. With the flag at 1 the record gets mode 2,
    // where the flag at 0 gave the first record mode 3.
    director.m_bStatsAlternate = 1;
    Send(MSG_STATS_RECORD, 2, MsgParamOf(&third));
    EXPECT_EQ(third.m_nDisplayMode, 2);
    Send(MSG_STATS_DISPLAY, 2);
    Send(MSG_STATS_RECORD, 2, MsgParamOf(&third));
    EXPECT_EQ(third.m_nDisplayMode, 3);
}

TEST_F(Director, GoalReplayOnARealLog) {
    auto ar = platform::Archive::Open(FixturePath("m1_v1_head.rcg"), platform::Archive::Mode::Load);
    ASSERT_NE(ar, nullptr);
    store.Serialize(*ar);
    store.m_bLive = 1;
    // The view's part: the ball agent stands where the store's cycle has it.
    auto step = [&](int cycle) {
        store.GotoCycle(cycle);
        // The ball moves before the update because the director picks the replay camera by the
        // ball's place. A cycle without a ball state leaves it where it was.
        if (const CBallState* b = store.GetBallState(store.m_nCursor)) ball.SetPosition(b->m_WorldPos);
        director.Update();
    };
    // The earlier steps let the director find the ball before the goal comes.
    step(139);
    step(140);
    EXPECT_EQ(director.m_bReplaying, 0);
    step(141);  // the left team's goal, the ball in the right goal: the replay camera there
    ASSERT_EQ(director.m_bReplaying, 1);
    EXPECT_EQ(director.m_nReplayCamera, 7);
    EXPECT_EQ(store.m_nCursor, 91);
    EXPECT_EQ(store.m_bReplay, 1);
    EXPECT_EQ(store.m_nInterval, 200);
    // The director has moved the cursor back to 91, so the count goes on from there. Reaching
    // exactly 141 below shows that the replay ended neither early nor late.
    int cycle = store.m_nCursor;
    while (director.m_bReplaying && cycle < 141) step(++cycle);
    EXPECT_EQ(cycle, 141);
    EXPECT_EQ(director.m_bReplaying, 0);
    EXPECT_EQ(store.m_bReplay, 0);
    EXPECT_EQ(store.m_nInterval, 100);
    step(142);
    EXPECT_EQ(director.m_bReplaying, 0);
}

// The real threads: the timer delivers presets, registrations and reports while this thread
// runs the agents' ticks, each under the world's lock as the view does.
TEST(DirectorThreads, CamerasSetUpThroughTheTimerWhileAgentsTick) {
    CMAS_World world;
    std::vector<std::unique_ptr<CAgentCameraman>> cameras;
    CAgentDirector director;
    RecordingAgent ball(AGENT_BALL);
    {
        // One lock over the whole set-up keeps the timer from delivering to a half-built cast.
        std::lock_guard lock(world.GetLock());
        for (int i = 0; i < 10; ++i) {
            cameras.push_back(std::make_unique<CAgentCameraman>());
            cameras.back()->m_nCamera = i;
            world.AddAgent(cameras.back().get());
        }
        world.AddAgent(&director);
        world.AddAgent(&ball);
        director.SetupCameras();
        director.m_pAutoCamera = cameras[3].get();
    }
    bool registered = false;
    // The sleep is done without the lock, which gives the timer its chance to deliver. The
    // thousand tries bound the wait at 2 s or a little more, so a lost registration fails the test
    // instead of hanging it.
    for (int tick = 0; tick < 1000 && !registered; ++tick) {
        world.UpdateAgents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(world.GetLock());
        registered = std::all_of(std::begin(director.m_pCameras), std::end(director.m_pCameras),
                                 [](CAgentCameraman* c) { return c != nullptr; });
    }
    // An EXPECT, not an ASSERT, so that the agents are still removed from the world after a
    // failure.
    EXPECT_TRUE(registered);
    std::lock_guard lock(world.GetLock());
    for (auto& c : cameras) {
        EXPECT_EQ(c->m_bConfigured, 1);
        world.RemoveAgent(c.get());
    }
    world.RemoveAgent(&director);
    world.RemoveAgent(&ball);
}
