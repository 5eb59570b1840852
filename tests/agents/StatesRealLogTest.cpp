/*
 * Plays recorded matches through the statistics agent and compares its last record with a tally
 * taken straight from the store. The world's lock is held throughout, so the test delivers each
 * tick's messages itself to a recorder standing in the director's place.
 */
#include <gtest/gtest.h>

#include <string>

#include "AgentTestSupport.h"
#include "RealLog.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"
#include "matchdata/CLog3DManager.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

namespace {

struct Played {
    int count = 0;
    int zoneCycles[3] = {};
    bool kicked[3] = {};  // by team 1 and 2
    StatsRecord last;
};

// Loads a real server log, plays it forwards cycle by cycle with the statistics agent
// counting, and returns the last record with what the store itself says about the ball.
Played PlayWithStatistics(const std::string& fixture) {
    Played played;
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    CLog3DManager store(nullptr);
    // Without the fixture count stays 0, which stops the caller at its check for more than 50
    // cycles.
    if (!LoadRealLog(store, fixture)) return played;
    RecordingAgent director(AGENT_DIRECTOR);
    CAgentStates states;
    world.AddAgent(&director);
    world.AddAgent(&states);
    states.SetMatchState(&store);
    store.m_bPlaying = 1;
    played.count = store.m_nCount;
    for (int cycle = 0; cycle < store.m_nCount; ++cycle) {
        store.GotoCycle(cycle);
        states.Update();
        while (world.GetQueuedCount() > 0) world.GetCommunication().ProcessMessages();
        if (const CBallState* ball = store.GetBallState(cycle)) ++played.zoneCycles[CAgentStates::ZoneOf(ball->m_FieldPos.x)];
        // Slots 0 to 10 are team 1, 11 to 21 team 2; kicked[0] stays unused.
        for (int k = 0; k < 22; ++k)
            if (const CPlayerState* p = store.GetPlayerState(k, cycle); p && (p->m_nState & 0x02)) played.kicked[k < 11 ? 1 : 2] = true;
    }
    // The message carries only a pointer, so the record is copied to outlive the local agent.
    if (!director.received.empty()) played.last = *MsgPointer<StatsRecord>(director.received.back().p2);
    EXPECT_EQ(static_cast<int>(director.received.size()), store.m_nCount);
    world.RemoveAgent(&states);
    world.RemoveAgent(&director);
    return played;
}

}  // namespace

TEST(StatesRealLog, SharesAtTheEndAddUpAndFollowTheBall) {
    for (const char* fixture : {"s1_v1.rcg", "s3_v3.rcg", "m1_v1_head.rcg"}) {
        SCOPED_TRACE(fixture);
        const Played p = PlayWithStatistics(fixture);
        ASSERT_GT(p.count, 50);
        const StatsRecord& r = p.last;
        EXPECT_EQ(r.m_nCycle, p.count - 1);
        // Every cycle counted once: the zones share all of them, less truncation.
        const int zones = r.m_nZonePercent[0] + r.m_nZonePercent[1] + r.m_nZonePercent[2];
        // Each of the three shares loses less than one point: 33.9, 33.9 and 32.2 become 33, 33
        // and 32, together 98.
        EXPECT_GE(zones, 97);
        EXPECT_LE(zones, 100);
        for (int z = 0; z < 3; ++z) {
            // Needs every visited zone to hold at least 1 percent of the cycles, since a smaller
            // share truncates to 0.
            EXPECT_EQ(r.m_nZonePercent[z] > 0, p.zoneCycles[z] > 0) << "zone " << z;
            EXPECT_NEAR(r.m_nZonePercent[z], 100.0 * p.zoneCycles[z] / p.count, 1.0) << "zone " << z;
        }
        int possession = 0;
        for (int t = 0; t < 2; ++t) {
            const int* team = r.m_nTeamPercent[t];
            // The total is truncated apart from its three zones: 10.9 in each sums to 30 against
            // 32 for 32.7.
            EXPECT_NEAR(team[0] + team[1] + team[2], team[3], 2.0) << "team " << t + 1;
            EXPECT_EQ(team[3] > 0, p.kicked[t + 1]) << "team " << t + 1;
            possession += team[3];
        }
        EXPECT_LE(possession, zones);
        EXPECT_GT(possession, 0);
    }
}
