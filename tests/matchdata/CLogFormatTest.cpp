/*
 * Loads synthetic logs into a store and checks which reader is chosen and what that reader writes
 * into the cycles. LogWriter builds the bytes, Serialize picks the reader from the archive's name
 * and first bytes, and GotoCycle or a step then fills the cycle wanted. A show with time t lands
 * in cycle t - 1. Expected values come in pairs with the log's raw units: sixteenths in version 1
 * shows, 1/65536 in the version 2 reader's frames.
 */
#include <gtest/gtest.h>

#include "LogBuilder.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "matchdata/TLogPlayerV1.h"
#include "matchdata/TLogPlayerV2.h"

using namespace logbuilder;

namespace {

// The archive is gone when this returns, so a later GotoCycle works from what the reader kept. The
// name matters too, because Serialize looks at it before reading.
void Load(CLog3DManager& store, const LogWriter& w, const std::string& name = "match.rcg") {
    auto ar = w.Reader(name);
    store.Serialize(*ar);
}

// No header is written, so the log is recognised as raw by the lack of a signature.
LogWriter TwoV1Shows() {
    LogWriter w;
    w.RawShow(V1Show(1)).RawShow(V1Show(2));
    return w;
}

}  // namespace

TEST(CLogFormat, HeaderPicksTheReader) {
    auto ulg = [](int version) {
        LogWriter w;
        w.UlgHeader(version);
        // A version 2 file carries version 1 shows behind its header; version 3 has its own show
        // layout.
        if (version == 2) {
            w.UlgV1Show(V1Show(1));
        } else {
            w.V3Show(V3Show(1));
        }
        return w;
    };
    // LogWriter has no helper for this layout, so the fields are written one by one in the order
    // the reader takes them.
    LogWriter own;
    own.Bytes("LOG", 3);
    own.ar().WriteString("a");
    own.ar().WriteString("b");
    own.ar().WriteInt32(1);
    own.ar().WriteString("");
    own.ar().WriteUInt8(0);
    own.ar().WriteUInt8(TLogPlayerV1::kNoRecord);
    struct Case {
        const char* what;
        // LogWriter holds its archive in a unique_ptr and can't be copied, so the hand-written log
        // is moved in and must not be used afterwards.
        LogWriter log;
        int source;
        bool version2;
        int count;
    } cases[] = {
        {"ULG 2", ulg(2), 2, false, 1},
        {"ULG 3", ulg(3), 3, true, 1},
        {"LOG", std::move(own), 2, false, 1},
        {"raw", TwoV1Shows(), 2, false, 2},
    };
    for (const auto& c : cases) {
        CLog3DManager store(nullptr);
        Load(store, c.log);
        EXPECT_EQ(store.m_nSource, c.source) << c.what;
        // A version 2 reader serves ULG 3 alone; the other three kinds get the version 1 reader,
        // which also reports the smaller frame.
        EXPECT_EQ(dynamic_cast<CLogFormatV2*>(store.GetReader()) != nullptr, c.version2) << c.what;
        EXPECT_EQ(store.GetReader()->FrameSize(), c.version2 ? 1468 : 316) << c.what;
        EXPECT_EQ(store.m_nCount, c.count) << c.what;
        EXPECT_EQ(store.GetReader()->GetCount(), c.count) << c.what;
        EXPECT_EQ(store.m_bLoaded, 1) << c.what;
        EXPECT_EQ(store.m_nCursor, 0) << c.what;
    }
}

// "ULG" files of a version no reader takes, the server's text logs among them, are named and
// not read: the store gets no reader and no cycle.
TEST(CLogFormat, UnknownUlgVersionsAreRefusedWithTheirVersion) {
    const std::string advice = "\nHave the soccer server write a binary log with server::game_log_version=3.";
    const struct {
        const char* what;
        // The binary versions can hold zero bytes, so these strings are built with an explicit
        // length; a plain literal would end at the first zero. A text version is a run of digits,
        // so ULG12 gives 12 and not 1, while a binary version is the value of the byte after ULG.
        std::string bytes;
        // Empty means not refused, which does not promise that the log loads: the file with just
        // UL is not refused here, yet it throws in the truncation test below.
        std::string refusal;
    } cases[] = {
        {"text 6", "ULG6\n(server_param ", "match.rcg is a text log (version 6), which Tavrinox cannot read." + advice},
        {"text 4", "ULG4\n", "match.rcg is a text log (version 4), which Tavrinox cannot read." + advice},
        {"text 12", "ULG12\n", "match.rcg is a text log (version 12), which Tavrinox cannot read." + advice},
        {"binary 9", std::string("ULG\x09\0\x01", 6), "match.rcg is a log of version 9, which Tavrinox cannot read." + advice},
        {"binary 0", std::string("ULG\0", 4), "match.rcg is a log of version 0, which Tavrinox cannot read." + advice},
        {"binary 3", std::string("ULG\x03", 4), ""},
        {"binary 2", std::string("ULG\x02", 4), ""},
        {"raw", std::string(2052, '\0'), ""},
        {"short", "UL", ""},
        {"no version", "ULG", ""},
    };
    for (const auto& c : cases) {
        LogWriter w;
        w.Bytes(c.bytes.data(), c.bytes.size());
        // The message names the file without its folder.
        auto ar = w.Reader("folder/match.rcg");
        EXPECT_EQ(CLog3DManager::RefusalOf(*ar), c.refusal) << c.what;
        // RefusalOf has to restore the position, since Serialize reads the same archive next and
        // needs the signature again.
        EXPECT_EQ(ar->Remaining(), c.bytes.size()) << c.what << ": the archive is back at its start";
        if (c.refusal.empty()) continue;
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        EXPECT_EQ(store.GetReader(), nullptr) << c.what;
        EXPECT_EQ(store.m_nSource, 0) << c.what;
        EXPECT_EQ(store.m_nCount, 0) << c.what;
    }
}

// A file that ends early fails the load and leaves the store as it was, without a reader.
TEST(CLogFormat, TruncatedFilesFailTheLoad) {
    LogWriter twoBytes;
    twoBytes.Bytes("UL", 2);
    LogWriter shortOwn;
    shortOwn.Bytes("LOG", 3);
    shortOwn.ar().WriteString("a");
    // The first log ends inside the signature and the second after the first of its strings, so
    // both the choice of reader and the reading of a header are cut short.
    for (const LogWriter* w : {&twoBytes, &shortOwn}) {
        CLog3DManager store(nullptr);
        auto ar = w->Reader();
        EXPECT_THROW(store.Serialize(*ar), platform::ArchiveEndOfFile);
        EXPECT_EQ(store.m_nSource, 0);
        EXPECT_EQ(store.m_nCount, 0);
        EXPECT_EQ(store.m_bLoaded, 0);
        EXPECT_EQ(store.GetReader(), nullptr);
    }
}

TEST(CLogFormat, OwnLogNamesAreNeverRead) {
    // The bytes are a good raw log, so the name alone decides. The match ignores case and need not
    // be at the end of the name, as a.3DLog.rcg shows.
    for (const char* name : {"match.3DLOG", "match.3dlog", "a.3DLog.rcg", "folder/x.3dLOG"}) {
        CLog3DManager store(nullptr);
        Load(store, TwoV1Shows(), name);
        EXPECT_EQ(store.GetReader(), nullptr) << name;
        EXPECT_EQ(store.m_nSource, 0) << name;
        EXPECT_EQ(store.m_nCount, 0) << name;
        EXPECT_EQ(store.m_bLoaded, 1) << name;
        // The store still counts as loaded, but the cursor is -1 instead of the 0 that a log with
        // cycles gives.
        EXPECT_EQ(store.m_nCursor, -1) << name;
    }
    // One letter less is no match, and the same bytes load as two cycles.
    CLog3DManager store(nullptr);
    Load(store, TwoV1Shows(), "match.3dlg");
    EXPECT_EQ(store.m_nCount, 2);
}

TEST(CLogFormat, StoringArchiveDoesNothing) {
    CLog3DManager store(nullptr);
    auto ar = platform::Archive::ToMemory("match.rcg");
    store.Serialize(*ar);
    EXPECT_EQ(store.m_bLoaded, 0);
    EXPECT_TRUE(ar->Bytes().empty());
}

TEST(CLogFormat, WorldCoordinatesAndDirections) {
    CPoint3D world;
    CPoint2D field;
    // Raw 160 and -80 are 10 and -5 on the field. The version 1 and version 2 tests below put the
    // ball at this same point and expect the same world x and z.
    FieldToWorld(160 / 16.0, -80 / 16.0, world, field);
    EXPECT_EQ(field.x, 10.0f);
    EXPECT_EQ(field.y, -5.0f);
    EXPECT_EQ(world.x, 980.44116f);
    EXPECT_EQ(world.y, 128.5f);
    EXPECT_EQ(world.z, 721.7619f);

    const struct {
        // The direction is 90 minus the angle, brought back by whole turns. For -135 that is 225,
        // then -135; for 32767 it is -32677, and adding 91 turns gives 83. Both -180 and 180 can
        // come out, so neither end is folded into the other.
        double angle, direction;
    } v1[] = {{0, 90}, {90, 0}, {-135, -135}, {270, -180}, {-90, 180}, {-270, 0}, {450, -0}, {32767, 83}, {-32768, 98}};
    for (const auto& c : v1) EXPECT_DOUBLE_EQ(WorldDirection(c.angle), c.direction) << c.angle;

    const struct {
        std::int32_t body32;
        double direction;
    } v2[] = {{262144, -139.18311}, {-65536, 147.29578}, {0, 90}, {-262144, -40.81689},
            {INT32_MAX, 21.95003}, {INT32_MIN, 158.05084}};  // thousands of turns
    // Body angles are radians times 65536. 262144 is 4 radians or 229.18311 degrees, which
    // BodyAngleDegrees turns into -130.81689; then 90 + 130.81689 = 220.81689, less one turn, is
    // -139.18311.
    for (const auto& c : v2) EXPECT_NEAR(WorldDirection(BodyAngleDegrees(c.body32 / 65536.0)), c.direction, 1e-4) << c.body32;
    EXPECT_NEAR(BodyAngleDegrees(4.0), -130.81689, 1e-4);
}

TEST(CLogFormat, VersionOneCycleFromTheShow) {
    LogWriter w;
    // A score of 65535 must come back positive, so the 16-bit field is read as unsigned.
    ShowInfo s = V1Show(1, "Left", "Right", 6, 2, 65535);
    SetV1Pos(s, 0, 1, 0, 0, 0, 160, -80);
    // The player sits in entry 1 but names side -1 and number 4, and those decide the place: 11 +
    // 4 - 1 = index 14. The position -16, 48 becomes -1, 3.
    SetV1Pos(s, 1, 0x0801, -1, 4, -135, -16, 48);
    w.RawMessage(3, "first").RawShow(s).RawMessage(4, "kept in cycle 0");
    CLog3DManager store(nullptr);
    Load(store, w);
    ASSERT_EQ(store.m_nCount, 1);
    // GotoCycle is not called, because loading already fills cycle 0.
    const CBallState* ball = store.GetBallState(0);
    EXPECT_EQ(ball->m_WorldPos.x, 980.44116f);
    EXPECT_EQ(ball->m_WorldPos.z, 721.7619f);
    const CPlayerState* right4 = store.GetPlayerState(14, 0);  // slot 15 holds the right team's number 4
    EXPECT_EQ(right4->m_FieldPos.x, -1.0f);
    EXPECT_EQ(right4->m_FieldPos.y, 3.0f);
    EXPECT_EQ(right4->m_fDirection, -135.0f);
    EXPECT_EQ(right4->m_nState, 0x0801);
    // Nothing may land at index 0 just because the record was in entry 1.
    EXPECT_EQ(store.GetPlayerState(0, 0)->m_nState, 0);
    EXPECT_EQ(store.GetCycleInfo(0)->m_nPlayMode, 6);
    // A message belongs to the show before it, so the text written ahead of the first show does
    // not appear here.
    EXPECT_EQ(store.GetCycleInfo(0)->m_strMessage, "kept in cycle 0");
    EXPECT_EQ(store.GetCycleInfo(0)->m_nBoard, 4);
    EXPECT_EQ(store.GetTeamInfo(0, 0)->m_nScore, 2);
    EXPECT_EQ(store.GetTeamInfo(1, 0)->m_nScore, 65535);
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "Left");
}

// Each filled cycle shows its own messages, shared with the player rather than copied.
TEST(CLogFormat, EachCycleCarriesItsOwnMessage) {
    LogWriter raw;
    raw.RawShow(V1Show(1)).RawMessage(1, "(referee kick_off_l)").RawShow(V1Show(2));
    raw.RawMessage(4, "(late)").RawMessage(6, "(later)").RawShow(V1Show(3));
    LogWriter ulg;
    ulg.UlgHeader(3).V3Show(V3Show(1)).UlgMessage(1, "(referee kick_off_l)").V3Show(V3Show(2));
    ulg.UlgMessage(4, "(late)").UlgMessage(6, "(later)").V3Show(V3Show(3));
    struct Expected {
        int cycle;
        int board;
        const char* text;
        const char* calls;
    };
    // Cycles are visited from last to first, so a text carried over from the cycle shown before
    // would be noticed. Two messages after one show are joined in order, and the board is that of
    // the later one, 6. Only the referee's message reaches m_strRefereeCalls.
    const Expected cycles[] = {{2, 0, "", ""}, {1, 6, "(late)(later)", ""}, {0, 1, "(referee kick_off_l)", "(referee kick_off_l)"}};
    for (const LogWriter* w : {&raw, &ulg}) {
        CLog3DManager store(nullptr);
        Load(store, *w);
        ASSERT_EQ(store.m_nCount, 3);
        for (const Expected& e : cycles) {
            store.GotoCycle(e.cycle);
            const CCycleInfo* info = store.GetCycleInfo(e.cycle);
            EXPECT_EQ(info->m_strMessage.view(), e.text) << "cycle " << e.cycle;
            EXPECT_EQ(info->m_nBoard, e.board) << "cycle " << e.cycle;
            EXPECT_EQ(info->m_strRefereeCalls, e.calls) << "cycle " << e.cycle;
            EXPECT_EQ(store.GetCurrentMessage(), e.text) << "cycle " << e.cycle;
        }
        // One of the two casts gives null, depending on which log is loaded.
        const auto* v1 = dynamic_cast<CLogFormatV1*>(store.GetReader());
        const auto* v2 = dynamic_cast<CLogFormatV2*>(store.GetReader());
        const std::string_view kept = v1 ? v1->GetPlayer()->GetMessageText(1) : v2->GetPlayer()->GetMessageText(1);
        EXPECT_EQ(store.GetCycleInfo(1)->m_strMessage.view().data(), kept.data()) << "one text, not a copy";
    }
}

// A message stays readable in a cycle that the release walk leaves, after its log is gone.
TEST(CLogFormat, AMessageOutlivesItsLog) {
    LogWriter w;
    // Time 5000 puts the message in cycle 4999, far past a gap in the created cycles. Reset of a
    // loaded store frees by the walk that stops ten past the last cycle found, so this record
    // stays.
    w.UlgHeader(3).V3Show(V3Show(1)).V3Show(V3Show(5000)).UlgMessage(1, "(referee time_up)");
    CLog3DManager store(nullptr);
    Load(store, w);
    store.GotoCycle(4999);
    store.Reset();
    EXPECT_EQ(store.GetReader(), nullptr);
    ASSERT_NE(store.GetCycleInfo(4999), nullptr);
    // The reader is gone by now, so the record itself must keep the shared text alive.
    EXPECT_EQ(store.GetCycleInfo(4999)->GetMessage(), "(referee time_up)");
    EXPECT_EQ(store.GetCycleInfo(4999)->m_strRefereeCalls, "(referee time_up)");
}

// A cycle the log has no record for repeats the nearest cycle before it: positions, play
// mode and scores, however playback reached it.
TEST(CLogFormat, AHoleKeepsThePreviousCycle) {
    LogWriter w;
    // Time 6 is left out, which makes cycle 5 the hole. It should repeat time 5: ball x 80 / 16 =
    // 5, play mode 3 + 5 = 8 and left score 5.
    for (int t : {1, 2, 3, 4, 5, 7}) {
        ShowInfo s = V1Show(static_cast<unsigned>(t), "L", "R", 3 + t, t, 0);
        SetV1Pos(s, 0, 1, 0, 0, 0, t * 16, 0);
        SetV1Pos(s, 3, 1, 1, 3, t, 0, t * 16);
        w.RawShow(s);
    }
    CLog3DManager store(nullptr);
    Load(store, w);
    ASSERT_EQ(store.m_nCount, 7);
    // The hole's record already exists with a wrong score, so filling must overwrite it and not
    // take an existing cycle as done.
    store.EnsureCycle(5, 0);
    store.GetTeamInfo(0, 5)->m_nScore = 42;
    // Reaches the hole from the cycle before it, from the one after it and by a jump from the
    // start.
    for (const int before : {4, 6, 0}) {
        store.GotoCycle(before);
        store.GotoCycle(5);
        EXPECT_EQ(store.GetBallState(5)->m_FieldPos.x, 5.0f) << "after cycle " << before;
        EXPECT_EQ(store.GetPlayerState(2, 5)->m_FieldPos.y, 5.0f) << "after cycle " << before;
        EXPECT_EQ(store.GetCycleInfo(5)->m_nPlayMode, 8) << "after cycle " << before;
        EXPECT_EQ(store.GetTeamInfo(0, 5)->m_nScore, 5) << "after cycle " << before;
    }
    // Seven cycles run from 0 to 6, so 7 is outside the log and is answered with 0.
    EXPECT_EQ(store.GetReader()->FillCycle(7, nullptr), 0);
}

// Every step through a hole as long as the store shows the record before it, forwards and
// back, and the record after it at its end.
TEST(CLogFormat, PlayingThroughALongHoleShowsTheRecordBeforeIt) {
    UlgShowPayload first = V3Show(1), last = V3Show(kMaxCycles);
    SetV3Ball(first, 10, -5);
    SetV3Ball(last, -20, 7);
    LogWriter w;
    w.UlgHeader(3).V3Show(first).V3Show(last);
    CLog3DManager store(nullptr);
    Load(store, w);
    ASSERT_EQ(store.m_nCount, kMaxCycles);
    int wrong = 0;
    // Mismatches are counted, so a failure shows as one line instead of one for each step. The
    // record after the hole belongs to the last cycle alone.
    auto check = [&] {
        const float expected = store.m_nCursor == kMaxCycles - 1 ? -20.0f : 10.0f;
        if (store.GetBallState(store.m_nCursor)->m_FieldPos.x != expected) ++wrong;
    };
    // The check runs after the step, so this loop covers cycle 1 to the last. Cycle 0 is checked
    // at the end of the way back.
    for (int i = 1; i < kMaxCycles; ++i, check()) store.StepForward();
    EXPECT_EQ(store.m_nCursor, kMaxCycles - 1);
    for (int i = 1; i < kMaxCycles; ++i, check()) store.StepBack();
    EXPECT_EQ(store.m_nCursor, 0);
    EXPECT_EQ(wrong, 0);
}

TEST(CLogFormat, VersionTwoCycleFromALogAndFromALiveFrame) {
    LogWriter w;
    UlgShowPayload s = V3Show(3);
    SetV3Ball(s, 10, -5);
    SetV3Player(s, 11, 1, -52.5, 34, 4);
    // Play mode and teams are records of their own in version 3 and apply to the show that follows
    // them.
    w.UlgHeader(3).V3PlayMode(6).V3Teams("Left", "Right", 1, 2).V3Show(s);
    CLog3DManager store(nullptr);
    Load(store, w);
    store.GotoCycle(2);
    EXPECT_EQ(store.GetBallState(2)->m_WorldPos.x, 980.44116f);
    EXPECT_EQ(store.GetBallState(2)->m_WorldPos.z, 721.7619f);
    const CPlayerState* right1 = store.GetPlayerState(11, 2);
    EXPECT_EQ(right1->m_FieldPos.x, -52.5f);
    EXPECT_NEAR(right1->m_fDirection, -139.18311, 1e-4);
    EXPECT_EQ(right1->m_nState, 1);
    EXPECT_EQ(store.GetCycleInfo(2)->m_nPlayMode, 6);
    EXPECT_EQ(store.GetTeamInfo(1, 2)->m_nScore, 2);
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "Right");

    // A live frame (host order) moves the positions and leaves the rest to the live road.
    ShowInfo2 live{};
    // Play mode, name and score differ from what the log gave, so a fill that copied them would
    // fail the checks below.
    live.playMode = 9;
    SetTeamNameField(live.teams[0], "Live");
    live.teams[0].score = 5;
    // -65536 / 65536 puts the ball at -1. The same number as a body angle is -1 radian, or
    // -57.29578 degrees, and 90 + 57.29578 gives 147.29578.
    live.ball.x = -65536;
    live.players[11].mode = -1;
    live.players[11].bodyAngle = -65536;
    // A second reader over the same store, with no log loaded into it. It writes into the existing
    // record, so right1 shows the new values.
    CLogFormatV2 road(nullptr, &store);
    EXPECT_EQ(road.FillCycle(2, &live), 2);
    EXPECT_EQ(store.GetBallState(2)->m_FieldPos.x, -1.0f);
    EXPECT_NEAR(right1->m_fDirection, 147.29578, 1e-4);
    EXPECT_EQ(right1->m_nState, -1);
    EXPECT_EQ(store.GetCycleInfo(2)->m_nPlayMode, 6);
    EXPECT_EQ(store.GetTeamInfo(0, 2)->m_nScore, 1);
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "Left");

    EXPECT_EQ(road.FillCycle(12000, &live), 12000);  // live cycles need no log
    // The store's range still applies to live frames, and without a frame this reader has no log
    // to take cycle 4 from. FillCycle returns 0 for both, and the cycle number when it succeeds.
    EXPECT_EQ(road.FillCycle(20000, &live), 0);
    EXPECT_EQ(road.FillCycle(4, nullptr), 0);
}
