/*
 * Moves the cursor of a hand-filled store and checks which records the statistics agent posts and
 * what shares they hold. A visit sets the cursor, ticks the agent once and delivers the queue, so
 * the recorder has the messages in tick order. Shares are whole percents of the cycles from 0 to
 * the record's own, that is its cycle number plus one, whether or not all of those were counted.
 */
#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "StoreBuilder.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"

namespace {

// A recording stand-in for the director receives the records; the lock keeps them queued
// until the test delivers them.
class States : public testing::Test {
protected:
    States() : lock(world.GetLock()), store(nullptr) {
        world.AddAgent(&director);
        world.AddAgent(&states);
        states.SetMatchState(&store);
        store.m_bPlaying = 1;
    }
    // The agents are destroyed before the world, so they are taken out of it while all still
    // exist.
    ~States() override {
        world.RemoveAgent(&states);
        world.RemoveAgent(&director);
    }

    // Stands the cursor on each cycle for one tick and delivers what was posted.
    void Visit(int first, int last) {
        // Both ends are included in either direction: 499 to 300 makes 200 ticks.
        for (int c = first; first <= last ? c <= last : c >= last; c += first <= last ? 1 : -1) {
            store.m_nCursor = c;
            states.Update();
            Deliver();
        }
    }
    void Deliver() {
        while (world.GetQueuedCount() > 0) world.GetCommunication().ProcessMessages();
    }
    const StatsRecord* Last() const {
        // Points at the agent's own record, not a copy, so a later reset shows through it.
        return director.received.empty() ? nullptr : MsgPointer<StatsRecord>(director.received.back().p2);
    }

    // The order matters: the lock is built from the world and, as members go in reverse, is
    // released before the world is destroyed.
    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock;
    CLog3DManager store;
    RecordingAgent director{AGENT_DIRECTOR};
    CAgentStates states;
};

}  // namespace

TEST(StatesZones, ZoneByTruncatedFieldX) {
    struct Case {
        float x;
        int zone;
    };
    // Truncation goes towards zero: -26.9 becomes -26 and stays in the middle, where rounding down
    // would give -27 and zone 0.
    for (const Case& c : {Case{0.0f, 1}, Case{26.5f, 1}, Case{27.0f, 2}, Case{27.3f, 2}, Case{-26.9f, 1},
                          Case{-27.0f, 0}, Case{-52.0f, 0}})
        EXPECT_EQ(CAgentStates::ZoneOf(c.x), c.zone) << c.x;
}

TEST_F(States, TheFirstCycleHasTheWholeShareOfItsZoneAndKicker) {
    // Slot 12 is past the first eleven, hence team 2 below.
    StoreBuilder(store).Cycles(20).Kick(0, 12);
    Visit(0, 0);
    ASSERT_EQ(director.received.size(), 1u);
    EXPECT_EQ(director.received[0].type, MSG_STATS_RECORD);
    EXPECT_EQ(director.received[0].p1, 0);
    EXPECT_EQ(director.received[0].sender, &states);
    const StatsRecord* r = Last();
    EXPECT_EQ(r->m_nCycle, 0);
    EXPECT_EQ(r->m_cTeam, 2);
    EXPECT_EQ(r->m_nZonePercent[1], 100);
    EXPECT_EQ(r->m_nZonePercent[0], 0);
    EXPECT_EQ(r->m_nTeamPercent[1][3], 100);
    EXPECT_EQ(r->m_nTeamPercent[0][3], 0);
}

TEST_F(States, ElevenCyclesInTheMiddleGiveAHundredNeverMore) {
    StoreBuilder(store).Cycles(20);
    Visit(0, 10);
    const StatsRecord* r = Last();
    EXPECT_EQ(r->m_nCycle, 10);
    EXPECT_EQ(r->m_nZonePercent[0], 0);
    // 11 of 11 cycles; dividing by the cycle number 10 would give 110.
    EXPECT_EQ(r->m_nZonePercent[1], 100);
    EXPECT_EQ(r->m_nZonePercent[2], 0);
    EXPECT_EQ(r->m_cTeam, 0);
    EXPECT_EQ(r->m_nTeamPercent[0][3], 0);
}

TEST_F(States, PossessionByTheFirstKickerAndZone) {
    StoreBuilder(store).Cycles(20).Kick(1, 3).Kick(1, 15).Kick(3, 11).BallX(2, -30.0f).BallX(3, 40.0f).BallX(4, 40.0f);
    Visit(0, 4);
    const StatsRecord* r = Last();
    // Five cycles. 0: nobody; 1: left (lower slot wins); 2: left keeps it in zone 0; 3 and 4:
    // right in zone 2.
    EXPECT_EQ(r->m_cTeam, 2);
    EXPECT_EQ(r->m_nTeamPercent[0][1], 20);
    EXPECT_EQ(r->m_nTeamPercent[0][0], 20);
    EXPECT_EQ(r->m_nTeamPercent[0][3], 40);
    EXPECT_EQ(r->m_nTeamPercent[1][2], 40);
    EXPECT_EQ(r->m_nTeamPercent[1][3], 40);
    EXPECT_EQ(r->m_nZonePercent[0], 20);
    // Cycles 0 and 1 both count for the middle zone, but only cycle 1 has a team, so possession
    // there is 20.
    EXPECT_EQ(r->m_nZonePercent[1], 40);
    EXPECT_EQ(r->m_nZonePercent[2], 40);
}

TEST_F(States, GoingBackRepostsAndCountingResumesPastTheHighest) {
    StoreBuilder(store).Cycles(600);
    Visit(0, 500);
    director.received.clear();
    Visit(499, 300);
    ASSERT_EQ(director.received.size(), 200u);
    EXPECT_EQ(director.received.back().p1, 300);
    states.Update();
    Deliver();
    EXPECT_EQ(director.received.size(), 201u);  // every tick re-posts the cursor's record
    director.received.clear();
    // The cycles up to 500 are already counted; adding them again would push the zone's share over
    // 100.
    Visit(301, 501);
    EXPECT_EQ(states.m_nLastCycle, 501);
    EXPECT_EQ(Last()->m_nZonePercent[1], 100);  // 502 cycles counted over 501
    // The visit makes 201 ticks: 301 to 499 re-post and 501 is new, while standing on 500, the
    // highest counted cycle, posts nothing.
    EXPECT_EQ(director.received.size(), 200u);  // 199 re-posts, one new record
}

TEST_F(States, CyclesJumpedOverAreNeverCounted) {
    StoreBuilder(store).Cycles(100);
    Visit(0, 0);
    Visit(50, 50);
    // 200 / 51 is 3.9, truncated to 3.
    EXPECT_EQ(Last()->m_nZonePercent[1], 3);  // two cycles counted of the 51 from 0 to 50
    director.received.clear();
    Visit(30, 30);  // never counted: nothing to re-post
    EXPECT_TRUE(director.received.empty());
    store.m_nCursor = 150;  // past the store's count
    states.Update();
    EXPECT_EQ(states.m_nLastCycle, 50);
}

TEST_F(States, RecordsOnBothSidesOfABlockAreKeptApart) {
    constexpr int edge = CAgentStates::kBlockCycles;
    StoreBuilder(store).Cycles(edge + 20);
    Visit(0, edge + 10);
    StatsRecord* before = states.Record(edge - 1);
    StatsRecord* after = states.Record(edge);
    // Asserted rather than expected, because both pointers are dereferenced below.
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(before, after);
    EXPECT_EQ(before->m_nCycle, edge - 1);
    EXPECT_EQ(after->m_nCycle, edge);
    EXPECT_EQ(states.Record(edge + 11), nullptr) << "not yet counted";
    EXPECT_EQ(states.Record(-1), nullptr);
    EXPECT_EQ(states.Record(CAgentStates::kMaxCycles), nullptr);
    director.received.clear();
    Visit(edge + 9, edge - 2);
    ASSERT_EQ(director.received.size(), 12u);
    // Message 0 is for edge + 9, so message 9 is for edge and message 10 for edge - 1, on the
    // other side of the border.
    EXPECT_EQ(MsgPointer<StatsRecord>(director.received[9].p2), after);
    EXPECT_EQ(MsgPointer<StatsRecord>(director.received[10].p2), before);
}

TEST_F(States, ResetKeepsTheRecordsButNotTheirValues) {
    StoreBuilder(store).Cycles(600).Kick(5, 2);
    Visit(0, 500);
    StatsRecord* r100 = states.Record(100);
    ASSERT_NE(r100, nullptr);
    // The reset is a message too and takes effect only once delivered.
    world.PostMsg(&states, nullptr, MSG_STATS_RESET, 0, 0);
    Deliver();
    EXPECT_EQ(states.m_nLastCycle, -1);
    EXPECT_EQ(r100->m_nCycle, 100);
    EXPECT_EQ(r100->m_nZonePercent[1], 0);
    EXPECT_EQ(r100->m_cTeam, 0);
    Visit(500, 500);
    // 1 of 501 cycles truncates to 0; counts surviving the reset would show here as a large share.
    EXPECT_EQ(Last()->m_nZonePercent[1], 0);  // one cycle over 500
    // The kick in cycle 5 no longer gives anyone possession.
    EXPECT_EQ(Last()->m_cTeam, 0);
    EXPECT_EQ(states.Record(100), r100);
}

TEST_F(States, NothingCountedWhileTheDirectorReplaysOrWithoutOne) {
    StoreBuilder(store).Cycles(20);
    // With no director to receive records, the agent must not advance its last cycle either.
    world.RemoveAgent(&director);
    Visit(0, 3);
    EXPECT_EQ(states.m_nLastCycle, -1);
    CAgentDirector realDirector;
    world.AddAgent(&realDirector);
    realDirector.m_bReplaying = 1;
    Visit(4, 6);
    EXPECT_EQ(states.m_nLastCycle, -1);
    realDirector.m_bReplaying = 0;
    Visit(7, 7);
    // Counting starts at the cursor; the cycles passed during the replay are not made up for.
    EXPECT_EQ(states.m_nLastCycle, 7);
    // This director is a local and dies before the fixture's world, so it has to leave first.
    world.RemoveAgent(&realDirector);
}
