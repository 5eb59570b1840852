/*
 * Loads logs recorded from real matches and compares chosen cycles with known values. Every log is
 * opened as a platform::Archive and serialized into a reader, which is then moved to a zero-based
 * cycle index before its current frame is read. The first two tests drive TLogPlayerV1 and
 * TLogPlayerV2 directly and look at raw coordinates; the later ones go through CLog3DManager,
 * which yields world and field positions, scores and messages. Tolerances follow the log format: a
 * sixteenth of a unit for version-1 shows, 1e-4 for version 3.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "matchdata/TLogPlayerV1.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

// Short matches written by the real server: cycles 1..100, HELIOS_base vs HELIOS_opp, 0-0,
// half time at cycle 50 (not logged). Expected positions are the server's own text monitor
// output of the same match.

namespace {

// A log that will not open is reported by name, and the player comes back having read nothing.
// EXPECT is used because ASSERT leaves with a plain return, which does not compile in a function
// that returns a value.
template <typename Player>
std::unique_ptr<Player> LoadFixture(const std::string& name) {
    auto ar = platform::Archive::Open(FixturePath(name), platform::Archive::Mode::Load);
    EXPECT_NE(ar, nullptr) << name;
    auto player = std::make_unique<Player>(nullptr);
    if (ar) player->Serialize(*ar);
    return player;
}

// Works on both player classes, since it touches just the calls and record fields they share.
// Record i belongs to cycle i + 1, so the unlogged cycle 50 is index 49. The count is the highest
// cycle seen rather than the number of records: 99 shows still give 100.
template <typename Player>
void ExpectShortMatch(Player& p) {
    EXPECT_EQ(p.GetCount(), 100);
    EXPECT_EQ(p.GetLeftName(), "HELIOS_base");
    EXPECT_EQ(p.GetRightName(), "HELIOS_opp");
    EXPECT_EQ(p.GetRecord(49), nullptr);  // half time is not logged
    for (int i = 0; i < 100; ++i) {
        if (i != 49) {
            EXPECT_NE(p.GetRecord(i), nullptr) << i;
        }
    }
    EXPECT_EQ(p.GetRecord(99)->leftScore, 0);
    EXPECT_EQ(p.GetRecord(99)->rightScore, 0);
    EXPECT_EQ(p.GetRecord(99)->playMode, 2);  // time over
}

// Cycle 80 of each match.
struct Truth {
    const char* file;
    int playMode;
    double ballX, ballY;
    // The left team's number 2: slot 2 of a version-1 show, where slot 0 is the ball, but index 1
    // in the version-2 player and in the store, which keep the ball apart. The body angle is in
    // degrees.
    double l2X, l2Y, l2Body;
    // The right team's number 11, at slot 22 or index 21. Its state is compared as a whole number,
    // so a reader that reduced it to on or off would fail on 0x3 and 0x801.
    int r11State;
    double r11X, r11Y;
};

// Order matters: rows 0 and 1 go to the version-1 player, and StoreHoldsWorldPositions pairs the
// rows by index with its expected sources and precisions.
const Truth kTruth[] = {
    {"s1_v1.rcg", 3, 1.9722, 0.5553, -12.6853, -5.2453, 112.086, 0x3, 0.3901, -0.029},
    {"s2_v2.rcg", 5, 0, 0, -12.7471, -4.1964, 108.636, 0x1, 0.6288, 0.1042},
    {"s3_v3.rcg", 5, 0, 0, -12.7511, -4.5996, 109.367, 0x801, 1.4751, -0.2979},
};

}  // namespace

TEST(RealLogs, VersionOneShowsOfRawAndUlgTwoLogs) {
    for (const Truth& c : {kTruth[0], kTruth[1]}) {
        auto p = LoadFixture<TLogPlayerV1>(c.file);
        ExpectShortMatch(*p);
        p->Goto(79);
        const ShowInfo& f = p->GetCurrentFrame();
        EXPECT_EQ(f.time, 80) << c.file;
        EXPECT_EQ(f.playMode, c.playMode) << c.file;
        // Coordinates are whole sixteenths, so the logged value can miss the true one by part of a
        // step. For the first log 1.9722 * 16 is 31.56; 31 or 32 reads back as 1.9375 or 2.0, both
        // within 1/16.
        EXPECT_NEAR(f.positions[0].x / 16.0, c.ballX, 1.0 / 16) << c.file;
        EXPECT_NEAR(f.positions[0].y / 16.0, c.ballY, 1.0 / 16) << c.file;
        const ShowPos& l2 = f.positions[2];
        EXPECT_NEAR(l2.x / 16.0, c.l2X, 1.0 / 16) << c.file;
        EXPECT_NEAR(l2.y / 16.0, c.l2Y, 1.0 / 16) << c.file;
        EXPECT_NEAR(l2.angle, c.l2Body, 1.0) << c.file;
        EXPECT_EQ(l2.enable, 1) << c.file;
        // The right team's number 11 shares slot 22 with the players off the field: none here.
        const ShowPos& r11 = f.positions[22];
        EXPECT_EQ(r11.enable, c.r11State) << c.file;
        EXPECT_NEAR(r11.x / 16.0, c.r11X, 1.0 / 16) << c.file;
        EXPECT_NEAR(r11.y / 16.0, c.r11Y, 1.0 / 16) << c.file;
        EXPECT_EQ(TeamNameOf(f.teams[1]), "HELIOS_opp") << c.file;
    }
}

TEST(RealLogs, UlgThreeLog) {
    auto p = LoadFixture<TLogPlayerV2>("s3_v3.rcg");
    ExpectShortMatch(*p);
    p->Goto(79);
    const ShowInfo2& f = p->GetCurrentFrame();
    EXPECT_EQ(f.time, 80);
    EXPECT_EQ(f.playMode, 5);
    EXPECT_EQ(f.ball.x, 0);
    const PlayerInfo2& l2 = f.players[1];
    // Positions are fixed point with 65536 to the unit, so -12.7511 is stored near -835656. The
    // tolerance mostly covers the four decimals of the expected text, as one stored step is only
    // about 0.000015.
    EXPECT_NEAR(l2.x / 65536.0, -12.7511, 1e-4);
    EXPECT_NEAR(l2.y / 65536.0, -4.5996, 1e-4);
    // The angle uses the same scale but in radians, hence the extra step into degrees.
    EXPECT_NEAR(l2.bodyAngle / 65536.0 * 180 / M_PI, 109.367, 1e-2);
    EXPECT_EQ(l2.mode, 1);
    const PlayerInfo2& r11 = f.players[21];
    EXPECT_EQ(r11.mode, 0x801);
    EXPECT_NEAR(r11.x / 65536.0, 1.4751, 1e-4);
    EXPECT_NEAR(r11.y / 65536.0, -0.2979, 1e-4);

    p->Goto(99);
    EXPECT_NEAR(p->GetCurrentFrame().ball.x / 65536.0, -5.7856, 1e-4);
    EXPECT_NEAR(p->GetCurrentFrame().ball.y / 65536.0, 2.9981, 1e-4);
}

TEST(RealLogs, StoreHoldsWorldPositions) {
    const int sources[] = {2, 2, 3};
    for (int i = 0; i < 3; ++i) {
        const Truth& c = kTruth[i];
        const double precision = i < 2 ? 1.0 / 16 : 1e-4;
        auto ar = platform::Archive::Open(FixturePath(c.file), platform::Archive::Mode::Load);
        ASSERT_NE(ar, nullptr);
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        EXPECT_EQ(store.m_nSource, sources[i]) << c.file;
        EXPECT_EQ(store.m_nCount, 100) << c.file;
        EXPECT_EQ(store.m_bLoaded, 1) << c.file;
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base") << c.file;
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp") << c.file;

        store.GotoCycle(79);
        EXPECT_EQ(store.GetCycleInfo(79)->m_nPlayMode, c.playMode) << c.file;
        const CBallState* ball = store.GetBallState(79);
        // The field's origin lies at world (950, 737), and field y runs along world z. Scaling
        // enlarges the rounding error of the log too, so the tolerance is widened by 3.1: 3.1 / 16
        // is about 0.19 world units.
        EXPECT_NEAR(ball->m_WorldPos.x, 950 + kWorldScaleX * c.ballX, 3.1 * precision) << c.file;
        EXPECT_NEAR(ball->m_WorldPos.z, 737 + kWorldScaleZ * c.ballY, 3.1 * precision) << c.file;
        const CPlayerState* l2 = store.GetPlayerState(1, 79);
        EXPECT_NEAR(l2->m_WorldPos.x, 950 + kWorldScaleX * c.l2X, 3.1 * precision) << c.file;
        EXPECT_NEAR(l2->m_WorldPos.z, 737 + kWorldScaleZ * c.l2Y, 3.1 * precision) << c.file;
        EXPECT_EQ(l2->m_WorldPos.y, 128.5f);
        // The direction is 90 minus the body angle and is not wrapped: 112.086 degrees becomes
        // -22.086.
        EXPECT_NEAR(l2->m_fDirection, 90 - c.l2Body, i < 2 ? 1.0 : 1e-2) << c.file;
        const CPlayerState* r11 = store.GetPlayerState(21, 79);
        EXPECT_EQ(r11->m_nState, c.r11State) << c.file;
        EXPECT_NEAR(r11->m_FieldPos.x, c.r11X, precision) << c.file;

        store.GotoCycle(99);
        EXPECT_EQ(store.GetTeamInfo(0, 99)->m_nScore, 0) << c.file;
        EXPECT_EQ(store.GetTeamInfo(1, 99)->m_nScore, 0) << c.file;
        EXPECT_EQ(store.GetCycleInfo(99)->m_nPlayMode, 2) << c.file;

        // Half time is not in the log: cycle 50 shows cycle 49 again.
        store.GotoCycle(48);
        store.GotoCycle(49);
        // The repeated cycle has to carry the very same numbers, so these floats are compared
        // exactly.
        EXPECT_EQ(store.GetBallState(49)->m_WorldPos.x, store.GetBallState(48)->m_WorldPos.x) << c.file;
        EXPECT_EQ(store.GetPlayerState(5, 49)->m_WorldPos.z, store.GetPlayerState(5, 48)->m_WorldPos.z) << c.file;
    }
}

// Around a goal the server repeats the goal cycle's show while the players walk back: the
// version-1 player keeps the first of them, the version-2 player the last.
TEST(RealLogs, GoalsAndRepeatedShows) {
    const struct {
        const char* file;
        // goalIndex is the first index with the new score: in the first log index 140 is still 0-0
        // and 141 is 1-0. The last index, count - 1, is checked too, to see that the score lasts.
        int source, count, goalIndex, playMode, left, right;
        double ballX, ballY, l9X, l9Y;
    } cases[] = {
        {"m1_v1_goal.rcg", 2, 145, 141, 14, 1, 0, 52.7582, 6.7848, 39.081, -18.7606},
        {"m3_v3_goal.rcg", 3, 165, 163, 15, 0, 1, -52.6071, 4.5062, -15.0142, -9.9539},
    };
    for (const auto& c : cases) {
        const double precision = c.source == 2 ? 1.0 / 16 : 1e-4;
        auto ar = platform::Archive::Open(FixturePath(c.file), platform::Archive::Mode::Load);
        ASSERT_NE(ar, nullptr);
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        EXPECT_EQ(store.m_nSource, c.source) << c.file;
        EXPECT_EQ(store.m_nCount, c.count) << c.file;
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp") << c.file;
        store.GotoCycle(c.goalIndex - 1);
        EXPECT_EQ(store.GetTeamInfo(0, c.goalIndex - 1)->m_nScore, 0) << c.file;
        EXPECT_EQ(store.GetTeamInfo(1, c.goalIndex - 1)->m_nScore, 0) << c.file;
        store.GotoCycle(c.goalIndex);
        EXPECT_EQ(store.GetCycleInfo(c.goalIndex)->m_nPlayMode, c.playMode) << c.file;
        EXPECT_EQ(store.GetTeamInfo(0, c.goalIndex)->m_nScore, c.left) << c.file;
        EXPECT_EQ(store.GetTeamInfo(1, c.goalIndex)->m_nScore, c.right) << c.file;
        EXPECT_NEAR(store.GetBallState(c.goalIndex)->m_FieldPos.x, c.ballX, precision) << c.file;
        EXPECT_NEAR(store.GetBallState(c.goalIndex)->m_FieldPos.y, c.ballY, precision) << c.file;
        // Index 8 is the left team's number 9. As the players move during the repeated shows, its
        // position tells which of them was kept.
        EXPECT_NEAR(store.GetPlayerState(8, c.goalIndex)->m_FieldPos.x, c.l9X, precision) << c.file;
        EXPECT_NEAR(store.GetPlayerState(8, c.goalIndex)->m_FieldPos.y, c.l9Y, precision) << c.file;
        store.GotoCycle(c.count - 1);
        EXPECT_EQ(store.GetTeamInfo(0, c.count - 1)->m_nScore, c.left) << c.file;
        EXPECT_EQ(store.GetTeamInfo(1, c.count - 1)->m_nScore, c.right) << c.file;
    }
}

// Each cycle shows the messages logged after its own show: the referee's around the goals,
// with the players' says and the coaches' words but without the hundreds of commands the
// players sent (the command board, 2,792 bytes in cycle 162).
TEST(RealLogs, EachCycleShowsItsOwnMessage) {
    const struct {
        const char* file;
        // A zero-based index. The goal call is logged ahead of the show it changes, so goal_l_1
        // sits at index 140 while the score and play mode change at 141.
        int cycle, board;
        std::size_t length;
        // Tested as a suffix, which matches anything when empty, so in the rows without text the
        // length of 0 does the checking.
        const char* ending;
        // Just the referee's part of the text: 18 of the 123 characters at index 162.
        const char* calls;
    } cases[] = {
        {"m1_v1_goal.rcg", 140, 1, 18, "(referee goal_l_1)", "(referee goal_l_1)"},
        {"m1_v1_goal.rcg", 141, 1, 20, "(referee kick_off_r)", "(referee kick_off_r)"},
        {"m1_v1_goal.rcg", 143, 0, 0, "", ""},
        {"m3_v3_goal.rcg", 162, 1, 123, "e?l_-ko+sV)(referee goal_r_1)", "(referee goal_r_1)"},
        {"m3_v3_goal.rcg", 163, 1, 127, "AN---F-----)\"))(referee kick_off_l)", "(referee kick_off_l)"},
        {"m3_v3_goal.rcg", 164, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        auto ar = platform::Archive::Open(FixturePath(c.file), platform::Archive::Mode::Load);
        ASSERT_NE(ar, nullptr);
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        store.GotoCycle(c.cycle);
        const CCycleInfo* info = store.GetCycleInfo(c.cycle);
        EXPECT_EQ(info->m_nBoard, c.board) << c.file << " " << c.cycle;
        EXPECT_EQ(info->m_strMessage.size(), c.length) << c.file << " " << c.cycle;
        EXPECT_TRUE(info->m_strMessage.view().ends_with(c.ending)) << c.file << " " << c.cycle;
        EXPECT_EQ(store.GetCurrentMessage(), info->m_strMessage.view()) << c.file << " " << c.cycle;
        EXPECT_EQ(info->m_strRefereeCalls, c.calls) << c.file << " " << c.cycle;
    }
}

// Half time is not logged (cycle 600): that cycle repeats cycle 599, its score and its play
// mode included, whether playback comes from before or from after it.
TEST(RealLogs, HalfTimeHoldsTheScore) {
    const struct {
        const char* file;
        int left, right;
    } cases[] = {{"m1_v1_half.rcg", 1, 0}, {"m3_v3_half.rcg", 0, 1}};
    for (const auto& c : cases) {
        auto ar = platform::Archive::Open(FixturePath(c.file), platform::Archive::Mode::Load);
        ASSERT_NE(ar, nullptr);
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        ASSERT_EQ(store.m_nCount, 602) << c.file;
        store.GotoCycle(598);
        const float ballX = store.GetBallState(598)->m_WorldPos.x;
        const int playMode = store.GetCycleInfo(598)->m_nPlayMode;
        // Arriving from 601 catches a store that merely keeps what it showed last: that would be
        // cycle 602 instead of 599.
        for (const int before : {598, 601}) {
            store.GotoCycle(before);
            store.GotoCycle(599);
            EXPECT_EQ(store.GetTeamInfo(0, 599)->m_nScore, c.left) << c.file << " after " << before;
            EXPECT_EQ(store.GetTeamInfo(1, 599)->m_nScore, c.right) << c.file << " after " << before;
            EXPECT_EQ(store.GetCycleInfo(599)->m_nPlayMode, playMode) << c.file << " after " << before;
            EXPECT_EQ(store.GetBallState(599)->m_WorldPos.x, ballX) << c.file << " after " << before;
        }
    }
}
