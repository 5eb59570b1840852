/*
 * Writes ULG version-3 logs in memory, loads them into a TLogPlayerV2 and checks cycles, names,
 * scores, messages and the texts it shares. Play mode and team data come as records of their own,
 * ahead of the shows they apply to, so the player carries them from show to show. A show of time t
 * lands at index t - 1, where a later show replaces an earlier one. Frame positions are fixed
 * point with 65536 to the unit and need a Goto before they are read.
 */
#include <gtest/gtest.h>

#include "LogBuilder.h"
#include "matchdata/TLogPlayerV2.h"

using namespace logbuilder;

namespace {

std::unique_ptr<TLogPlayerV2> Load(const LogWriter& w) {
    auto player = std::make_unique<TLogPlayerV2>(nullptr);
    player->Reset();
    auto ar = w.Reader();
    player->Serialize(*ar);
    return player;
}

UlgShowPayload Marked(unsigned time, double mark) {
    UlgShowPayload s = V3Show(time);
    SetV3Ball(s, mark, 0);
    return s;
}

// Moves the cursor, so the player is not const here. A missing record answers -1 before Goto is
// tried; otherwise the ball is scaled back, so mark 5, stored as 327680, returns as 5.
double BallMark(TLogPlayerV2& p, int index) {
    if (!p.GetRecord(index)) return -1;
    p.Goto(index);
    return p.GetCurrentFrame().ball.x / 65536.0;
}

}  // namespace

TEST(TLogPlayerV2, TimeZeroStartsTheMatchOverAndTheLastRecordWins) {
    LogWriter w;
    // The second time-zero show starts again, so the name C replaces A. Time 1 shares index 0 with
    // it and comes later, so mark 3 replaces 2; at time 2 mark 5 replaces 4. Time 3 has no show,
    // hence the hole at index 2.
    w.UlgHeader(3).V3Teams("A", "B", 0, 0).V3Show(Marked(0, 1)).V3Teams("C", "D", 0, 0).V3Show(Marked(0, 2));
    w.V3Show(Marked(1, 3)).V3Show(Marked(2, 4)).V3Show(Marked(2, 5)).V3Show(Marked(4, 6));
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), 4);
    EXPECT_EQ(BallMark(*p, 0), 3);
    EXPECT_EQ(BallMark(*p, 1), 5);
    EXPECT_EQ(BallMark(*p, 2), -1);
    EXPECT_EQ(BallMark(*p, 3), 6);
    EXPECT_EQ(p->GetLeftName(), "C");

    LogWriter mid;
    // The names E and F are read before the time-zero show that clears the match, so the restart
    // has to drop the old cycles without losing them.
    mid.UlgHeader(3).V3Teams("A", "B", 0, 0).V3Show(Marked(1, 1)).V3Show(Marked(2, 2)).V3Teams("E", "F", 0, 0);
    mid.V3Show(Marked(0, 7));
    auto q = Load(mid);
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(BallMark(*q, 0), 7);
    EXPECT_EQ(q->GetRecord(1), nullptr);
    EXPECT_EQ(q->GetLeftName(), "E");
    EXPECT_EQ(q->GetRightName(), "F");
}

TEST(TLogPlayerV2, ScoresFollowTheTeamRecordsAndNamesStayFromTheFirstShow) {
    LogWriter w;
    w.UlgHeader(3).V3PlayMode(2).V3Teams("HELIOS_base", "HELIOS_opp", 0, 0).V3Show(V3Show(1));
    w.V3PlayMode(13).V3Teams("Renamed", "Other", 1, 0).V3Show(V3Show(2)).V3Show(V3Show(3));
    // 258 is 0x0102: cut to a byte it would read 2, with its bytes swapped 513.
    w.V3Teams("Renamed", "Other", 1, 258).V3Show(V3Show(4));
    auto p = Load(w);
    ASSERT_EQ(p->GetCount(), 4);
    const int expected[][3] = {{2, 0, 0}, {13, 1, 0}, {13, 1, 0}, {13, 1, 258}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->GetRecord(i)->playMode, expected[i][0]) << i;
        EXPECT_EQ(p->GetRecord(i)->leftScore, expected[i][1]) << i;
        EXPECT_EQ(p->GetRecord(i)->rightScore, expected[i][2]) << i;
    }
    EXPECT_EQ(p->GetLeftName(), "HELIOS_base");
    EXPECT_EQ(p->GetRightName(), "HELIOS_opp");
    p->Goto(3);
    EXPECT_EQ(TeamNameOf(p->GetCurrentFrame().teams[0]), "HELIOS_base");
    EXPECT_EQ(p->GetCurrentFrame().teams[1].score, 258);
    EXPECT_EQ(p->GetCurrentFrame().time, 4);
}

TEST(TLogPlayerV2, RebuildsPlayersInHostOrder) {
    UlgShowPayload s = V3Show(7);
    SetV3Ball(s, 10, -5);
    // The arguments after the show are index, mode, x, y and body angle. -3.5 * 65536 gives the
    // -229376 expected below, and 2.25 * 65536 gives 147456.
    SetV3Player(s, 0, 1, -3.5, 2.25, -1);
    SetV3Player(s, 21, 0x0801, 52.5, -34, 3);
    LogWriter w;
    w.UlgHeader(3).V3Show(s);
    auto p = Load(w);
    p->Goto(6);
    const ShowInfo2& f = p->GetCurrentFrame();
    EXPECT_EQ(f.time, 7);
    EXPECT_EQ(f.ball.x, 10 * 65536);
    EXPECT_EQ(f.ball.y, -5 * 65536);
    EXPECT_EQ(f.players[0].x, -229376);
    EXPECT_EQ(f.players[0].y, 147456);
    EXPECT_EQ(f.players[0].bodyAngle, -65536);
    EXPECT_EQ(f.players[21].mode, 0x0801);
    EXPECT_EQ(f.players[21].y, -34 * 65536);
}

TEST(TLogPlayerV2, MessagesGoToTheHighestCycle) {
    LogWriter w;
    w.UlgHeader(3).UlgMessage(0x102, "before").V3Show(V3Show(1)).V3Show(V3Show(3));
    w.UlgMessage(1, "(referee goal_l_1)").UlgMessage(3, std::string("(b)\0stale", 9)).V3Show(V3Show(2)).UlgMessage(6, "!");
    // The referee's words inside an outer bracket are not a call of their own, so they appear in
    // the text but not among the calls. The board-2 message is left out of the text whole, with
    // the (done) near its end.
    w.UlgMessage(1, "((player L 7) (referee x))").UlgMessage(2, "Recv L_1: (turn 0)(done)e)").UlgMessage(1, "(referee play_on)");
    auto p = Load(w);
    EXPECT_EQ(p->GetMessageText(0), "");
    EXPECT_EQ(p->GetMessageBoard(0), 2);
    EXPECT_EQ(p->GetMessageText(2), "(referee goal_l_1)(b)!((player L 7) (referee x))(referee play_on)");
    EXPECT_EQ(p->GetMessageBoard(2), 1);
    EXPECT_EQ(p->GetSharedRefereeCalls(2), "(referee goal_l_1)(referee play_on)");
    EXPECT_EQ(p->GetSharedRefereeCalls(0), "");
}

TEST(TLogPlayerV2, RecordsThatEndTheLoad) {
    struct Case {
        const char* what;
        // Added behind two good shows. A count of 3 means the reader got through the tail to the
        // show at its end, and 2 that it stopped.
        std::function<void(LogWriter&)> tail;
        int count;
    } cases[] = {
        {"mode above 9", [](LogWriter& w) { w.Mode(10).V3Show(V3Show(3)); }, 2},
        {"negative mode", [](LogWriter& w) { w.Mode(-1).V3Show(V3Show(3)); }, 2},
        {"short show", [](LogWriter& w) { w.Mode(kModeShow).Bytes("abc", 3); }, 2},
        {"short message", [](LogWriter& w) { w.UlgMessage(1, "ab", 5); }, 2},
        {"skipped records", [](LogWriter& w) {
             const std::vector<std::uint8_t> zeros(396);
             // Modes 7, 8 and 9 carry 88, 396 and 132 bytes, while 0, 3 and 4 carry none. A wrong
             // size would put the reader out of step and lose the third show.
             w.Mode(0).Mode(3).Mode(4).Mode(7).Bytes(zeros.data(), 88).Mode(8).Bytes(zeros.data(), 396);
             w.Mode(9).Bytes(zeros.data(), 132).V3Show(V3Show(3));
         }, 3},
        {"long message", [](LogWriter& w) { w.UlgMessage(1, std::string(5000, 'x')).V3Show(V3Show(3)); }, 3},
    };
    for (const auto& c : cases) {
        LogWriter w;
        w.UlgHeader(3).V3Show(V3Show(1)).V3Show(V3Show(2));
        c.tail(w);
        auto p = Load(w);
        EXPECT_EQ(p->GetCount(), c.count) << c.what;
    }
    LogWriter longText;
    longText.UlgHeader(3).V3Show(V3Show(1)).UlgMessage(1, std::string(5000, 'x'));
    // This player keeps 2050 characters of a long text, two more than the version-1 player.
    EXPECT_EQ(Load(longText)->GetMessageText(0), std::string(2050, 'x'));
}

TEST(TLogPlayerV2, EmptyAndForeignFiles) {
    LogWriter headerOnly;
    headerOnly.UlgHeader(3);
    auto p = Load(headerOnly);
    EXPECT_EQ(p->GetCount(), 0);
    EXPECT_EQ(p->GetCursor(), -1);

    LogWriter foreign;
    // A marker other than ULG gives an empty player without an exception, unlike a header that is
    // too short.
    foreign.Bytes("LOG and more", 12);
    EXPECT_EQ(Load(foreign)->GetCount(), 0);

    LogWriter tiny;
    tiny.Bytes("UL", 2);
    TLogPlayerV2 player(nullptr);
    auto ar = tiny.Reader();
    EXPECT_THROW(player.Serialize(*ar), platform::ArchiveEndOfFile);
}

TEST(TLogPlayerV2, GotoBeyondTheLastCycleKeepsTheFrame) {
    LogWriter w;
    w.UlgHeader(3).V3Show(Marked(1, 1)).V3Show(Marked(2, 2));
    auto p = Load(w);
    p->Goto(0);
    // The cursor stops at the last index, 1, but the ball stays at 65536, cycle 1's mark of 1; a
    // rebuilt frame would show 131072.
    p->Goto(9);
    EXPECT_EQ(p->GetCursor(), 1);
    EXPECT_EQ(p->GetCurrentFrame().ball.x, 65536);
}

// A file whose shows come before its play-mode and team records (teams that connect after
// kick-off) takes nothing from the file read before it: its first shows have no names, play
// mode 0 and 0-0, and the names come from the first shows that carry them.
TEST(TLogPlayerV2, EachFileStartsWithNoPlayModeNamesOrScores) {
    LogWriter first;
    first.UlgHeader(3).V3PlayMode(9).V3Teams("Earlier", "Before", 4, 5).V3Show(V3Show(1));
    // Read by a player of its own that is gone at once, so anything left over could only come from
    // state outside the player.
    Load(first);
    LogWriter second;
    second.UlgHeader(3).V3Show(V3Show(1)).V3Teams("", "Late", 0, 0).V3Show(V3Show(2)).V3PlayMode(2);
    second.V3Teams("Later", "Renamed", 1, 0).V3Show(V3Show(3)).V3Teams("", "", 1, 0).V3Show(V3Show(4));
    auto p = Load(second);
    ASSERT_EQ(p->GetCount(), 4);
    EXPECT_EQ(p->GetRecord(0)->playMode, 0);
    EXPECT_EQ(p->GetRecord(0)->leftScore, 0);
    EXPECT_EQ(p->GetRecord(0)->rightScore, 0);
    EXPECT_EQ(p->GetRecord(2)->playMode, 2);
    EXPECT_EQ(p->GetRecord(2)->leftScore, 1);
    EXPECT_EQ(p->GetLeftName(), "Later");
    EXPECT_EQ(p->GetRightName(), "Late");
}

TEST(TLogPlayerV2, AShowPastTheStoreEndsTheLoad) {
    LogWriter w;
    // Time 20000 fills the last index; 20001 ends the load before the show of time 2 is reached.
    w.UlgHeader(3).V3Show(Marked(1, 1)).V3Show(Marked(20000, 2)).V3Show(Marked(20001, 3)).V3Show(Marked(2, 4));
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), kMaxCycles);
    EXPECT_EQ(BallMark(*p, 0), 1);
    EXPECT_EQ(BallMark(*p, kMaxCycles - 1), 2);
    EXPECT_EQ(p->GetRecord(1), nullptr);
}

// A text handed out to the store stays as it was when the player changes afterwards: when it
// starts over, and when a message makes the cycle's text grow out of its block.
TEST(TLogPlayerV2, SharedTextsStayAsTheyWereShared) {
    LogWriter w;
    w.UlgHeader(3).V3Show(V3Show(1)).UlgMessage(1, "(referee kick_off_l)");
    auto p = Load(w);
    const SharedText first = p->GetSharedMessage(0);
    p->Reset();
    EXPECT_EQ(p->GetMessageText(0), "");
    EXPECT_EQ(first.view(), "(referee kick_off_l)");

    p->AddMessage(1, "(late)");
    const SharedText second = p->GetSharedMessage(0);
    // A block's worth of text cannot fit behind the six characters of (late), so the joined text
    // has to move, and the text already shared must still read the old characters.
    const std::string longer(MessageTexts::kBlockSize, 'x');
    p->AddMessage(1, longer);
    EXPECT_EQ(p->GetMessageText(0), "(late)" + longer);
    EXPECT_EQ(second.view(), "(late)");
}
