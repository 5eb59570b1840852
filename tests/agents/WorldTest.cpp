/*
 * Covers what the world does for its agents: handing out slots, updating and drawing, searching by
 * type, passing messages, measuring the frame rate and taking sound requests. Recording agents
 * count the calls and messages that reach them. Agents are removed before they go out of scope,
 * because the world holds plain pointers to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/CMAS_Environment.h"
#include "agents/CMAS_World.h"
#include "support/MessageBoxRecorder.h"

TEST(World, UnregisteredAgentHasNoWorld) {
    RecordingAgent agent;
    EXPECT_EQ(agent.m_pWorld, nullptr);
    EXPECT_EQ(agent.m_bActive, 0);
    EXPECT_EQ(agent.m_nState, 0);
    EXPECT_TRUE(agent.m_strName.empty());
    // The position is the agent's own data and can be set without a world.
    agent.SetPositionXYZ(1, 2, 3);
    EXPECT_EQ(agent.GetY(), 2.0f);
}

TEST(World, ThousandSlotsThenMinusOne) {
    CMAS_World world;
    std::vector<RecordingAgent> agents(1001);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(world.AddAgent(&agents[i]), i);
    // A full world refuses the agent and leaves its world pointer null, so the caller can tell
    // from either.
    EXPECT_EQ(world.AddAgent(&agents[1000]), -1);
    EXPECT_EQ(agents[1000].m_pWorld, nullptr);
    EXPECT_EQ(agents[999].m_nIndex, 999);
    for (auto& a : agents) world.RemoveAgent(&a);
}

TEST(World, RemovalEmptiesTheSlotForGood) {
    CMAS_World world;
    RecordingAgent never;
    EXPECT_EQ(world.RemoveAgent(&never), 0);
    RecordingAgent a(2), b(2), c(3), d(2);
    world.AddAgent(&a);
    world.AddAgent(&b);
    world.AddAgent(&c);
    EXPECT_EQ(world.RemoveAgent(&a), 1);
    EXPECT_EQ(a.m_pWorld, nullptr);
    // This agent was never added, yet the result is 1 now that slots have been used, against 0 on
    // the empty world. The result therefore does not prove that an agent was registered.
    EXPECT_EQ(world.RemoveAgent(&never), 1);
    world.UpdateAgents();
    world.DrawAgents();
    EXPECT_EQ(a.updates + a.draws, 0);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(c.draws, 1);
    EXPECT_EQ(world.FindAgent(2), &b);
    EXPECT_EQ(world.FindAgent(3), &c);
    // Slots 0 to 2 were given out before, and the emptied slot 0 is not filled again, so an index
    // never passes to another agent.
    EXPECT_EQ(world.AddAgent(&d), 3);
    for (auto* agent : {&b, &c, &d}) world.RemoveAgent(agent);
}

TEST(World, RemovalCancelsWhatTheAgentSentAndReceives) {
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    RecordingAgent gone(5), other(5);
    world.AddAgent(&gone);
    world.AddAgent(&other);
    // The receiver comes first and the sender second. Message 1 is dropped because its sender
    // leaves, message 2 because its receiver does, and message 3 has no sender and arrives.
    world.PostMsg(&other, &gone, MSG_AUTO_ZOOM, 1, 0);
    world.PostMsg(&gone, &other, MSG_AUTO_ZOOM, 2, 0);
    world.PostMsg(&other, nullptr, MSG_AUTO_ZOOM, 3, 0);
    world.RemoveAgent(&gone);
    for (int i = 0; i < 3; ++i) world.GetCommunication().ProcessMessages();
    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_EQ(other.received[0].p1, 3);
    EXPECT_TRUE(gone.received.empty());
    world.RemoveAgent(&other);
}

TEST(World, WalksAgentsOfOneTypeInSlotOrder) {
    CMAS_World world;
    std::vector<std::unique_ptr<RecordingAgent>> agents;
    std::vector<CMAS_Agent*> cameramen;
    for (int i = 0; i < 14; ++i) {
        agents.push_back(std::make_unique<RecordingAgent>(i % 3 == 1 ? 4 : 5));
        world.AddAgent(agents.back().get());
        if (agents.back()->m_nType == 5) cameramen.push_back(agents.back().get());
    }
    std::vector<CMAS_Agent*> walked;
    // FindNextAgent gets only the type, so the world itself remembers the place. Past the last
    // match it keeps returning null and does not start again.
    for (CMAS_Agent* a = world.FindFirstAgent(5); a; a = world.FindNextAgent(5)) walked.push_back(a);
    EXPECT_EQ(walked, cameramen);
    EXPECT_EQ(world.FindNextAgent(5), nullptr);
    EXPECT_EQ(world.FindFirstAgent(7), nullptr);
    for (auto& a : agents) world.RemoveAgent(a.get());
}

TEST(World, FrameRateCountsTheFramesOfEachSecond) {
    FakeClock clock(1500);
    CMAS_World world;
    EXPECT_EQ(world.GetFrameRate(), 10.0f);
    world.DrawAgents();  // more than 1000 ms since time 0, nothing counted yet
    EXPECT_EQ(world.GetFrameRate(), 0.0f);
    // These draws fall between 1510 and 2110, inside the second that began at 1500, so the rate
    // stays 0 until that second is over.
    for (int i = 0; i < 61; ++i) {
        clock.Advance(10);
        world.DrawAgents();
    }
    EXPECT_EQ(world.GetFrameRate(), 0.0f);
    clock.Set(1500 + 1001);
    // 1001 ms have passed, which closes the second. The result is the plain count of 61 frames,
    // not scaled to the extra millisecond, and the draw at 1500 is not part of it.
    EXPECT_EQ(world.UpdateFrameRate(), 61.0f);
}

TEST(World, EnvironmentLinksBothWays) {
    CMAS_World world;
    CMAS_Environment environment;
    EXPECT_EQ(environment.m_bEnabled, 0);
    world.SetEnvironment(&environment);
    EXPECT_EQ(world.GetEnvironment(), &environment);
    // SetEnvironment also fills the back pointer, so the caller makes a single call.
    EXPECT_EQ(environment.m_pWorld, &world);
}

TEST(World, SoundRequestsWithoutAFileNameOrManager) {
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    {
        MessageBoxRecorder boxes;
        // No sound manager is set here, yet the message box appears, so a missing file name is
        // reported whether or not a manager is there.
        world.PostMsgSnd(nullptr, MSG_SND_PLAY, nullptr, 0);
        world.ProcessSndNow(nullptr, MSG_SND_LOOP, nullptr);
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, "CMAS_World::PostMsgSnd - No Sound Filename <>!!!");
        EXPECT_EQ(boxes.boxes()[1].text, "CMAS_World::processSndMessage - No Sound Pointer !!!");
        EXPECT_EQ(boxes.boxes()[1].flags, unsigned(platform::MbOk));
    }
    // No manager yet: the request is lost and nothing is queued.
    world.PostMsgSnd(nullptr, MSG_SND_PLAY, "Whistle 03.wav", 100);
    EXPECT_EQ(world.GetQueuedCount(), 0);
    world.ProcessSndNow(nullptr, MSG_SND_LOOP, "Loop 35.wav");
}
