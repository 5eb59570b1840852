/*
 * Loads recorded matches through both log players and compares single frames with known positions.
 * ExpectShortMatch checks what the logs have in common, then each test goes to index 79, which
 * holds time 80. The players keep different units, which the tests convert before comparing:
 * sixteenths and degrees in version-1 shows, 16.16 fixed point and radians in version-3 ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "matchdata/TLogPlayerV1.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

// Short matches written by the real server: cycles 1..100, HELIOS_base vs HELIOS_opp, 0-0,
// half time at cycle 50 (not logged). Expected positions are the server's own text monitor
// output of the same match.

namespace {

// Returns a player even if the file cannot be opened, so callers may dereference the result; the
// failure is recorded by EXPECT_NE. ASSERT_NE cannot be used here, as it needs a function
// returning void.
template <typename Player>
std::unique_ptr<Player> LoadFixture(const std::string& name) {
    auto ar = platform::Archive::Open(FixturePath(name), platform::Archive::Mode::Load);
    EXPECT_NE(ar, nullptr) << name;
    auto player = std::make_unique<Player>(nullptr);
    if (ar) player->Serialize(*ar);
    return player;
}

template <typename Player>
void ExpectShortMatch(Player& p) {
    // Index i stands for cycle i + 1, so the missing cycle 50 is a null record at index 49 and is
    // still part of the count.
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

struct V1Truth {
    const char* file;
    int playMode;
    double ballX, ballY;
    double l2X, l2Y, l2Body;
    int r11State;
    double r11X, r11Y;
};

}  // namespace

TEST(RealLogs, VersionOneShowsOfRawAndUlgTwoLogs) {
    const V1Truth cases[] = {
        {"s1_v1.rcg", 3, 1.9722, 0.5553, -12.6853, -5.2453, 112.086, 0x3, 0.3901, -0.029},
        {"s2_v2.rcg", 5, 0, 0, -12.7471, -4.1964, 108.636, 0x1, 0.6288, 0.1042},
    };
    for (const auto& c : cases) {
        auto p = LoadFixture<TLogPlayerV1>(c.file);
        ExpectShortMatch(*p);
        p->Goto(79);
        const ShowInfo& f = p->GetCurrentFrame();
        EXPECT_EQ(f.time, 80) << c.file;
        EXPECT_EQ(f.playMode, c.playMode) << c.file;
        // One stored unit, 0.0625, is allowed for the lost precision: -12.6853 lies between
        // -203/16 and -202/16.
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
    // This array has no entry for the ball, so its indexes are one lower than in a version-1 show:
    // 1 instead of 2, and 21 instead of 22.
    const PlayerInfo2& l2 = f.players[1];
    EXPECT_NEAR(l2.x / 65536.0, -12.7511, 1e-4);
    EXPECT_NEAR(l2.y / 65536.0, -4.5996, 1e-4);
    // The angle is in radians at the same scale: 109.367 degrees is about 1.9088 radians, stored
    // as about 125096.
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
