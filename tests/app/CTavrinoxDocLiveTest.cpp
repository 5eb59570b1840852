#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <cstring>

#include "DocTestSupport.h"
#include "LocalUdp.h"
#include "support/QtEventLoop.h"
#include "app/CAgentSocket.h"
#include "app/CCmdUI.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "platform/ManualUiTimers.h"
#include "qtglue/QtUiTimerBackend.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Whether a UDP port of this machine is free again.
bool PortIsFree(quint16 port) {
    // The probe closes when it goes out of scope, so a port found free is given back at once.
    QUdpSocket probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    return probe.bind(QHostAddress::AnyIPv4, port);
}

// The show of a datagram at another time and play mode, with the left team's score, the ball
// at x metres and, unless players is set, nobody on the pitch; whole, as the server sends it.
std::string Varied(std::string datagram, unsigned time, int mode, int leftScore, double ballX, bool players) {
    NetShow show = ShowAtTime(datagram, time);
    ShowInfo2& record = *show.get();
    record.playMode = static_cast<std::uint8_t>(mode);
    record.teams[0].score = static_cast<std::int16_t>(platform::HostToNet16(static_cast<std::uint16_t>(leftScore)));
    record.ball.x = static_cast<std::int32_t>(platform::HostToNet32(static_cast<std::uint32_t>(static_cast<std::int32_t>(ballX * 65536))));
    if (!players) {
        for (PlayerInfo2& player : record.players) player.mode = 0;
    }
    std::memcpy(datagram.data() + 4, show.bytes, sizeof show.bytes);
    return datagram;
}

// Metres of a network-order coordinate.
double Metres(std::int32_t net) {
    return static_cast<std::int32_t>(platform::NetToHost32(static_cast<std::uint32_t>(net))) / 65536.0;
}

int PlayersOnThePitch(const CLog3DManager& store, int index) {
    int on = 0;
    for (int k = 0; k < CLog3DManager::kPlayersPerCycle; ++k) on += store.GetPlayerState(k, index)->m_nState != 0;
    return on;
}

// A soccer server on 127.0.0.1 that takes the monitor's first command on one port and
// answers from another, replaying the shows the real server sent.
class LiveDocTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // Both ports are bound before any test body runs, because Connect puts the number of
        // initPort_ into the dialog answer.
        ASSERT_TRUE(BindLocal(initPort_));
        ASSERT_TRUE(BindLocal(answerPort_));
    }

    void Connect() { Connect(doc_); }
    void Connect(ScriptedDoc& doc, int timeout = 0) {
        doc.answers.push_back({platform::IdOk, "127.0.0.1", initPort_.localPort(), timeout});
        doc.OnConnectServer();
        ASSERT_NE(g_pSocket, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return initPort_.hasPendingDatagrams(); }));
        dispInit_ = Read(initPort_, &monitorPort_);
    }

    // Connects to a port of this machine where nobody listens, with a timeout in seconds.
    void ConnectToNobody(const std::string& host, int timeout, quint16* port) {
        {
            QUdpSocket nobody;
            ASSERT_TRUE(BindLocal(nobody));
            *port = nobody.localPort();
        }
        doc_.answers.push_back({platform::IdOk, host, *port, timeout});
        doc_.OnConnectServer();
        ASSERT_NE(g_pSocket, nullptr);
    }

    void Answer(const std::string& datagram) {
        ASSERT_EQ(answerPort_.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()), QHostAddress::LocalHost,
                                            monitorPort_),
                  static_cast<qint64>(datagram.size()));
    }
    // Sends shows in small batches, each waited for until the document has taken it.
    void Replay(const std::vector<std::string>& shows) { Replay(doc_, shows); }
    void Replay(const ScriptedDoc& doc, const std::vector<std::string>& shows) {
        const int before = doc.showsTaken;
        for (std::size_t i = 0; i < shows.size(); ++i) {
            Answer(shows[i]);
            if (i % 4 == 3 || i + 1 == shows.size()) {
                const int taken = before + static_cast<int>(i) + 1;
                ASSERT_TRUE(PumpUntil([&] { return doc.showsTaken == taken; }));
            }
        }
    }

    QUdpSocket initPort_;
    QUdpSocket answerPort_;
    // Each Connect overwrites this, so a test that needs an earlier socket's port must copy it
    // first.
    quint16 monitorPort_ = 0;
    std::string dispInit_;
    WatchedWorld agents_;
    // Being the last member, the document is destroyed first, while agents_ and both server
    // sockets still exist.
    ScriptedDoc doc_;
};

TEST_F(LiveDocTest, ConnectRegistersThenShowsFillTheStoreCycleByCycle) {
    ASSERT_TRUE(doc_.OnOpenDocument(FixturePath("s1_v1.rcg")));
    EXPECT_EQ(agents_.DirectorTypes(1), std::vector<int>{MSG_START});
    Connect();
    EXPECT_EQ(dispInit_, "(dispinit version 2)");
    ASSERT_EQ(doc_.shown.size(), 1u);
    EXPECT_EQ(doc_.shown[0].server, "localhost");
    EXPECT_EQ(doc_.shown[0].channel, 6000);
    EXPECT_EQ(doc_.shown[0].timeout, 5);
    EXPECT_EQ(doc_.GetTitle(), "Connected server (127.0.0.1) ");
    EXPECT_EQ(doc_.m_strHost, "127.0.0.1");
    EXPECT_EQ(doc_.m_nPort, initPort_.localPort());
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 1);
    EXPECT_EQ(doc_.m_bConnected, 0);
    // Until the server answers with a show, the log stays as it was.
    const CLog3DManager& store = *doc_.GetLogManager();
    EXPECT_EQ(store.m_nSource, 2);
    EXPECT_EQ(store.m_bLive, 0);
    EXPECT_EQ(store.m_nCount, 100);
    EXPECT_EQ(agents_.StatsTypes(1), std::vector<int>{MSG_STATS_RESET});

    const std::vector<std::string> shows = CapturedShows();
    ASSERT_EQ(shows.size(), 23u);
    Replay({shows[0]});
    EXPECT_EQ(doc_.m_bConnected, 1);
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 0);
    EXPECT_EQ(doc_.m_bClockRunning, 1);
    EXPECT_EQ(store.m_nSource, 1);
    EXPECT_EQ(store.m_bLive, 1);
    EXPECT_EQ(store.GetReader(), nullptr);
    EXPECT_EQ(store.m_nCount, 1);
    EXPECT_EQ(doc_.GetPathName(), "");
    EXPECT_EQ(agents_.StatsTypes(2), (std::vector<int>{MSG_STATS_RESET, MSG_STATS_RESET}));
    EXPECT_EQ(agents_.DirectorTypes(2), (std::vector<int>{MSG_START, MSG_START}));
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");

    Replay(std::vector<std::string>(shows.begin() + 1, shows.end()));
    EXPECT_EQ(store.m_nCount, 23);
    EXPECT_EQ(store.m_nCursor, 22);
    EXPECT_EQ(store.m_bLoaded, 1);
    EXPECT_EQ(store.m_bFirstHalf, 1);
    EXPECT_EQ(store.m_bPlaying, 0);
    for (int index = 0; index < 23; ++index) {
        ASSERT_NE(store.GetBallState(index), nullptr) << index;
        EXPECT_EQ(store.GetCycleInfo(index)->m_nPlayMode, static_cast<std::int8_t>(shows[index][4])) << index;
        EXPECT_EQ(store.GetTeamInfo(0, index)->m_nScore, 0);
        EXPECT_EQ(store.GetTeamInfo(1, index)->m_nScore, 0);
    }
    // Figures of the text monitor that watched the same match, in world coordinates.
    const CPlayerState* left1 = store.GetPlayerState(0, 1);
    EXPECT_NEAR(left1->m_WorldPos.x, 950 + kWorldScaleX * -49.2124, 1e-3);
    EXPECT_NEAR(left1->m_WorldPos.z, 737 + kWorldScaleZ * -0.1594, 1e-3);
    EXPECT_EQ(left1->m_nState, 0x9);
    EXPECT_NEAR(store.GetPlayerState(1, 4)->m_FieldPos.x, -22.5708, 1e-4);
    const CBallState* ball = store.GetBallState(22);
    EXPECT_NEAR(ball->m_WorldPos.x, 950 + kWorldScaleX * -0.3429, 1e-3);
    EXPECT_NEAR(ball->m_WorldPos.z, 737 + kWorldScaleZ * 3.8168, 1e-3);
    EXPECT_FLOAT_EQ(ball->m_WorldPos.y, kWorldHeight);

    // The same show again changes no cycle, stops the clock and still shows the newest cycle.
    doc_.GotoCycle(3);
    const float ballX = ball->m_WorldPos.x;
    Answer(shows[22]);
    ASSERT_TRUE(PumpUntil([&] { return store.m_nCursor == 22; }));
    EXPECT_EQ(doc_.m_bClockRunning, 0);
    EXPECT_EQ(store.m_nCount, 23);
    EXPECT_EQ(ball->m_WorldPos.x, ballX);

    // Kick Off goes to the port the server answers from.
    doc_.OnKickOff();
    EXPECT_EQ(doc_.m_bClockRunning, 1);
    ASSERT_TRUE(PumpUntil([&] { return answerPort_.hasPendingDatagrams(); }));
    EXPECT_EQ(Read(answerPort_), "(dispstart)");
}

// The server repeats a time during a stoppage and before kick-off: the cycle takes the newest
// show of its time, the count and the cursor stay at it.
TEST_F(LiveDocTest, ACycleHoldsTheNewestShowOfItsTime) {
    struct Show {
        unsigned time;
        int mode, score;
        double ballX;
        bool players;
    };
    struct Case {
        const char* what;
        std::vector<Show> shows;
        int index, mode, score;
        double ballX;
        int playersOn, count, clockRunning;
    };
    const Case cases[] = {
        {"a foul stops the time",
         {{40, 3, 0, 10.0, true}, {40, 25, 1, 12.5, true}, {41, 8, 1, 12.5, true}},
         39, 25, 1, 12.5, 22, 41, 1},
        {"the players line up before kick-off", {{0, 1, 0, 0.0, false}, {0, 1, 0, 0.0, true}}, 0, 1, 0, 0.0, 22, 1, 0},
        {"time 1 is cycle 0 too", {{0, 1, 0, 0.0, false}, {1, 4, 0, -3.0, true}}, 0, 4, 0, -3.0, 22, 1, 1},
    };
    const std::string base = CapturedShows()[5];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = std::make_unique<ScriptedDoc>();
        Connect(*doc);
        std::vector<std::string> shows;
        for (const Show& s : c.shows) shows.push_back(Varied(base, s.time, s.mode, s.score, s.ballX, s.players));
        Replay(*doc, shows);
        const CLog3DManager& store = *doc->GetLogManager();
        EXPECT_EQ(store.GetCycleInfo(c.index)->m_nPlayMode, c.mode);
        EXPECT_EQ(store.GetTeamInfo(0, c.index)->m_nScore, c.score);
        EXPECT_NEAR(store.GetBallState(c.index)->m_FieldPos.x, c.ballX, 1e-4);
        EXPECT_EQ(PlayersOnThePitch(store, c.index), c.playersOn);
        EXPECT_EQ(store.m_nCount, c.count);
        EXPECT_EQ(store.m_nCursor, c.count - 1);
        EXPECT_EQ(doc->m_bClockRunning, c.clockRunning);
        EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    }
}

// Real servers' fouls: the first show of the time in play_on, about 30 in the foul, then the
// free kick; and the shows of time 0 while the players connect.
TEST_F(LiveDocTest, TheRealServersFoulsAndLineUpReachTheirCycles) {
    struct Foul {
        unsigned time;
        int mode;
    };
    struct Capture {
        const char* file;
        std::vector<Foul> fouls;
    };
    for (const Capture& c : {Capture{"m1_v1_fouls.mon_v2.bin", {{68, 25}, {247, 25}, {638, 24}, {1026, 24}, {1107, 25}}},
                             Capture{"m3_v3_fouls.mon_v2.bin", {{845, 25}, {951, 24}}}}) {
        SCOPED_TRACE(c.file);
        auto doc = std::make_unique<ScriptedDoc>();
        Connect(*doc);
        // Each foul: the first show of its time, the first and the last show of the foul, the
        // first show of the next time.
        const std::vector<std::string> shows = ReadCapture(FixturePath(c.file));
        ASSERT_EQ(shows.size(), 4 * c.fouls.size());
        Replay(*doc, shows);
        const CLog3DManager& store = *doc->GetLogManager();
        for (std::size_t f = 0; f < c.fouls.size(); ++f) {
            const int index = static_cast<int>(c.fouls[f].time) - 1;
            SCOPED_TRACE(index);
            NetShow last = ShowOf(shows[4 * f + 2]);
            ASSERT_EQ(platform::NetToHost16(last.get()->time), c.fouls[f].time);
            EXPECT_EQ(store.GetCycleInfo(index)->m_nPlayMode, c.fouls[f].mode);
            EXPECT_NEAR(store.GetBallState(index)->m_FieldPos.x, Metres(last.get()->ball.x), 1e-4);
            EXPECT_NEAR(store.GetBallState(index)->m_FieldPos.y, Metres(last.get()->ball.y), 1e-4);
            EXPECT_NEAR(store.GetPlayerState(0, index)->m_FieldPos.x, Metres(last.get()->players[0].x), 1e-4);
            EXPECT_EQ(store.GetCycleInfo(index + 1)->m_nPlayMode, ShowOf(shows[4 * f + 3]).get()->playMode);
        }
    }

    auto doc = std::make_unique<ScriptedDoc>();
    Connect(*doc);
    const std::vector<std::string> lineUp = ReadCapture(FixturePath("m1_v1_lineup.mon_v2.bin"));
    ASSERT_EQ(lineUp.size(), 3u);
    Replay(*doc, lineUp);
    const CLog3DManager& store = *doc->GetLogManager();
    EXPECT_EQ(store.m_nCount, 1);
    EXPECT_EQ(store.GetCycleInfo(0)->m_nPlayMode, 1);
    EXPECT_EQ(PlayersOnThePitch(store, 0), 22);
    NetShow last = ShowOf(lineUp.back());
    EXPECT_NEAR(store.GetPlayerState(21, 0)->m_FieldPos.x, Metres(last.get()->players[21].x), 1e-4);
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");
}

TEST_F(LiveDocTest, ALiveMatchKeepsItsTeamNamesAndHearsNoOneButTheServer) {
    Connect();
    for (const std::string& d : ReadCapture(FixturePath("s1_v1_kickoff.mon_v2.bin"))) Answer(d);
    const CLog3DManager& store = *doc_.GetLogManager();
    ASSERT_TRUE(PumpUntil([&] { return doc_.m_nLastIndex == 2; }));

    // Another program on this machine sends a far-off show with names of its own.
    QUdpSocket stranger;
    ASSERT_TRUE(BindLocal(stranger));
    std::string forged = CapturedShows()[3];
    // Time 5000 would give index 4999, far from the cycles in use. The changed record goes back
    // behind the four leading bytes and the length stays the same, so the datagram cannot be
    // dropped for its size.
    NetShow record = ShowAtTime(forged, 5000);
    SetTeamNameField(record.get()->teams[0], "forged");
    std::memcpy(forged.data() + 4, record.bytes, sizeof record.bytes);
    ASSERT_EQ(stranger.writeDatagram(forged.data(), static_cast<qint64>(forged.size()), QHostAddress::LocalHost, monitorPort_),
              static_cast<qint64>(forged.size()));
    // This show is sent after the stranger's to the same port, so once index 3 is reached the
    // forged datagram has been dealt with too.
    Replay({CapturedShows()[3]});

    // Taken, it would have made cycle 4999 (and the next show would lower the count again).
    EXPECT_EQ(store.GetBallState(4999), nullptr);
    EXPECT_EQ(store.m_nCount, 4);
    EXPECT_STREQ(store.GetTeamInfo(0, 0)->m_szName, "HELIOS_base");
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");
}

TEST_F(LiveDocTest, DisconnectDrainsStopsTheDirectorAndLeavesTheMatchToReview) {
    Connect();
    const std::vector<std::string> shows = CapturedShows();
    // Disconnect acts only once the first show has come.
    doc_.OnDisconnect();
    EXPECT_NE(g_pSocket, nullptr);
    Replay(std::vector<std::string>(shows.begin(), shows.begin() + 6));
    ASSERT_EQ(doc_.m_bConnected, 1);

    // Shows still pending when the user disconnects are read and thrown away.
    for (int i = 6; i < 10; ++i) Answer(shows[i]);
    doc_.OnDisconnect();
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_TRUE(PortIsFree(monitorPort_));
    PumpFor(20);
    CLog3DManager& store = *doc_.GetLogManager();
    EXPECT_EQ(store.m_nCount, 6);
    EXPECT_EQ(doc_.m_bConnected, 0);
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 0);
    EXPECT_EQ(doc_.m_bClockRunning, 0);
    EXPECT_EQ(doc_.m_nLastTime, -1);
    EXPECT_EQ(doc_.m_nLastIndex, CTavrinoxDoc::kNoIndex);
    EXPECT_EQ(doc_.GetTitle(), "Untitled");
    EXPECT_EQ(agents_.StatsTypes(2), (std::vector<int>{MSG_STATS_RESET, MSG_STATS_RESET}));
    EXPECT_EQ(agents_.DirectorTypes(2), (std::vector<int>{MSG_START, MSG_STOP}));

    // The match just watched is a loaded one now: stopped, and the menu offers what it offers
    // for a log.
    EXPECT_EQ(store.m_bLive, 0);
    EXPECT_EQ(store.m_bPlaying, 0);
    using Rule = void (CTavrinoxDoc::*)(CCmdUI&) const;
    const struct {
        const char* item;
        Rule rule;
        bool enabled;
    } items[] = {
        {"Start player", &CTavrinoxDoc::OnUpdateStartPlayer, true}, {"Play backward", &CTavrinoxDoc::OnUpdatePlayBackward, true},
        {"Rewind, steps, Goto Cycle", &CTavrinoxDoc::OnUpdateIdle, true},
        {"Stop, Accelerate, Decelerate", &CTavrinoxDoc::OnUpdateRunning, false},
        {"Connect", &CTavrinoxDoc::OnUpdateConnect, true},  {"Kick Off", &CTavrinoxDoc::OnUpdateKickOff, false},
        {"Disconnect", &CTavrinoxDoc::OnUpdateDisconnect, false},
    };
    for (const auto& item : items) {
        CCmdUI ui;
        (doc_.*item.rule)(ui);
        EXPECT_EQ(ui.m_bEnabled, item.enabled) << item.item;
        EXPECT_FALSE(ui.m_bChecked) << item.item;
    }
    doc_.OnRewindPlayer();
    EXPECT_EQ(store.m_nCursor, 0);
    EXPECT_EQ(store.m_nCount, 6);
    doc_.OnSingleStep();
    EXPECT_EQ(store.m_nCursor, 1);
    doc_.GotoCycle(4);
    EXPECT_EQ(store.m_nCursor, 4);
    EXPECT_NEAR(store.GetPlayerState(1, 4)->m_FieldPos.x, -22.5708, 1e-4);
}

// A second match joined under way holds nothing of the first, which would show through the
// cycles it never received now that a match watched can be rewound.
TEST_F(LiveDocTest, ANewConnectionStartsFromAnEmptyStore) {
    Connect();
    const std::vector<std::string> shows = CapturedShows();
    Replay(shows);
    doc_.OnDisconnect();
    Connect();
    const CLog3DManager& store = *doc_.GetLogManager();
    EXPECT_EQ(store.m_nCount, 23) << "the first match stays until the second one's first show";
    Replay({Varied(shows[3], 700, 3, 0, 1.0, true), Varied(shows[4], 701, 3, 0, 2.0, true)});
    EXPECT_EQ(store.m_nCount, 701);
    for (int index = 1; index < 699; ++index) ASSERT_EQ(store.GetBallState(index), nullptr) << index;
    ASSERT_NE(store.GetPlayerState(0, 0), nullptr);
    EXPECT_EQ(store.GetPlayerState(0, 0)->m_nState, 0);
    EXPECT_EQ(store.GetCycleInfo(0)->m_nPlayMode, 0);
    EXPECT_NEAR(store.GetBallState(699)->m_FieldPos.x, 1.0, 1e-4);
    EXPECT_STREQ(store.GetTeamInfo(1, 0)->m_szName, "HELIOS_opp");
}

// The dialog's timeout is how long the server may stay silent. The clock here moves by hand.
TEST_F(LiveDocTest, AServerThatNeverAnswersIsToldOnceAndTheDocumentIsAsBeforeConnect) {
    ASSERT_TRUE(doc_.OnOpenDocument(FixturePath("s1_v1.rcg")));
    platform::ManualUiTimers timers;
    MessageBoxRecorder boxes;
    quint16 silentPort = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectToNobody("localhost", 3, &silentPort));
    EXPECT_EQ(doc_.GetTitle(), "Connected server (localhost) ");
    timers.Advance(2900);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_NE(g_pSocket, nullptr);
    timers.Advance(200);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "No answer from the soccer server at localhost:" + std::to_string(silentPort) + " within 3 s.");
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 0);
    EXPECT_EQ(doc_.GetTitle(), "s1_v1.rcg");
    const CLog3DManager& store = *doc_.GetLogManager();
    EXPECT_EQ(store.m_nSource, 2);
    EXPECT_NE(store.GetReader(), nullptr);
    EXPECT_EQ(store.m_nCount, 100);
    CCmdUI connect, start;
    doc_.OnUpdateConnect(connect);
    doc_.OnUpdateStartPlayer(start);
    EXPECT_TRUE(connect.m_bEnabled);
    EXPECT_TRUE(start.m_bEnabled);
    timers.Advance(10000);
    EXPECT_EQ(boxes.count(), 1u);

    // The dialog offers the timeout entered last.
    doc_.OnConnectServer();
    EXPECT_EQ(doc_.shown.back().timeout, 3);
    EXPECT_EQ(doc_.GetTitle(), "s1_v1.rcg");
}

// The program's own timers: the link is closed from inside its watch's tick.
TEST_F(LiveDocTest, TheProgramsTimersCloseALinkNobodyAnswers) {
    QtUiTimerBackend timers;
    MessageBoxRecorder boxes;
    quint16 silentPort = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectToNobody("127.0.0.1", 1, &silentPort));
    ASSERT_TRUE(PumpUntil([&] { return boxes.count() == 1; }));
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_EQ(timers.RunningCount(), 0);
    PumpFor(200);
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(LiveDocTest, AServerThatStopsSendingIsToldOnceAndItsMatchStays) {
    platform::ManualUiTimers timers;
    MessageBoxRecorder boxes;
    Connect(doc_, 2);
    const std::vector<std::string> shows = CapturedShows();
    Replay({shows[0], shows[1]});
    timers.Advance(1900);
    Replay({shows[2]});
    // Heard again: the silence starts over.
    timers.Advance(1900);
    EXPECT_EQ(boxes.count(), 0u);
    timers.Advance(200);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "The soccer server at 127.0.0.1:" + std::to_string(initPort_.localPort()) + " has stopped sending.");
    timers.Advance(10000);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_NE(g_pSocket, nullptr);
    EXPECT_EQ(doc_.m_bConnected, 1);
    EXPECT_EQ(doc_.GetTitle(), "Connected server (127.0.0.1) ");
    EXPECT_EQ(doc_.GetLogManager()->m_nCount, 3);
    CCmdUI disconnect;
    doc_.OnUpdateDisconnect(disconnect);
    EXPECT_TRUE(disconnect.m_bEnabled);

    // Back, and gone again: told again.
    Replay({shows[3]});
    timers.Advance(2100);
    EXPECT_EQ(boxes.count(), 2u);
}

TEST_F(LiveDocTest, ConnectAgainWhileWaitingForTheFirstShowClosesTheEarlierSocket) {
    Connect();
    const quint16 firstPort = monitorPort_;
    EXPECT_FALSE(PortIsFree(firstPort));
    // While no show has come, connecting again is allowed and replaces the socket. Once connected,
    // the same call is ignored, as the last test checks.
    Connect();
    EXPECT_EQ(dispInit_, "(dispinit version 2)");
    EXPECT_NE(monitorPort_, firstPort);
    EXPECT_TRUE(PortIsFree(firstPort));
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 1);

    // Cancelled the third time: no socket is left, and the document waits for nothing.
    doc_.OnConnectServer();
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_TRUE(PortIsFree(monitorPort_));
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 0);
}

TEST_F(LiveDocTest, NewDocumentAndDestructionLeaveNoSocketOpen) {
    Connect();
    doc_.OnNewDocument();
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_TRUE(PortIsFree(monitorPort_));
    EXPECT_EQ(doc_.GetTitle(), "Untitled");

    // Destroyed while waiting for the first show, and while receiving: the agents, whose
    // view is gone by then, are told nothing.
    for (int shows = 0; shows < 2; ++shows) {
        SCOPED_TRACE(shows);
        auto other = std::make_unique<ScriptedDoc>();
        Connect(*other);
        if (shows) Replay(*other, {CapturedShows()[0]});
        EXPECT_EQ(other->m_bConnected, shows);
        other.reset();
        EXPECT_EQ(g_pSocket, nullptr);
        EXPECT_TRUE(PortIsFree(monitorPort_));
    }
    // A stop message sent late would arrive during this pause, so the count of zero below also
    // covers it.
    PumpFor(200);
    const std::vector<int> toDirector = agents_.DirectorTypes(0);
    EXPECT_EQ(std::count(toDirector.begin(), toDirector.end(), MSG_STOP), 0);
}

TEST_F(LiveDocTest, AnUnknownHostIsToldBeforeTheDialogComesBackAndCancelLeavesNoSocket) {
    const auto resolver = CAgentSocket::SetNameResolver([](const std::string&) { return std::vector<std::uint32_t>{}; });
    struct Box {
        std::string text;
        std::size_t dialogsBefore;
    };
    std::vector<Box> boxes;
    const auto handler = platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back({text, doc_.shown.size()});
        return platform::IdOk;
    });
    doc_.answers.push_back({platform::IdOk, "no-such-server", 6001});
    doc_.OnConnectServer();
    platform::SetMessageBoxHandler(handler);
    CAgentSocket::SetNameResolver(resolver);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The soccer server's host \"no-such-server\" cannot be found.");
    EXPECT_EQ(boxes[0].dialogsBefore, 1u);
    ASSERT_EQ(doc_.shown.size(), 2u);
    EXPECT_EQ(doc_.shown[1].server, "no-such-server");
    EXPECT_EQ(doc_.shown[1].channel, 6001);
    EXPECT_EQ(g_pSocket, nullptr);
    EXPECT_EQ(doc_.m_bAwaitFirstShow, 0);
    EXPECT_EQ(doc_.GetTitle(), "");
    EXPECT_EQ(doc_.GetLogManager()->m_nSource, 0);
    PumpFor(20);
    EXPECT_FALSE(initPort_.hasPendingDatagrams());
    EXPECT_TRUE(agents_.StatsTypes(0).empty());
}

TEST_F(LiveDocTest, RefusedSavePromptOrAConnectionInUseStopsConnect) {
    doc_.SetModifiedFlag(true);
    {
        // Refusing the prompt ends the command before the dialog, so nothing is shown and the
        // document stays modified for the next attempt.
        MessageBoxRecorder refuse(platform::IdCancel);
        doc_.OnConnectServer();
        EXPECT_EQ(refuse.count(), 1u);
    }
    EXPECT_TRUE(doc_.shown.empty());
    EXPECT_EQ(g_pSocket, nullptr);
    {
        // The same prompt appears once more and is accepted, so the connection goes ahead.
        MessageBoxRecorder accept(platform::IdOk);
        Connect();
        EXPECT_EQ(accept.count(), 1u);
    }
    EXPECT_EQ(doc_.shown.size(), 1u);

    // The first show makes the document connected. From then on OnConnectServer returns before the
    // dialog, so the count of dialogs stays at one and the connection is kept.
    Replay({CapturedShows()[0]});
    doc_.OnConnectServer();
    EXPECT_EQ(doc_.shown.size(), 1u);
    EXPECT_EQ(doc_.m_bConnected, 1);
}

}  // namespace
