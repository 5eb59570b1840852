/*
 * Feeds soccer-monitor shows and log files to the document with no network in between, then checks
 * what its store holds. Shows go in as decoded records through AddLogInfoFromServer or OnShowInfo;
 * logs go in through OnOpenDocument. The results are read back from GetLogManager: cycle count,
 * cursor, half, team names, scores and play modes. Both suite names are aliases of DocTest, so the
 * store tests and the log tests run on one fixture. Most inputs are recorded shows or logs, some
 * with a few fields or bytes changed, which lets the expected figures stay fixed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "DocTestSupport.h"
#include "LogBuilder.h"
#include "app/CAgentSocket.h"
#include "app/CTavrinoxView.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "sound/CSound3D.h"
#include "support/MessageBoxRecorder.h"

namespace {

using StoreTest = DocTest;

// Feeds one recorded show under different times and checks which cycle and which half it lands in.
// The time alone decides both, while the position comes from the record.
TEST_F(StoreTest, ShowTimesMapToCyclesAndHalves) {
    const std::string show = CapturedShows()[4];
    struct Case {
        unsigned time;
        // The index is the time less one, so 3000 gives 2999, and time 0 shares index 0 with time
        // 1. 20000 still gets its own cycle, 19999, but 20001 falls back to index 0. The half
        // changes after time 3000 and again after 6001: 3001 to 6001 count as second half, 6002 as
        // first.
        int index, firstHalf;
    } cases[] = {
        {1, 0, 1},         {20000, 19999, 1}, {0, 0, 1},    {20001, 0, 1},
        {3000, 2999, 1},   {3001, 3000, 0},   {6001, 6000, 0}, {6002, 6001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new document for each case keeps the count and last index of one time from affecting
        // the next.
        CTavrinoxDoc doc;
        NetShow record = ShowAtTime(show, c.time);
        ASSERT_EQ(doc.AddLogInfoFromServer(record.get()), 1);
        const CLog3DManager& store = *doc.GetLogManager();
        // The count reaches past the cycle just written even if none of the earlier ones came: a
        // first show at time 3001 gives a count of 3001.
        EXPECT_EQ(store.m_nCount, c.index + 1);
        EXPECT_EQ(store.m_bLoaded, 1);
        EXPECT_EQ(store.m_bFirstHalf, c.firstHalf);
        EXPECT_EQ(doc.m_nLastIndex, c.index);
        // Asserted, not expected, because the next check dereferences the pointer.
        ASSERT_NE(store.GetPlayerState(1, c.index), nullptr);
        EXPECT_NEAR(store.GetPlayerState(1, c.index)->m_FieldPos.x, -22.5708, 1e-4);
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    }
    CTavrinoxDoc doc;
    // A null show is refused with 0 and not dereferenced; a show that was taken returns 1.
    EXPECT_EQ(doc.AddLogInfoFromServer(nullptr), 0);
}

// Follows the names through three shows on one document: the first at time 10, a normal successor
// at 11, then a time that goes back to 0.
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
    // The name in the store was set by hand to one the recording does not contain. Copying the
    // empty field would turn it into an empty string, and falling back on the first show would
    // bring HELIOS_base back; the check catches both.
    std::memset(later.get()->teams[0].name, 0, sizeof later.get()->teams[0].name);
    doc.AddLogInfoFromServer(later.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "kept");

    // A 16-character name fills its field without a terminating NUL.
    NetShow restart = ShowAtTime(show, 0);
    // All 16 bytes are letters, so the reader has to stop at the field's width and add the NUL in
    // its own buffer. A plain string copy would run on into the bytes after the name.
    std::memcpy(restart.get()->teams[0].name, "ABCDEFGHIJKLMNOP", 16);
    // Scores travel in network byte order, so the value is swapped here and must come back as
    // plain 3 from the store.
    restart.get()->teams[1].score = platform::HostToNet16(3);
    doc.AddLogInfoFromServer(restart.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(store.GetTeamInfo(1, 0)->m_nScore, 3);
    // Going from time 11 back to 0 starts the match over, so the count drops from 11 to 1.
    EXPECT_EQ(store.m_nCount, 1);
}

// A real server sends its first shows before the teams connect, and shows with the names
// from then on, also while the time stands at 0 before kick-off.
TEST_F(StoreTest, TeamNamesArriveWithTheTeamsBeforeKickOff) {
    const std::vector<std::string> capture = ReadCapture(FixturePath("s1_v1_kickoff.mon_v2.bin"));
    ASSERT_EQ(capture.size(), 6u);
    // What the store must show after each of the six datagrams: the left name arrives with the
    // second and the right name with the third, all still at time 0.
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
        // Ties each row of the table to its datagram, so a changed recording fails here and not in
        // the name checks.
        ASSERT_EQ(platform::NetToHost16(record.get()->time), after[i].time);
        doc.OnShowInfo(record.get());
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, after[i].left);
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, after[i].right);
    }
    // Six shows make three cycles: the three at time 0 and the one at time 1 all go into cycle 0,
    // then times 2 and 3 fill cycles 1 and 2.
    EXPECT_EQ(store.m_nCount, 3);

    // A team that comes back under another name shows it.
    NetShow renamed = ShowAtTime(capture[5], 4);
    // Time 4 simply follows time 3, so the new name has to be taken without the match starting
    // over. The left team's name is untouched and must stay.
    SetTeamNameField(renamed.get()->teams[1], "HELIOS_2d");
    doc.OnShowInfo(renamed.get());
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_2d");
}

// Shows keep arriving while m_bReplay is set: the store goes on growing, but the cursor moves by
// the clock and no longer jumps to the newest cycle.
TEST_F(StoreTest, DuringAReplayTheCursorStepsOneCyclePerInterval) {
    const std::vector<std::string> shows = CapturedShows();
    FakeClock clock(50000);
    CTavrinoxDoc doc;
    CLog3DManager& store = *doc.GetLogManager();
    std::vector<NetShow> records;
    for (const std::string& s : shows) records.push_back(ShowOf(s));
    // Outside a replay the cursor follows the newest show, so ten shows leave it at 9.
    for (int i = 0; i < 10; ++i) doc.OnShowInfo(records[static_cast<std::size_t>(i)].get());
    ASSERT_EQ(store.m_nCursor, 9);

    store.m_bReplay = 1;
    // Makes the first interval run from this moment of the fake clock; the steps below are counted
    // from here.
    g_nLastStepTick = clock.Get();
    // Milliseconds since the previous show, and the cursor after the next one.
    const struct {
        // A step needs more than 100 ms since the last step, not since the last show. 50 ms is too
        // early, 50 + 51 = 101 steps to 10, and the wait restarts there: 100 is too early, 101
        // steps to 11. Then 30 is too early, and 330 steps just once, to 12, so time missed is not
        // caught up.
        std::uint32_t advance;
        int cursor;
    } steps[] = {{50, 9}, {51, 10}, {100, 10}, {1, 11}, {30, 11}, {300, 12}};
    std::size_t next = 10;
    for (const auto& s : steps) {
        clock.Advance(s.advance);
        doc.OnShowInfo(records[next++].get());
        EXPECT_EQ(store.m_nCursor, s.cursor) << "show " << next;
    }
    // Ten shows before the replay and six during it were all stored, although the cursor has only
    // reached 12.
    EXPECT_EQ(store.m_nCount, 16);

    store.m_bReplay = 0;
    // With the replay off, the next show takes the cursor straight from 12 to the newest cycle,
    // 16.
    doc.OnShowInfo(records[next].get());
    EXPECT_EQ(store.m_nCursor, 16);
}

// The view and the document are given used values first, so that the checks after OnNewDocument
// see a reset and not the initial state. The view is declared before the document and therefore
// outlives it.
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

// One document opens all the logs in turn, so each open also has to replace the log before it.
// Files of versions 1 and 2 report source 2, those of version 3 report source 3.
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
        // Leaves the cursor on the last cycle, which gives the check for cursor 0 its meaning when
        // the next file is opened.
        doc.GotoCycle(c.count - 1);
        EXPECT_EQ(store.m_nCursor, c.count - 1);
    }
}

// Reads the file in binary, byte for byte, whitespace included. A file that cannot be opened
// yields an empty string and no error, so a missing fixture shows up later, in the test that uses
// the bytes.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file that cannot be shown is refused in one box that names it and says why; the match
// open before stays as it was: its cycles, its cursor, its title. A pipe and a device are
// refused before they are opened, so that neither blocks nor streams without end.
TEST_F(OpenTest, ARefusedFileIsNamedWithItsReasonAndTheOpenMatchStays) {
    const std::filesystem::path dir = ScratchDir("refused-logs");
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    // Returns the full path, so a file can be written within the table of cases. The temporary
    // stream is destroyed at the end of its statement, which flushes and closes the file before
    // the path is handed on.
    const auto write = [&at](const std::string& name, const std::string& bytes) {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    };
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The start of a log that does open, with its first four bytes, the ULG mark and the version,
    // zeroed. What follows is genuine, so the refusal must come from the missing header.
    std::string unmarked = FileBytes(FixturePath("s3_v3.rcg")).substr(0, 4000);
    unmarked.replace(0, 4, std::string(4, '\0'));
    // mkfifo fails if the name is already taken, so the scratch folder must not hold a pipe from
    // an earlier run.
    ASSERT_EQ(::mkfifo(at("pipe.rcg").c_str(), 0600), 0);
    const std::string noMatch = " holds no match that Tavrinox can read.";
    const std::string textAdvice = "\nHave the soccer server write a binary log with server::game_log_version=3.";
    const std::string gzipAdvice = "\nUnpack it with gunzip, or have the soccer server write logs with server::game_log_compression=0.";
    // Refusals over the log's version give the bare file name, the others the full path. Byte
    // strings containing a NUL are built with an explicit length, or they would be cut short
    // there. The last row holds the bytes of a log that opens as .rcg; under the name .3dlog it is
    // refused.
    const struct {
        std::string path, text;
    } cases[] = {
        {FixturePath("s4_v6_head.rcg"), "s4_v6_head.rcg is a text log (version 6), which Tavrinox cannot read." + textAdvice},
        {write("future.rcg", std::string("ULG\x07\0\x01", 6)), "future.rcg is a log of version 7, which Tavrinox cannot read." + textAdvice},
        {write("empty.rcg", ""), at("empty.rcg") + " is empty."},
        {dir.string(), dir.string() + " is a folder."},
        {at("gone.rcg"), at("gone.rcg") + " cannot be found."},
        {at("empty.rcg/x.rcg"), at("empty.rcg/x.rcg") + " cannot be found."},
        {at("pipe.rcg"), at("pipe.rcg") + " is not a regular file."},
        {"/dev/zero", "/dev/zero is not a regular file."},
        {write("m.rcg.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10)),
         at("m.rcg.gz") + " is compressed with gzip, which Tavrinox cannot read." + gzipAdvice},
        {write("two.rcg", "UL"), at("two.rcg") + noMatch},
        {write("magic.rcg", "ULG"), at("magic.rcg") + noMatch},
        {write("version.rcg", "ULG\x03"), at("version.rcg") + noMatch},
        {write("noise.rcg", noise), at("noise.rcg") + noMatch},
        {write("unmarked.rcg", unmarked), at("unmarked.rcg") + noMatch},
        {write("match.3dlog", FileBytes(FixturePath("s1_v1.rcg"))), at("match.3dlog") + noMatch},
    };
    CTavrinoxDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(FixturePath("s3_v3.rcg")));
    // Cycle 40 differs from the 0 a fresh open leaves, so a refused file that reset the cursor
    // would be noticed.
    doc.GotoCycle(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new recorder for each case makes the count of one box apply to that file alone.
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

// A log cut short in the middle of a show opens with the cycles before it.
TEST_F(OpenTest, ADamagedLogOpensWithTheCyclesItHolds) {
    const std::filesystem::path path = ScratchDir("cut-log") / "cut.rcg";
    std::ofstream(path, std::ios::binary) << FileBytes(FixturePath("s3_v3.rcg")).substr(0, 100000);
    CTavrinoxDoc doc;
    // The log opened first has 100 cycles and source 2, so the 14 cycles and source 3 below can
    // only come from the cut file.
    ASSERT_TRUE(doc.OnOpenDocument(FixturePath("s1_v1.rcg")));
    MessageBoxRecorder boxes;
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(doc.GetLogManager()->m_nCount, 14);
    EXPECT_EQ(doc.GetLogManager()->m_nSource, 3);
    EXPECT_EQ(doc.GetTitle(), "cut.rcg");
}

// A log whose teams connected after kick-off: its play-mode and team records come after its
// tenth show. It shows its own names from cycle 0 on and 0-0 in its first cycles, whatever log
// was open before it, never that log's names or score.
TEST_F(OpenTest, ALogShowsItsOwnNamesAndScoresWhateverWasOpenBefore) {
    const std::filesystem::path earlier = ScratchDir("earlier-log") / "earlier.rcg";
    logbuilder::LogWriter w;
    // A one-show log with a play mode, names and a 3-2 score that the log under test has nowhere
    // in its first cycles; anything carried over would stand out.
    w.UlgHeader(3).V3PlayMode(9).V3Teams("Earlier", "Before", 3, 2).V3Show(logbuilder::V3Show(1));
    std::ofstream(earlier, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.bytes().data()), static_cast<std::streamsize>(w.bytes().size()));
    // The empty string stands for no log opened before; the others are the log just built and a
    // recorded match.
    for (const std::string& before : {std::string(), earlier.string(), FixturePath("m3_v3_goal.rcg")}) {
        SCOPED_TRACE(before);
        CTavrinoxDoc doc;
        if (!before.empty()) ASSERT_TRUE(doc.OnOpenDocument(before));
        ASSERT_TRUE(doc.OnOpenDocument(FixturePath("s3_v3_late_teams.rcg")));
        const CLog3DManager& store = *doc.GetLogManager();
        ASSERT_EQ(store.m_nCount, 12);
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
        EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");
        for (int i = 0; i < store.m_nCount; ++i) {
            doc.GotoCycle(i);
            EXPECT_EQ(store.GetTeamInfo(0, i)->m_nScore, 0) << i;
            EXPECT_EQ(store.GetTeamInfo(1, i)->m_nScore, 0) << i;
            // No play-mode record precedes the tenth show, so cycles 0 to 9 keep mode 0, and
            // cycles 10 and 11 have mode 4.
            EXPECT_EQ(store.GetCycleInfo(i)->m_nPlayMode, i < 10 ? 0 : 4) << i;
        }
    }
}

// A version-1 server does not end its texts: the calls the message line shows are whole
// calls, one after another, while each cycle's message keeps its bytes as logged.
TEST_F(OpenTest, RefereeCallsOfVersion1LogsAreWholeCalls) {
    // Matches any number of complete calls, including none. regex_match has to consume the whole
    // text, so a call cut in half or a stray byte between calls fails.
    const std::regex wholeCalls(R"((\(referee [a-z0-9_]+\))*)");
    CTavrinoxDoc doc;
    for (const char* file : {"m1_v1_goal.rcg", "m1_v1_head.rcg", "m1_v1_half.rcg", "s1_v1.rcg"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(doc.OnOpenDocument(FixturePath(file)));
        const CLog3DManager& store = *doc.GetLogManager();
        int withCalls = 0;
        for (int i = 0; i < store.m_nCount; ++i) {
            doc.GotoCycle(i);
            const std::string calls(store.GetCycleInfo(i)->m_strRefereeCalls.view());
            EXPECT_TRUE(std::regex_match(calls, wholeCalls)) << i << ": " << calls;
            withCalls += calls.empty() ? 0 : 1;
        }
        // Empty texts pass the pattern too, so without this a log whose calls were all lost would
        // go through.
        EXPECT_GT(withCalls, 0);
    }
    ASSERT_TRUE(doc.OnOpenDocument(FixturePath("m1_v1_head.rcg")));
    doc.GotoCycle(67);
    const CCycleInfo& foul = *doc.GetLogManager()->GetCycleInfo(67);
    EXPECT_EQ(foul.m_strRefereeCalls, "(referee foul_charge_r)(referee yellow_card_r_6)(referee free_kick_l)");
    // The raw message goes on with other bytes after the first call. The calls text for the same
    // cycle leaves them out and joins the three calls directly.
    EXPECT_TRUE(foul.m_strMessage.view().starts_with("(referee foul_charge_r)\xff\xff\xff\xff\xff\x0b"));
}

// The sound manager does not exist until GetSound is first called; later calls return the same
// object, so the pointer can be compared.
TEST_F(OpenTest, SoundManagerIsMadeOnceOnFirstUse) {
    CTavrinoxDoc doc;
    EXPECT_EQ(doc.m_pSound, nullptr);
    CSound3D* sound = doc.GetSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->GetDevice(), nullptr);
    EXPECT_EQ(doc.GetSound(), sound);
}

}  // namespace
