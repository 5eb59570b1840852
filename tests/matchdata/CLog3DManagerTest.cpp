/*
 * Drives the cycle store through its fields, getters and release calls. Cycles come into being
 * through EnsureCycle or a team name setter, are looked up through getters that return null when
 * nothing is there, and go away through ReleaseAll or Reset. Each test builds its own stores, so
 * no state passes from one to the next. Only the last test loads a log, which LogWriter builds in
 * memory.
 */
#include <gtest/gtest.h>

#include "LogBuilder.h"
#include "matchdata/CLog3DManager.h"

TEST(CLog3DManager, NewStoreHasAZeroedCycleZero) {
    CLog3DManager store(nullptr);
    EXPECT_EQ(store.m_nCount, 0);
    EXPECT_EQ(store.m_nCursor, 0);
    EXPECT_EQ(store.m_bLoaded, 0);
    EXPECT_EQ(store.m_bForward, 1);
    EXPECT_EQ(store.m_bFirstHalf, 1);
    EXPECT_EQ(store.m_nInterval, 100);
    EXPECT_EQ(store.m_nElapse, 33);
    EXPECT_EQ(store.m_nSource, 0);
    EXPECT_EQ(store.GetReader(), nullptr);
    ASSERT_NE(store.GetBallState(0), nullptr);
    EXPECT_EQ(store.GetCycleInfo(0)->m_nPlayMode, 0);
    EXPECT_EQ(store.GetCycleInfo(0)->m_strMessage, "");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "");
    const CPlayerState* p = store.GetPlayerState(21, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_WorldPos.x, 0.0f);
    EXPECT_EQ(p->m_WorldPos.z, 0.0f);
    EXPECT_EQ(p->m_FieldPos.y, 0.0f);
    EXPECT_EQ(p->m_fDirection, 0.0f);
    EXPECT_EQ(p->m_nState, 0);
    // Cycle 0 comes with the store, but its neighbour stays null until something creates it.
    EXPECT_EQ(store.GetBallState(1), nullptr);
}

TEST(CLog3DManager, LookupsAndCreationOutsideTheStore) {
    CLog3DManager store(nullptr);
    // Cycles run from 0 to 19999. EnsureCycle answers 0 for a cycle outside that range and 1 when
    // the cycle exists afterwards.
    EXPECT_EQ(store.EnsureCycle(20000, 0), 0);
    EXPECT_EQ(store.EnsureCycle(-1, 0), 0);
    EXPECT_EQ(store.GetBallState(20000), nullptr);
    EXPECT_EQ(store.GetBallState(-1), nullptr);
    // The getters take the player or team index first and the cycle second. Players run from 0 to
    // 21 and teams from 0 to 1, so 22 and 2 are the first indexes past the end.
    EXPECT_EQ(store.GetPlayerState(22, 0), nullptr);
    EXPECT_EQ(store.GetPlayerState(-1, 0), nullptr);
    EXPECT_EQ(store.GetTeamInfo(2, 0), nullptr);
    EXPECT_EQ(store.EnsureCycle(19999, 0), 1);
    EXPECT_NE(store.GetPlayerState(0, 19999), nullptr);
}

TEST(CLog3DManager, EnsureCycleKeepsAnExistingCycle) {
    CLog3DManager store(nullptr);
    ASSERT_EQ(store.EnsureCycle(7, 0), 1);
    store.GetTeamInfo(0, 7)->m_nScore = 3;
    store.GetPlayerState(4, 7)->m_nState = 9;
    const CBallState* ball = store.GetBallState(7);
    // The second argument differs from the first call, yet the record keeps its address and its
    // values, so pointers obtained earlier still hold.
    EXPECT_EQ(store.EnsureCycle(7, 1), 1);
    EXPECT_EQ(store.GetBallState(7), ball);
    EXPECT_EQ(store.GetTeamInfo(0, 7)->m_nScore, 3);
    EXPECT_EQ(store.GetPlayerState(4, 7)->m_nState, 9);
}

TEST(CLog3DManager, ReleaseWalkStopsTenPastTheLastCycleFound) {
    CLog3DManager store(nullptr);
    for (int i = 0; i < 100; ++i) store.EnsureCycle(i, 0);
    // The walk frees 0 to 99, finds 100 to 108 missing and ends at 109, which is 99 + 10, before
    // looking at it. So 109 survives although it exists, and ReleaseAll returns 99, the last cycle
    // it found.
    store.EnsureCycle(109, 0);
    store.EnsureCycle(5000, 0);
    store.GetCycleInfo(5000)->m_nPlayMode = 6;
    EXPECT_EQ(store.ReleaseAll(), 99);
    EXPECT_EQ(store.GetBallState(0), nullptr);
    EXPECT_EQ(store.GetBallState(99), nullptr);
    EXPECT_NE(store.GetBallState(109), nullptr);
    ASSERT_NE(store.GetCycleInfo(5000), nullptr);
    EXPECT_EQ(store.GetCycleInfo(5000)->m_nPlayMode, 6);

    // With cycles 0..9 missing the walk ends at 10.
    EXPECT_EQ(store.ReleaseAll(), 0);
    EXPECT_NE(store.GetBallState(109), nullptr);
}

TEST(CLog3DManager, TeamNamesAreCutAndRecreateCycleZero) {
    CLog3DManager store(nullptr);
    store.SetLeftTeamName(std::string(40, 'L'));
    store.SetRightTeamName("Right");
    // 31 characters of the 40 are kept.
    EXPECT_EQ(std::string(store.GetTeamInfo(0, 0)->m_szName), std::string(31, 'L'));
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "Right");
    store.ReleaseAll();
    ASSERT_EQ(store.GetTeamInfo(0, 0), nullptr);
    // Setting one name after a release creates cycle 0 afresh, so the left name set earlier is
    // gone and reads as empty.
    store.SetRightTeamName("Again");
    ASSERT_NE(store.GetTeamInfo(1, 0), nullptr);
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "Again");
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "");
}

TEST(CLog3DManager, ResetEmptiesALiveMatchAndFreesALoadedLog) {
    CLog3DManager live(nullptr);
    live.m_nSource = CLog3DManager::kSourceLive;
    live.m_bLive = 1;
    live.SetLeftTeamName("Left");
    live.EnsureCycle(3, 0);
    live.GetTeamInfo(1, 3)->m_nScore = 2;
    // Beyond the reach of the release walk.
    live.EnsureCycle(5000, 0);
    live.m_nCount = 5001;
    live.m_bLoaded = 1;
    // A live store is emptied completely, even cycle 5000 past the gap, and gets a new cycle 0.
    // The source stays live.
    live.Reset();
    EXPECT_EQ(live.m_nCount, 0);
    EXPECT_EQ(live.m_bLoaded, 0);
    EXPECT_EQ(live.m_bLive, 0);
    EXPECT_EQ(live.m_nSource, CLog3DManager::kSourceLive);
    EXPECT_EQ(live.GetTeamInfo(1, 3), nullptr);
    EXPECT_EQ(live.GetBallState(5000), nullptr);
    ASSERT_NE(live.GetTeamInfo(0, 0), nullptr) << "cycle 0 is there, as in a new store";
    EXPECT_STREQ(live.GetTeamInfo(0, 0)->m_szName, "");

    logbuilder::LogWriter w;
    w.UlgHeader(3).V3Show(logbuilder::V3Show(1)).V3Show(logbuilder::V3Show(2));
    CLog3DManager loaded(nullptr);
    auto ar = w.Reader();
    loaded.Serialize(*ar);
    // Creates cycle 1, so that the checks after Reset have more than cycle 0 to find gone.
    loaded.GotoCycle(1);
    ASSERT_NE(loaded.GetBallState(1), nullptr);
    loaded.Reset();
    EXPECT_EQ(loaded.GetReader(), nullptr);
    // Unlike a live store, a loaded one is left without a cycle 0 after Reset, so callers must
    // expect null here.
    EXPECT_EQ(loaded.GetBallState(0), nullptr);
    EXPECT_EQ(loaded.GetBallState(1), nullptr);
    EXPECT_EQ(loaded.m_nSource, 3);
}
