/*
 * Builds small logs in memory with LogWriter, loads them into a TLogPlayerV1 and checks records,
 * names, messages and the rebuilt frame. Three forms are covered: a raw log of fixed-size records,
 * a ULG log with a version, and a LOG file with a declared number of entries. A show of time t
 * lands at index t - 1, and time 0 shares index 0 with time 1. Records can be read at any index
 * after the load, while the current frame needs a Goto first.
 */
#include <gtest/gtest.h>

#include "LogBuilder.h"
#include "matchdata/TLogPlayerV1.h"

using namespace logbuilder;
using platform::Archive;

namespace {

std::unique_ptr<TLogPlayerV1> Load(const LogWriter& w) {
    auto player = std::make_unique<TLogPlayerV1>(nullptr);
    auto ar = w.Reader();
    player->Serialize(*ar);
    return player;
}

// A show whose ball x tells the shows apart.
ShowInfo Marked(unsigned time, int mark, const std::string& left = "Left", const std::string& right = "Right") {
    ShowInfo s = V1Show(time, left, right);
    // The arguments after the show are entry, enable, side, uniform number, angle, x and y; entry
    // 0 is the ball.
    SetV1Pos(s, 0, 1, 0, 0, 0, mark, 0);
    return s;
}

// Reads the record directly, so the cursor and the frame stay put. -1 means no record at that
// index, which is why the marks are positive.
int BallMark(const TLogPlayerV1& p, int index) {
    const CycleRecordV1* r = p.GetRecord(index);
    return r ? r->slots[0].x : -1;
}

// A "LOG" file: names, the declared count, then the entries the callback writes.
template <typename Entries>
LogWriter OwnLog(std::int32_t count, Entries entries) {
    LogWriter w;
    w.Bytes("LOG", 3);
    w.ar().WriteString("Own Left");
    w.ar().WriteString("Own Right");
    // The count is written as given and not checked against the entries, so a test can declare
    // 25000 and write 20000, or declare 2 and write one.
    w.ar().WriteInt32(count);
    entries(w.ar());
    return w;
}

// An entry is a text, a board byte and a play-mode byte, then two scores and four 16-bit numbers
// for each slot, the last two being x and y. A hole, marked by kNoRecord, stops after the play
// mode but still has its text and board.
void OwnEntry(Archive& ar, const std::string& text, int board, int playMode, int ballX = 0) {
    ar.WriteString(text);
    ar.WriteUInt8(static_cast<std::uint8_t>(board));
    ar.WriteUInt8(static_cast<std::uint8_t>(playMode));
    if (playMode == TLogPlayerV1::kNoRecord) return;
    ar.WriteInt16(1);
    ar.WriteInt16(2);
    for (int slot = 0; slot < kPositions; ++slot) {
        ar.WriteInt16(slot == 0 ? 1 : 0);
        ar.WriteInt16(static_cast<std::int16_t>(slot));
        ar.WriteInt16(static_cast<std::int16_t>(slot == 0 ? ballX : slot * 16));
        ar.WriteInt16(static_cast<std::int16_t>(-slot));
    }
}

}  // namespace

TEST(TLogPlayerV1, SlotRules) {
    struct Case {
        const char* what;
        // The slot is 0 for the ball, n for left number n and n + 11 for right number n, so right
        // 3 goes to 14. Players off the field and numbers such as -1 or right 12 fall into slot
        // 22, which right number 11 shares. Left number 0 is let through and lands on the ball.
        int entry, enable, side, unum, slot;
    } cases[] = {
        {"ball with enable 0", 0, 0, 1, 5, 0},
        {"ball entry whatever its side", 0, 3, 1, 7, 0},
        {"left player", 22, 1, 1, 3, 3},
        {"right player", 22, 1, -1, 3, 14},
        {"side 0 off place 0 counts as right", 22, 1, 0, 4, 15},
        {"off the field", 22, 0, 1, 3, 22},
        {"left uniform 0 overwrites the ball", 22, 1, 1, 0, 0},
        {"right uniform 12", 22, 1, -1, 12, 22},
        {"negative uniform", 22, 1, 1, -1, 22},
        {"right uniform 11", 22, 1, -1, 11, 22},
    };
    for (const auto& c : cases) {
        // A new player for every case: they all store cycle 1, and the first record of a cycle
        // would otherwise stay.
        TLogPlayerV1 player(nullptr);
        ShowInfo s = V1Show(1);
        SetV1Pos(s, c.entry, c.enable, c.side, c.unum, -45, 777, -99);
        ASSERT_EQ(player.StoreShow(s), 1) << c.what;
        const CycleRecordV1::Slot& slot = player.GetRecord(0)->slots[c.slot];
        EXPECT_EQ(slot.x, 777) << c.what;
        EXPECT_EQ(slot.y, -99) << c.what;
        EXPECT_EQ(slot.angle, -45) << c.what;
        EXPECT_EQ(slot.enable, c.enable) << c.what;
    }
}

TEST(TLogPlayerV1, RebuildsTheShowInHostOrder) {
    TLogPlayerV1 player(nullptr);
    // Names hold 16 characters, so this 18-letter one loses Q and R. The score 65535 is 0xFFFF and
    // reads back as -1 from a signed 16-bit number.
    ShowInfo s = V1Show(5, "ABCDEFGHIJKLMNOPQR", "Right", 6, 3, 65535);
    SetV1Pos(s, 0, 1, 0, 0, 0, 160, -80);
    SetV1Pos(s, 1, 9, -1, 2, 270, -16, 32);
    ASSERT_EQ(player.StoreShow(s), 1);
    player.Goto(4);
    const ShowInfo& f = player.GetCurrentFrame();
    EXPECT_EQ(f.playMode, 6);
    EXPECT_EQ(f.teams[0].score, 3);
    EXPECT_EQ(f.teams[1].score, -1);
    EXPECT_EQ(TeamNameOf(f.teams[0]), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(TeamNameOf(f.teams[1]), "Right");
    EXPECT_EQ(f.time, 5);
    EXPECT_EQ(f.positions[0].x, 160);
    EXPECT_EQ(f.positions[0].y, -80);
    // The right team's number 2 sits in slot 13 and comes back there with side -1.
    EXPECT_EQ(f.positions[13].enable, 9);
    EXPECT_EQ(f.positions[13].side, -1);
    EXPECT_EQ(f.positions[13].unum, 2);
    EXPECT_EQ(f.positions[13].angle, 270);
    EXPECT_EQ(f.positions[5].side, 1);
    EXPECT_EQ(f.positions[5].unum, 5);
    EXPECT_EQ(f.positions[16].unum, 5);
}

TEST(TLogPlayerV1, TimeZeroStartsTheMatchOverAndTheFirstRecordWins) {
    LogWriter w;
    // The second time-zero show discards the first and its names. It takes index 0, so the show of
    // time 1, which falls on the same index, is not stored: mark 11 stays and 12 is lost. Likewise
    // 13 wins over 14, and time 3, which has no show, leaves a hole at index 2.
    w.RawShow(Marked(0, 10, "A", "B")).RawShow(Marked(0, 11, "C", "D")).RawShow(Marked(1, 12)).RawShow(Marked(2, 13));
    w.RawShow(Marked(2, 14)).RawShow(Marked(4, 15));
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), 4);
    EXPECT_EQ(BallMark(*p, 0), 11);
    EXPECT_EQ(BallMark(*p, 1), 13);
    EXPECT_EQ(BallMark(*p, 2), -1);
    EXPECT_EQ(BallMark(*p, 3), 15);
    EXPECT_EQ(p->GetLeftName(), "C");
    EXPECT_EQ(p->GetRightName(), "D");

    LogWriter mid;
    mid.RawShow(Marked(1, 1, "A", "B")).RawShow(Marked(2, 2)).RawShow(Marked(3, 3)).RawShow(Marked(0, 4, "E", "F"));
    auto q = Load(mid);
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(BallMark(*q, 0), 4);
    EXPECT_EQ(q->GetRecord(1), nullptr);
    EXPECT_EQ(q->GetLeftName(), "E");
    EXPECT_EQ(q->GetRightName(), "F");
}

// The reader goes no further than the store's last cycle: a show past it ends the load, and
// the cycles before it stay.
TEST(TLogPlayerV1, AShowPastTheStoreEndsTheLoad) {
    for (const bool ulg : {false, true}) {
        LogWriter w;
        if (ulg) w.UlgHeader(2);
        int mark = 0;
        // 20000 is the last cycle that fits, at index 19999. The show of 20001 stops the reading,
        // so the show of time 2 behind it is not reached and index 1 stays empty.
        for (const unsigned time : {1u, 20000u, 20001u, 2u}) {
            const ShowInfo s = Marked(time, ++mark);
            ulg ? w.UlgV1Show(s) : w.RawShow(s);
        }
        auto p = Load(w);
        EXPECT_EQ(p->GetCount(), kMaxCycles) << ulg;
        EXPECT_EQ(BallMark(*p, 0), 1) << ulg;
        EXPECT_EQ(BallMark(*p, kMaxCycles - 1), 2) << ulg;
        EXPECT_EQ(p->GetRecord(1), nullptr) << ulg;
    }
}

// Teams that connect after the first show give their names to a later one; a name once set
// stays, whatever later shows carry.
TEST(TLogPlayerV1, NamesComeFromTheFirstShowsThatCarryThem) {
    LogWriter w;
    w.RawShow(Marked(1, 1, "", "")).RawShow(Marked(2, 2, "", "Late")).RawShow(Marked(3, 3, "Later", "Renamed"));
    w.RawShow(Marked(4, 4, "", ""));
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), 4);
    EXPECT_EQ(p->GetLeftName(), "Later");
    EXPECT_EQ(p->GetRightName(), "Late");
    // Cycle 1 was logged without names, yet its frame has them: names are kept for the log as a
    // whole and not per cycle.
    p->Goto(0);
    EXPECT_EQ(TeamNameOf(p->GetCurrentFrame().teams[1]), "Late");
}

TEST(TLogPlayerV1, MessagesGoToTheHighestCycle) {
    for (const bool ulg : {false, true}) {
        LogWriter w;
        if (ulg) w.UlgHeader(2);
        auto show = [&](unsigned time) { ulg ? w.UlgV1Show(V1Show(time)) : w.RawShow(V1Show(time)); };
        auto message = [&](int board, const std::string& text) { ulg ? w.UlgMessage(board, text) : w.RawMessage(board, text); };
        // The text of a message ahead of the first show is dropped, but its board is kept as a low
        // byte: 0x101 becomes 1.
        message(0x101, "before");
        show(1);
        show(3);
        message(1, "(referee kick_off_l)eree half_time)");  // a version-1 server leaves bytes behind a call
        message(3, "(second)");
        message(1, "(referee unfinished");
        // A late show of an earlier cycle does not move the target: messages still go to index 2,
        // the highest, and index 1 keeps no text.
        show(2);
        message(7, "!");
        message(2, "Recv L_1: (dash 100)");  // the command board: not kept, board unchanged
        message(1, "(referee play_on)U");
        auto p = Load(w);
        EXPECT_EQ(p->GetMessageText(0), "") << ulg;
        EXPECT_EQ(p->GetMessageBoard(0), 1) << ulg;
        EXPECT_EQ(p->GetMessageText(2), "(referee kick_off_l)eree half_time)(second)(referee unfinished!(referee play_on)U") << ulg;
        EXPECT_EQ(p->GetMessageBoard(2), 1) << ulg;
        // The calls are cut out of the joined text: stray bytes behind a closing bracket, the
        // other message and the unfinished call are left out.
        EXPECT_EQ(p->GetSharedRefereeCalls(2), "(referee kick_off_l)(referee play_on)") << ulg;
        EXPECT_EQ(p->GetMessageText(1), "") << ulg;
    }
}

TEST(TLogPlayerV1, RawLogIgnoresAPartialLastRecordAndOtherModes) {
    LogWriter w;
    w.RawShow(V1Show(1));
    // A whole record of another mode is passed over, so the show behind it is still read.
    DisplayRecord drawing{};
    drawing.mode = Be16(kModeDraw);
    w.Bytes(&drawing, sizeof(drawing));
    w.RawShow(V1Show(2));
    const ShowInfo third = V1Show(3);
    // Only the mode and the show are written, which is less than a full record, so the third cycle
    // is not counted.
    w.Mode(kModeShow).Bytes(&third, sizeof(third));
    EXPECT_EQ(Load(w)->GetCount(), 2);
}

TEST(TLogPlayerV1, UlgLongTextIsCutAndTheLoadGoesOn) {
    // 2048 characters are kept. The other 952 still have to be skipped, or the show that follows
    // would be read from the middle of the text.
    const std::string longText = std::string(2048, 'a') + std::string(952, 'b');
    LogWriter w;
    w.UlgHeader(2).UlgV1Show(V1Show(1)).UlgMessage(1, longText).UlgV1Show(V1Show(2));
    w.UlgMessage(1, std::string("ab\0cd", 5));
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->GetMessageText(0), std::string(2048, 'a'));
    EXPECT_EQ(p->GetMessageText(1), "ab");
}

TEST(TLogPlayerV1, UlgEndsAtAnUnknownModeOrAShortRecord) {
    LogWriter unknown;
    unknown.UlgHeader(2).UlgV1Show(V1Show(1)).Mode(5).UlgV1Show(V1Show(2));
    EXPECT_EQ(Load(unknown)->GetCount(), 1);

    LogWriter shortMessage;
    // Ten bytes are declared and three follow: the load ends without an exception and the partial
    // text is not kept.
    shortMessage.UlgHeader(2).UlgV1Show(V1Show(1)).UlgMessage(1, "abc", 10);
    auto p = Load(shortMessage);
    EXPECT_EQ(p->GetCount(), 1);
    EXPECT_EQ(p->GetMessageText(0), "");
}

TEST(TLogPlayerV1, HeaderShorterThanThreeBytesThrows) {
    LogWriter w;
    w.Bytes("UL", 2);
    TLogPlayerV1 player(nullptr);
    auto ar = w.Reader();
    EXPECT_THROW(player.Serialize(*ar), platform::ArchiveEndOfFile);

    LogWriter noVersion;
    noVersion.Bytes("ULG", 3);
    auto ar2 = noVersion.Reader();
    EXPECT_THROW(player.Serialize(*ar2), platform::ArchiveEndOfFile);
}

TEST(TLogPlayerV1, OwnLogWithHoles) {
    auto w = OwnLog(3, [](Archive& ar) {
        OwnEntry(ar, "first", 1, 2, 48);
        OwnEntry(ar, "hole", 5, TLogPlayerV1::kNoRecord);
        OwnEntry(ar, "", 0, 4, 64);
    });
    auto p = Load(w);
    EXPECT_EQ(p->GetCount(), 3);
    EXPECT_EQ(p->GetLeftName(), "Own Left");
    EXPECT_EQ(p->GetRightName(), "Own Right");
    EXPECT_EQ(p->GetMessageText(1), "hole");
    EXPECT_EQ(p->GetMessageBoard(1), 5);
    EXPECT_EQ(p->GetRecord(1), nullptr);
    ASSERT_NE(p->GetRecord(0), nullptr);
    EXPECT_EQ(p->GetRecord(0)->leftScore, 1);
    EXPECT_EQ(p->GetRecord(0)->slots[3].x, 48);
    EXPECT_EQ(p->GetRecord(0)->slots[3].y, -3);

    p->Goto(0);
    p->Goto(1);
    EXPECT_EQ(p->GetCursor(), 1);
    EXPECT_EQ(p->GetCurrentFrame().positions[0].x, 48);  // the hole keeps the previous frame
    EXPECT_EQ(p->GetCurrentFrame().time, 1);
    p->Goto(2);
    EXPECT_EQ(p->GetCurrentFrame().positions[0].x, 64);
    EXPECT_EQ(p->GetCurrentFrame().playMode, 4);
}

TEST(TLogPlayerV1, OwnLogCountsOutsideTheStore) {
    EXPECT_EQ(Load(OwnLog(0, [](Archive&) {}))->GetCount(), 0);
    EXPECT_EQ(Load(OwnLog(-5, [](Archive& ar) { OwnEntry(ar, "x", 0, 2); }))->GetCount(), 0);

    // More than the store holds: the first 20000 entries are read, the rest never.
    auto big = OwnLog(25000, [](Archive& ar) {
        // Holes keep the 19999 leading entries short. Reading past the end throws, so a load that
        // tried a 20001st entry would not get through Load.
        for (int i = 0; i < kMaxCycles - 1; ++i) OwnEntry(ar, "", 0, TLogPlayerV1::kNoRecord);
        OwnEntry(ar, "last", 3, 2, 99);
    });
    auto p = Load(big);
    EXPECT_EQ(p->GetCount(), kMaxCycles);
    EXPECT_EQ(p->GetMessageText(kMaxCycles - 1), "last");
    EXPECT_EQ(p->GetRecord(kMaxCycles - 1)->slots[0].x, 99);
}

TEST(TLogPlayerV1, OwnLogEndingEarlyThrows) {
    auto w = OwnLog(2, [](Archive& ar) { OwnEntry(ar, "only one", 0, 2); });
    TLogPlayerV1 player(nullptr);
    auto ar = w.Reader();
    EXPECT_THROW(player.Serialize(*ar), platform::ArchiveEndOfFile);
}

TEST(TLogPlayerV1, GotoOutsideTheLog) {
    TLogPlayerV1 empty(nullptr);
    // An index past the end goes to the last cycle, count - 1, which is -1 in an empty log; a
    // negative index goes to 0.
    empty.Goto(3);
    EXPECT_EQ(empty.GetCursor(), -1);
    empty.Goto(-2);
    EXPECT_EQ(empty.GetCursor(), 0);

    LogWriter w;
    w.RawShow(Marked(1, 5)).RawShow(Marked(2, 6));
    auto p = Load(w);
    p->Goto(1);
    p->Goto(0);
    p->Goto(50);
    EXPECT_EQ(p->GetCursor(), 1);
    EXPECT_EQ(p->GetCurrentFrame().positions[0].x, 5);  // not rebuilt
}
