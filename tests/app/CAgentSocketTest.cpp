#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/MessageBoxRecorder.h"
#include "MonitorCapture.h"
#include "LocalUdp.h"
#include "support/QtEventLoop.h"
#include "support/TestPaths.h"
#include "app/CAgentSocket.h"
#include "app/CShowInfoSink.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/ByteOrder.h"

namespace {

// Stands in for the document: converts each show record in place, as the document does,
// and keeps what the tests compare.
class RecordingSink : public CShowInfoSink {
public:
    struct Show {
        unsigned time;
        BallInfo2 ball;
        PlayerInfo2 players[2];
    };

    void OnShowInfo(ShowInfo2* record) override {
        TLogPlayerV2::NtohBall(record->ball);
        for (PlayerInfo2& p : record->players) TLogPlayerV2::NtohPlayer(p);
        shows.push_back({platform::NetToHost16(record->time), record->ball, {record->players[0], record->players[1]}});
    }

    std::vector<Show> shows;
};

double Metres(std::int32_t fixed) { return fixed / 65536.0; }

// Where a show's record ends in its datagram; the server pads the datagram beyond it.
constexpr std::size_t kShowRecordEnd = CAgentSocket::kHeaderSize + sizeof(ShowInfo2);

// A server on 127.0.0.1 that takes the monitor's first command on one port and answers
// from another, as the soccer server does.
class LinkTest : public QtEventLoopTest {
protected:
    void SetUp() override {
        QtEventLoopTest::SetUp();
        ASSERT_TRUE(BindLocal(initPort_));
        ASSERT_TRUE(BindLocal(answerPort_));
    }

    // Connects the link and lets the server take its "(dispinit version 2)".
    void Handshake() {
        ASSERT_TRUE(link_.Connect("127.0.0.1", initPort_.localPort()));
        link_.SendString("(dispinit version 2)");
        ASSERT_TRUE(PumpUntil([&] { return initPort_.hasPendingDatagrams(); }));
        EXPECT_EQ(Read(initPort_, &monitorPort_), "(dispinit version 2)");
        EXPECT_EQ(monitorPort_, link_.LocalPort());
    }

    void Answer(const std::string& datagram, QUdpSocket& from) {
        ASSERT_EQ(from.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()), QHostAddress::LocalHost, monitorPort_),
                  static_cast<qint64>(datagram.size()));
    }
    void Answer(const std::string& datagram) { Answer(datagram, answerPort_); }

    // Sends a show and waits until the sink has it.
    void AnswerShow(const std::string& show) {
        const std::size_t before = sink_.shows.size();
        Answer(show);
        ASSERT_TRUE(PumpUntil([&] { return sink_.shows.size() > before; }));
    }

    std::string ExpectCommandAt(QUdpSocket& port) {
        if (!PumpUntil([&] { return port.hasPendingDatagrams(); })) return "";
        return Read(port);
    }

    std::vector<std::string> Capture() const { return ReadCapture(FixturePath("s1_v1_live.mon_v2.bin")); }

    std::string FirstOfMode(int mode) const {
        for (const std::string& d : Capture()) {
            if (ModeOf(d) == mode) return d;
        }
        return "";
    }

    QUdpSocket initPort_;
    QUdpSocket answerPort_;
    quint16 monitorPort_ = 0;
    RecordingSink sink_;
    CAgentSocket link_{&sink_};
};

TEST_F(LinkTest, CommandsFollowThePortTheServerAnswersFrom) {
    Handshake();
    AnswerShow(FirstOfMode(kModeShow));
    EXPECT_EQ(link_.m_nSenderPort, answerPort_.localPort());
    EXPECT_EQ(link_.m_strSenderAddr, "127.0.0.1");
    EXPECT_EQ(link_.m_ServerAddr.sin_port, htons(answerPort_.localPort()));

    link_.SendString("(dispstart)");
    EXPECT_EQ(ExpectCommandAt(answerPort_), "(dispstart)");
    PumpFor(20);
    EXPECT_FALSE(initPort_.hasPendingDatagrams());
}

TEST_F(LinkTest, RealServerDatagramsReachTheDocumentAsShows) {
    Handshake();
    const std::vector<std::string> capture = Capture();
    ASSERT_EQ(capture.size(), 83u);
    // In small batches, each waited for, so that no datagram overflows the socket's queue.
    std::size_t shows = 0;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        Answer(capture[i]);
        if (ModeOf(capture[i]) == kModeShow) ++shows;
        if (i % 8 == 7 || i + 1 == capture.size()) {
            ASSERT_TRUE(PumpUntil([&] { return sink_.shows.size() == shows; }));
        }
    }
    PumpFor(20);

    // The capture holds parameter and message datagrams between the shows of times 1 to 23.
    ASSERT_EQ(sink_.shows.size(), 23u);
    for (std::size_t i = 0; i < sink_.shows.size(); ++i) EXPECT_EQ(sink_.shows[i].time, i + 1);

    // Figures of the text monitor that watched the same match.
    const RecordingSink::Show& t2 = sink_.shows[1];
    EXPECT_EQ(t2.players[0].mode, 0x9);
    EXPECT_NEAR(Metres(t2.players[0].x), -49.2124, 1e-4);
    EXPECT_NEAR(Metres(t2.players[0].y), -0.1594, 1e-4);
    EXPECT_NEAR(Metres(sink_.shows[4].players[1].x), -22.5708, 1e-4);
    EXPECT_NEAR(Metres(sink_.shows[4].players[1].y), -5.0027, 1e-4);
    const RecordingSink::Show& t23 = sink_.shows[22];
    EXPECT_NEAR(Metres(t23.ball.x), -0.3429, 1e-4);
    EXPECT_NEAR(Metres(t23.ball.y), 3.8168, 1e-4);
    EXPECT_NEAR(Metres(t23.ball.deltaX), -0.1566, 1e-4);
    EXPECT_NEAR(Metres(t23.ball.deltaY), 1.7404, 1e-4);
}

TEST_F(LinkTest, DatagramsThatAreNoWholeShowReachNothing) {
    Handshake();
    std::vector<std::string> shows;
    for (const std::string& d : Capture()) {
        if (ModeOf(d) == kModeShow) shows.push_back(d);
    }
    const std::vector<std::string> errorText = ReadCapture(FixturePath("m1_v1_error.mon_v2.bin"));
    ASSERT_EQ(errorText.size(), 1u);
    ASSERT_EQ(errorText[0].size(), 39u);

    struct Case {
        const char* what;
        std::string datagram;
    };
    const Case cases[] = {
        {"message", FirstOfMode(kModeMessage)},
        {"server parameters", FirstOfMode(kModeServerParams)},
        {"error text", errorText[0]},
        {"show one byte short of its record", shows[5].substr(0, kShowRecordEnd - 1)},
        {"show of its record without the server's padding", shows[5].substr(0, kShowRecordEnd)},
        {"show one byte short of the server's size", shows[5].substr(0, CAgentSocket::kBufferSize - 1)},
        {"show cut before its players", shows[5].substr(0, 56)},
        {"mode word only", shows[5].substr(0, 2)},
        {"one byte", shows[5].substr(0, 1)},
        {"empty", ""},
    };
    // Each case comes after one whole show and before another: only the two shows arrive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.shows.clear();
        AnswerShow(shows[2]);
        Answer(c.datagram);
        AnswerShow(shows[3]);
        PumpFor(5);
        ASSERT_EQ(sink_.shows.size(), 2u);
        EXPECT_EQ(sink_.shows[0].time, 3u);
        EXPECT_EQ(sink_.shows[1].time, 4u);
    }
}

TEST_F(LinkTest, OneNotificationTakesEveryPendingDatagramInOrder) {
    Handshake();
    const std::string show = FirstOfMode(kModeShow);
    AnswerShow(show);
    sink_.shows.clear();
    constexpr unsigned kPending = 40;
    for (unsigned time = 1; time <= kPending; ++time) {
        Answer(FirstOfMode(kModeMessage));
        std::string numbered = show;
        numbered[4 + offsetof(ShowInfo2, time)] = static_cast<char>(time >> 8);
        numbered[4 + offsetof(ShowInfo2, time) + 1] = static_cast<char>(time & 0xFF);
        Answer(numbered);
    }
    // Loopback takes datagrams in the order they were sent, also when a busy machine defers
    // it: once one more, sent to another socket last, has come, the link's are all pending.
    // No events are dispatched meanwhile, so the link reads nothing before OnReceive.
    QUdpSocket probe;
    ASSERT_TRUE(BindLocal(probe));
    ASSERT_EQ(answerPort_.writeDatagram("!", 1, QHostAddress::LocalHost, probe.localPort()), 1);
    for (int i = 0; i < 5000 && !probe.hasPendingDatagrams(); ++i) usleep(1000);
    ASSERT_TRUE(probe.hasPendingDatagrams());
    link_.OnReceive(0);
    ASSERT_EQ(sink_.shows.size(), kPending);
    for (unsigned i = 0; i < kPending; ++i) EXPECT_EQ(sink_.shows[i].time, i + 1);
}

// Answers from anyone but the server are dropped: before the first answer everything from
// another host, after it everything but the address and port that answered.
TEST_F(LinkTest, OnlyTheServersAnswerPortIsHeard) {
    QUdpSocket otherHost;
    otherHost.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(otherHost.bind(QHostAddress("127.0.0.2"), 0));
    QUdpSocket stranger;
    ASSERT_TRUE(BindLocal(stranger));
    Handshake();
    const std::string show = FirstOfMode(kModeShow);

    // Each stranger's show comes between two of the server's whole datagrams: only the
    // server's show arrives, and commands keep going where the server is.
    struct Case {
        const char* what;
        QUdpSocket* from;
        bool answered;  // the server has answered before the stranger's show
    };
    const Case cases[] = {
        {"another host before the first answer", &otherHost, false},
        {"another host", &otherHost, true},
        {"another port of the server's host", &stranger, true},
        {"the port the monitor sent its first command to", &initPort_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.shows.clear();
        if (c.answered) AnswerShow(show);
        Answer(show, *c.from);
        AnswerShow(show);
        PumpFor(5);
        EXPECT_EQ(sink_.shows.size(), c.answered ? 2u : 1u);
        EXPECT_EQ(link_.m_nSenderPort, answerPort_.localPort());
        EXPECT_EQ(link_.m_ServerAddr.sin_port, htons(answerPort_.localPort()));
        link_.SendString("(dispstart)");
        EXPECT_EQ(ExpectCommandAt(answerPort_), "(dispstart)");
    }
    PumpFor(20);
    EXPECT_FALSE(initPort_.hasPendingDatagrams());
}

// Before the server's first answer only a datagram of its kinds may name its port: one of
// another size or mode, from another port of its host, changes nothing, and the real answer
// after it is heard. A whole show from another port of the server's host is taken as the
// answer: the rule cannot tell it from the server's, and the server's own is dropped after it.
TEST_F(LinkTest, OnlyADatagramOfTheServersKindsIsTakenAsItsFirstAnswer) {
    QUdpSocket stranger;
    ASSERT_TRUE(BindLocal(stranger));
    const std::string show = FirstOfMode(kModeShow);
    const std::vector<std::string> errorText = ReadCapture(FixturePath("m1_v1_error.mon_v2.bin"));
    ASSERT_EQ(errorText.size(), 1u);
    std::string drawMode = show;
    drawMode[1] = static_cast<char>(kModeDraw);
    const struct {
        const char* what;
        std::string datagram;
        QUdpSocket* from;
        bool taken;
    } cases[] = {
        {"one byte", std::string(1, '\x01'), &stranger, false},
        {"a show of its record without the server's padding", show.substr(0, kShowRecordEnd), &stranger, false},
        {"a show one byte short", show.substr(0, CAgentSocket::kBufferSize - 1), &stranger, false},
        {"the server's size with a mode it never sends", drawMode, &stranger, false},
        {"the error text of the port the first command went to", errorText[0], &initPort_, false},
        {"a whole show from another port of the server's host", show, &stranger, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Handshake();
        sink_.shows.clear();
        Answer(c.datagram, *c.from);
        if (c.taken) {
            ASSERT_TRUE(PumpUntil([&] { return sink_.shows.size() == 1; }));
            Answer(show);
        } else {
            PumpFor(20);
            EXPECT_EQ(link_.m_ServerAddr.sin_port, htons(initPort_.localPort()));
        }
        // The port taken as the server's is heard from then on, and only it.
        QUdpSocket& server = c.taken ? *c.from : answerPort_;
        const std::size_t heard = c.taken ? 2 : 1;
        Answer(show, server);
        ASSERT_TRUE(PumpUntil([&] { return sink_.shows.size() == heard; }));
        PumpFor(5);
        EXPECT_EQ(sink_.shows.size(), heard);
        EXPECT_EQ(link_.m_nSenderPort, server.localPort());
        link_.SendString("(dispstart)");
        EXPECT_EQ(ExpectCommandAt(server), "(dispstart)");
    }
    PumpFor(20);
    EXPECT_FALSE(stranger.hasPendingDatagrams());
    EXPECT_FALSE(answerPort_.hasPendingDatagrams());
}

TEST_F(LinkTest, DatagramLargerThanTheBufferIsDroppedWhole) {
    Handshake();
    AnswerShow(FirstOfMode(kModeShow));
    const int senderPort = link_.m_nSenderPort;

    // A show with one byte too many, from another port: cut to fit, it would pass as a show.
    QUdpSocket stranger;
    ASSERT_TRUE(BindLocal(stranger));
    const std::string oversized = FirstOfMode(kModeShow) + std::string(1, '\0');
    ASSERT_EQ(oversized.size(), static_cast<std::size_t>(CAgentSocket::kBufferSize + 1));
    Answer(oversized, stranger);
    ASSERT_TRUE(PumpUntil([&] { return link_.GetLastError() == CAgentSocket::kWsaeMsgSize; }));
    EXPECT_EQ(sink_.shows.size(), 1u);
    EXPECT_EQ(link_.m_nSenderPort, senderPort);
    EXPECT_EQ(link_.m_ServerAddr.sin_port, htons(answerPort_.localPort()));

    link_.SendString("(dispstart)");
    EXPECT_EQ(ExpectCommandAt(answerPort_), "(dispstart)");
    AnswerShow(FirstOfMode(kModeShow));
    EXPECT_EQ(sink_.shows.size(), 2u);
}

TEST_F(LinkTest, ReceiveDrainsWithoutTouchingTheServerAddress) {
    Handshake();
    const sockaddr_in server = link_.m_ServerAddr;
    for (int i = 0; i < 3; ++i) Answer(FirstOfMode(kModeMessage));
    // No events are dispatched here, so the datagrams wait for Receive.
    char buffer[5000];
    int drained = 0;
    for (int tries = 0; drained < 3 && tries < 5000; ++tries) {
        const int n = link_.Receive(buffer, sizeof buffer);
        if (n == CAgentSocket::kSocketError) {
            usleep(1000);
            continue;
        }
        EXPECT_EQ(n, CAgentSocket::kBufferSize);
        ++drained;
    }
    EXPECT_EQ(drained, 3);
    EXPECT_EQ(link_.Receive(buffer, sizeof buffer), CAgentSocket::kSocketError);
    EXPECT_EQ(link_.GetLastError(), CAgentSocket::kWsaeWouldBlock);
    EXPECT_EQ(link_.m_ServerAddr.sin_port, server.sin_port);
    EXPECT_EQ(link_.m_nSenderPort, 0);
    EXPECT_EQ(link_.m_strSenderAddr, "");
}

// The largest receive buffer this machine grants, in the bytes a program asks for.
int SystemReceiveBufferLimit() {
    std::ifstream in("/proc/sys/net/core/rmem_max");
    int limit = 0;
    in >> limit;
    return limit;
}

constexpr int kTwoSeconds = 2 * 1000 * CAgentSocket::kBufferSize;

// Connects two links in a fresh process: exits with 0 when the terminal was told how to raise
// the limit once if the system grants less than two seconds' worth, and never otherwise.
void ConnectTwiceAndCountTheAdvice(CShowInfoSink* sink, int port) {
    testing::internal::CaptureStderr();
    CAgentSocket first(sink);
    CAgentSocket second(sink);
    const bool connected = first.Connect("127.0.0.1", port) && second.Connect("127.0.0.1", port);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string advice = "sysctl -w net.core.rmem_max=" + std::to_string(kTwoSeconds);
    std::size_t times = 0;
    for (std::size_t at = said.find(advice); at != std::string::npos; at = said.find(advice, at + 1)) ++times;
    const std::size_t expected = first.ReceiveBufferBytes() < kTwoSeconds ? 1 : 0;
    std::_Exit(connected && times == expected ? 0 : 1);
}

TEST_F(LinkTest, ReceiveBufferHoldsTwoSecondsOfAFastServerOrTheTerminalSaysHowToRaiseIt) {
    // First, before this process connects anything: the child runs the test up to here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConnectTwiceAndCountTheAdvice(&sink_, initPort_.localPort()), testing::ExitedWithCode(0), "");
    const int limit = SystemReceiveBufferLimit();
    ASSERT_GT(limit, 0);
    ASSERT_TRUE(link_.Connect("127.0.0.1", initPort_.localPort()));
    EXPECT_GE(link_.ReceiveBufferBytes(), std::min(kTwoSeconds, limit));
}

class ServerAddressTest : public QtEventLoopTest {
protected:
    void TearDown() override {
        CAgentSocket::SetNameResolver(nullptr);
        QtEventLoopTest::TearDown();
    }
    RecordingSink sink_;
};

std::uint32_t Ipv4(const char* dotted) { return inet_addr(dotted); }

TEST_F(ServerAddressTest, DottedAddressesAndResolvedNames) {
    struct Case {
        const char* host;
        std::vector<std::uint32_t> resolved;  // what the name service answers
        bool connects;
        std::uint32_t address;
        int lookups;
    };
    const Case cases[] = {
        {"127.0.0.1", {}, true, Ipv4("127.0.0.1"), 0},
        {"192.168.7.20", {}, true, Ipv4("192.168.7.20"), 0},
        {"several.example", {Ipv4("127.0.0.3"), Ipv4("127.0.0.4")}, true, Ipv4("127.0.0.3"), 1},
        {"nowhere.example", {}, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        int lookups = 0;
        CAgentSocket::SetNameResolver([&](const std::string& host) {
            ++lookups;
            EXPECT_EQ(host, c.host);
            return c.resolved;
        });
        CAgentSocket link(&sink_);
        EXPECT_EQ(link.Connect(c.host, 6000), c.connects);
        EXPECT_EQ(lookups, c.lookups);
        if (c.connects) {
            EXPECT_EQ(link.m_ServerAddr.sin_family, AF_INET);
            EXPECT_EQ(link.m_ServerAddr.sin_addr.s_addr, c.address);
            EXPECT_EQ(link.m_ServerAddr.sin_port, htons(6000));
            EXPECT_NE(link.LocalPort(), 0);
        } else {
            EXPECT_EQ(link.GetLastError(), CAgentSocket::kWsaeInval);
            EXPECT_EQ(link.LocalPort(), 0);
        }
    }
}

TEST_F(ServerAddressTest, SystemNameServiceAndRetryOnTheSameLink) {
    CAgentSocket link(&sink_);
    EXPECT_FALSE(link.Connect("no-such-host.invalid", 6000));
    EXPECT_EQ(link.GetLastError(), CAgentSocket::kWsaeInval);
    link.SendString("(dispinit version 2)");
    EXPECT_EQ(link.GetLastError(), CAgentSocket::kWsaeNotSock);

    QUdpSocket server;
    ASSERT_TRUE(BindLocal(server));
    ASSERT_TRUE(link.Connect("localhost", server.localPort()));
    EXPECT_EQ(link.m_ServerAddr.sin_addr.s_addr, Ipv4("127.0.0.1"));
    link.SendString("(dispinit version 2)");
    ASSERT_TRUE(PumpUntil([&] { return server.hasPendingDatagrams(); }));
    EXPECT_EQ(Read(server), "(dispinit version 2)");
}

// Takes away the process's free descriptors, then connects: exits with 0 when the failure
// was reported as it should be.
void ConnectWithoutDescriptors(CShowInfoSink* sink) {
    MessageBoxRecorder boxes;
    const int lowestFree = dup(0);
    close(lowestFree);
    const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    setrlimit(RLIMIT_NOFILE, &limit);
    CAgentSocket link(sink);
    const bool connected = link.Connect("127.0.0.1", 6000);
    const bool reported = boxes.count() == 1 &&
                          boxes.boxes()[0].text == "ERROR CAgentSocket:: 127.0.0.1 \n Port:6000 Type:2 : error:10024" &&
                          boxes.boxes()[0].flags == platform::MbOk;
    std::_Exit(!connected && reported && link.GetLastError() == 10024 ? 0 : 1);
}

TEST_F(ServerAddressTest, SocketThatCannotBeCreatedIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConnectWithoutDescriptors(&sink_), testing::ExitedWithCode(0), "");
}

}  // namespace
