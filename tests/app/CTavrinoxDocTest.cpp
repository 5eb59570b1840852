#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DocTestSupport.h"
#include "app/CAgentSocket.h"
#include "app/CTavrinoxView.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "sound/CSound3D.h"
#include "support/MessageBoxRecorder.h"

namespace {

using StoreTest = DocTest;

TEST_F(StoreTest, ShowTimesMapToCyclesAndHalves) {
    const std::string show = CapturedShows()[4];
    struct Case {
        unsigned time;
        int index, firstHalf;
    } cases[] = {
        {1, 0, 1},         {20000, 19999, 1}, {0, 0, 1},    {20001, 0, 1},
        {3000, 2999, 1},   {3001, 3000, 0},   {6001, 6000, 0}, {6002, 6001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        CTavrinoxDoc doc;
        NetShow record = ShowAtTime(show, c.time);
        ASSERT_EQ(doc.AddLogInfoFromServer(record.get()), 1);
        const CLog3DManager& store = *doc.GetLogManager();
        EXPECT_EQ(store.m_nCount, c.index + 1);
        EXPECT_EQ(store.m_bLoaded, 1);
        EXPECT_EQ(store.m_bFirstHalf, c.firstHalf);
        EXPECT_EQ(doc.m_nLastIndex, c.index);
        ASSERT_NE(store.GetPlayerState(1, c.index), nullptr);
        EXPECT_NEAR(store.GetPlayerState(1, c.index)->m_FieldPos.x, -22.5708, 1e-4);
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    }
    CTavrinoxDoc doc;
    EXPECT_EQ(doc.AddLogInfoFromServer(nullptr), 0);
}

TEST_F(StoreTest, TeamNamesComeFromTheFirstShowAndFromShowsThatStartOver) {
    const std::string show = CapturedShows()[0];
    CTavrinoxDoc doc;
    CLog3DManager& store = *doc.GetLogManager();
    NetShow first = ShowAtTime(show, 10);
    doc.AddLogInfoFromServer(first.get());
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");

    // A later show whose name fields are empty leaves the names as they are.
    store.SetLeftTeamName("kept");
    NetShow later = ShowAtTime(show, 11);
    std::memset(later.get()->teams[0].name, 0, sizeof later.get()->teams[0].name);
    doc.AddLogInfoFromServer(later.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "kept");

    // A 16-character name fills its field without a terminating NUL.
    NetShow restart = ShowAtTime(show, 0);
    std::memcpy(restart.get()->teams[0].name, "ABCDEFGHIJKLMNOP", 16);
    restart.get()->teams[1].score = platform::HostToNet16(3);
    doc.AddLogInfoFromServer(restart.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(store.GetTeamInfo(1, 0)->m_nScore, 3);
    EXPECT_EQ(store.m_nCount, 1);
}

// A real server sends its first shows before the teams connect, and shows with the names
// from then on, also while the time stands at 0 before kick-off.
TEST_F(StoreTest, TeamNamesArriveWithTheTeamsBeforeKickOff) {
    const std::vector<std::string> capture = ReadCapture(FixturePath("s1_v1_kickoff.mon_v2.bin"));
    ASSERT_EQ(capture.size(), 6u);
    const struct {
        unsigned time;
        const char* left;
        const char* right;
    } after[] = {
        {0, "", ""},
        {0, "HELIOS_base", ""},
        {0, "HELIOS_base", "HELIOS_opp"},
        {1, "HELIOS_base", "HELIOS_opp"},
        {2, "HELIOS_base", "HELIOS_opp"},
        {3, "HELIOS_base", "HELIOS_opp"},
    };
    CTavrinoxDoc doc;
    const CLog3DManager& store = *doc.GetLogManager();
    for (std::size_t i = 0; i < capture.size(); ++i) {
        SCOPED_TRACE(i);
        NetShow record = ShowOf(capture[i]);
        ASSERT_EQ(platform::NetToHost16(record.get()->time), after[i].time);
        doc.OnShowInfo(record.get());
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, after[i].left);
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, after[i].right);
    }
    EXPECT_EQ(store.m_nCount, 3);

    // A team that comes back under another name shows it.
    NetShow renamed = ShowAtTime(capture[5], 4);
    SetTeamNameField(renamed.get()->teams[1], "HELIOS_2d");
    doc.OnShowInfo(renamed.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_2d");
}

TEST_F(StoreTest, DuringAReplayTheCursorStepsOneCyclePerInterval) {
    const std::vector<std::string> shows = CapturedShows();
    FakeClock clock(50000);
    CTavrinoxDoc doc;
    CLog3DManager& store = *doc.GetLogManager();
    std::vector<NetShow> records;
    for (const std::string& s : shows) records.push_back(ShowOf(s));
    for (int i = 0; i < 10; ++i) doc.OnShowInfo(records[static_cast<std::size_t>(i)].get());
    ASSERT_EQ(store.m_nCursor, 9);

    store.m_bReplay = 1;
    g_nLastStepTick = clock.Get();
    // Milliseconds since the previous show, and the cursor after the next one.
    const struct {
        std::uint32_t advance;
        int cursor;
    } steps[] = {{50, 9}, {51, 10}, {100, 10}, {1, 11}, {30, 11}, {300, 12}};
    std::size_t next = 10;
    for (const auto& s : steps) {
        clock.Advance(s.advance);
        doc.OnShowInfo(records[next++].get());
        EXPECT_EQ(store.m_nCursor, s.cursor) << "show " << next;
    }
    EXPECT_EQ(store.m_nCount, 16);

    store.m_bReplay = 0;
    doc.OnShowInfo(records[next].get());
    EXPECT_EQ(store.m_nCursor, 16);
}

TEST_F(StoreTest, NewDocumentResetsTheViewAndStartsTheDirector) {
    CTavrinoxView view;
    WatchedWorld agents(&view.m_World);
    view.m_nLastCycle = 40;
    view.m_bFirstData = 0;
    SetView(&view);
    CTavrinoxDoc doc;
    EXPECT_TRUE(doc.HasView());
    NetShow record = ShowOf(CapturedShows()[3]);
    doc.OnShowInfo(record.get());
    doc.SetModifiedFlag(true);

    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.m_nLastCycle, -1);
    EXPECT_EQ(view.m_bFirstData, 1);
    EXPECT_EQ(doc.m_nLastTime, -1);
    EXPECT_EQ(doc.GetLogManager()->m_nCount, 0);
    EXPECT_EQ(doc.GetLogManager()->m_bLive, 0);
    EXPECT_EQ(agents.StatsTypes(1), std::vector<int>{MSG_STATS_RESET});
    EXPECT_EQ(agents.DirectorTypes(1), std::vector<int>{MSG_START});
}

using OpenTest = DocTest;

TEST_F(OpenTest, RealLogsLoadIntoTheStore) {
    const struct {
        const char* file;
        int source, count;
    } cases[] = {
        {"s1_v1.rcg", 2, 100},      {"s2_v2.rcg", 2, 100},      {"s3_v3.rcg", 3, 100},
        {"m1_v1_goal.rcg", 2, 145}, {"m1_v1_head.rcg", 2, 145}, {"m3_v3_goal.rcg", 3, 165},
    };
    CTavrinoxDoc doc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(doc.OnOpenDocument(FixturePath(c.file)));
        const CLog3DManager& store = *doc.GetLogManager();
        EXPECT_EQ(store.m_nSource, c.source);
        EXPECT_EQ(store.m_nCount, c.count);
        EXPECT_EQ(store.m_bLoaded, 1);
        EXPECT_EQ(store.m_nCursor, 0);
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");
        EXPECT_EQ(doc.GetTitle(), c.file);
        EXPECT_EQ(doc.GetPathName(), FixturePath(c.file));
        EXPECT_FALSE(doc.IsModified());
        doc.GotoCycle(c.count - 1);
        EXPECT_EQ(store.m_nCursor, c.count - 1);
    }
}

TEST_F(OpenTest, DamagedOrMissingFileFailsWithOneMessageAndAnEmptyStore) {
    std::ifstream in(FixturePath("s3_v3.rcg"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path dir = ScratchDir("damaged-logs");
    const struct {
        const char* what;
        std::size_t keep;
    } cases[] = {{"empty", 0}, {"two bytes", 2}, {"magic only", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir / (std::string(c.what) + ".rcg");
        std::ofstream(path, std::ios::binary) << log.substr(0, c.keep);
        CTavrinoxDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(FixturePath("s1_v1.rcg")));
        MessageBoxRecorder boxes;
        EXPECT_FALSE(doc.OnOpenDocument(path.string()));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Failed to open document.");
        const CLog3DManager& store = *doc.GetLogManager();
        EXPECT_EQ(store.m_bLoaded, 0);
        EXPECT_EQ(store.m_nCount, 0);
        EXPECT_EQ(store.GetReader(), nullptr);
        EXPECT_EQ(store.m_nSource, 2);
        EXPECT_EQ(doc.GetTitle(), "Untitled");
        EXPECT_FALSE(doc.IsModified());
    }
    CTavrinoxDoc doc;
    MessageBoxRecorder boxes;
    EXPECT_FALSE(doc.OnOpenDocument((dir / "missing.rcg").string()));
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(doc.GetLogManager()->m_bLoaded, 0);
}

// The server's text log, and a "ULG" log of a version no reader knows, are refused with a
// message that names the version and the setting that writes a binary log; the match open
// before stays as it was.
TEST_F(OpenTest, ALogNoReaderTakesIsRefusedByNameAndTheOpenMatchStays) {
    const std::filesystem::path dir = ScratchDir("refused-logs");
    const std::filesystem::path unknown = dir / "future.rcg";
    std::ofstream(unknown, std::ios::binary) << std::string("ULG\x07\0\x01", 6);
    const std::string advice = "\nHave the soccer server write a binary log with server::game_log_version=3.";
    const struct {
        std::string path, text;
    } cases[] = {
        {FixturePath("s4_v6_head.rcg"), "s4_v6_head.rcg is a text log (version 6), which Tavrinox cannot read." + advice},
        {unknown.string(), "future.rcg is a log of version 7, which Tavrinox cannot read." + advice},
    };
    CTavrinoxDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(FixturePath("s3_v3.rcg")));
    doc.GotoCycle(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MessageBoxRecorder boxes;
        EXPECT_FALSE(doc.OnOpenDocument(c.path));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        const CLog3DManager& store = *doc.GetLogManager();
        EXPECT_EQ(store.m_nSource, 3);
        EXPECT_EQ(store.m_nCount, 100);
        EXPECT_EQ(store.m_bLoaded, 1);
        EXPECT_EQ(store.m_nCursor, 40);
        EXPECT_NE(store.GetReader(), nullptr);
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
        EXPECT_EQ(doc.GetTitle(), "s3_v3.rcg");
        EXPECT_EQ(doc.GetPathName(), FixturePath("s3_v3.rcg"));
    }
}

TEST_F(OpenTest, SoundManagerIsMadeOnceOnFirstUse) {
    CTavrinoxDoc doc;
    EXPECT_EQ(doc.m_pSound, nullptr);
    CSound3D* sound = doc.GetSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->GetDevice(), nullptr);
    EXPECT_EQ(doc.GetSound(), sound);
}

}  // namespace
