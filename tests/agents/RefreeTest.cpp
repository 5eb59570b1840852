#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "StoreBuilder.h"
#include "agents/CAgentRefree.h"
#include "agents/CMAS_World.h"
#include "sound/CSound3D.h"

namespace {

// The whistles stay queued: the test holds the world's lock, so no pass delivers them.
class Refree : public testing::Test {
protected:
    Refree() : lock(world.GetLock()), store(nullptr) {
        world.SetSound(&sound);
        world.AddAgent(&referee);
        referee.m_pLogManager = &store;
        store.m_bPlaying = 1;
    }
    ~Refree() override {
        world.RemoveAgent(&referee);
        world.SetSound(nullptr);  // the manager goes before the world's last passes
    }

    // Whistles heard while the cursor visits the cycles in turn.
    int WhistlesOver(std::initializer_list<int> cycles) {
        const int before = world.CountMsgsOfType(MSG_SND_PLAY);
        for (int cycle : cycles) {
            store.m_nCursor = cycle;
            referee.Update();
        }
        return world.CountMsgsOfType(MSG_SND_PLAY) - before;
    }

    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock;
    CSound3D sound;
    CLog3DManager store;
    CAgentRefree referee;
};

}  // namespace

TEST(RefreeModes, WhistledPlayModes) {
    const std::vector<int> whistled = {1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 24, 25, 26, 27, 28, 29, 30, 31};
    for (int mode = -1; mode < 40; ++mode) {
        const bool expected = std::find(whistled.begin(), whistled.end(), mode) != whistled.end();
        EXPECT_EQ(CAgentRefree::IsWhistled(mode), expected) << mode;
    }
}

TEST_F(Refree, WhistlesOnChangesIntoWhistledModes) {
    StoreBuilder(store).Cycles(20).Modes(0, {1, 1, 3, 3, 14, 14, 14, 4, 3, 8, 10, 3, 5, 3});
    EXPECT_EQ(referee.m_strName, "CAgentRefree");
    EXPECT_EQ(WhistlesOver({0, 1}), 1);      // the log begins before kick off
    EXPECT_EQ(WhistlesOver({2, 3}), 0);      // playing on
    EXPECT_EQ(WhistlesOver({4, 5, 6}), 1);   // one goal whistle, no more while it lasts
    EXPECT_EQ(WhistlesOver({7, 8}), 0);      // kick off, playing on
    EXPECT_EQ(WhistlesOver({9, 10}), 2);     // free kick, then corner kick
    EXPECT_EQ(WhistlesOver({11, 12, 13}), 0);
    EXPECT_EQ(WhistlesOver({6}), 1);         // backwards into a goal whistles as well
    EXPECT_EQ(world.GetCommunication().GetQueuedCount(), 5);
}

TEST_F(Refree, MissingInfoCountsAsPlayingOn) {
    StoreBuilder(store).Cycles(3, 8);
    store.m_nCount = 5;  // cycles 3 and 4 have no records
    EXPECT_EQ(WhistlesOver({1, 3, 2}), 2);
    store.m_nCursor = 3;
    referee.Update();
    EXPECT_EQ(referee.m_nLastPlayMode, 3);
}

TEST_F(Refree, SilentWhileStoppedOrUnlinked) {
    StoreBuilder(store).Cycles(5).Mode(2, 14);
    store.m_bPlaying = 0;
    EXPECT_EQ(WhistlesOver({0, 2, 1, 2}), 0);
    EXPECT_EQ(referee.m_nLastPlayMode, 0);
    store.m_bLive = 1;
    EXPECT_EQ(WhistlesOver({2}), 1);
    referee.m_pLogManager = nullptr;
    EXPECT_EQ(WhistlesOver({0, 2}), 0);
}
