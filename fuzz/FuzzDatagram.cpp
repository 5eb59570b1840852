// A live match as the link meets it: a connection waits for its first show, and each
// datagram of the input is sent over UDP on 127.0.0.1, by the server (from a port of its own,
// not the one the link aims at) or by a stranger on another port of the same host, and read
// by the link's own read path (CAgentSocket::OnReceive): the first-answer rule picks what
// reaches the document, which stores the shows as cycles and shows them, also while a replay
// holds the cursor behind.
//
// The input is a sequence of pieces: a 16-bit little-endian word, then the datagram's bytes.
// The word's low 14 bits are the datagram's length; bit 14 has the stranger send it; bit 15
// switches the store's replay on or off before it, as the director does at a goal. The last
// datagram may end short; the first 64 are sent. Each is read once it has arrived, before the
// next is sent, so that the order of the input is the order the link reads.
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <memory>

#include "app/CAgentSocket.h"
#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"
#include "platform/TickCount.h"

namespace {

constexpr unsigned kLengthBits = 0x3FFF;
constexpr unsigned kFromStranger = 0x4000;
constexpr unsigned kToggleReplay = 0x8000;
// Loopback hands a datagram on within its send; this bounds a machine that stalls.
constexpr int kArrivalTimeoutMs = 5000;
// Datagrams of an input sent at most: each costs a round of system calls (about 8 us), and
// more than a run of whole shows reach nothing new.
constexpr int kMaxDatagrams = 64;

// A clock that moves 60 ms a reading and starts again with each input, so that a replay
// steps the same way on every run: one cycle every second show.
std::uint32_t g_now = 0;
std::uint32_t SteadyTicks() { return g_now += 60; }

// The host's sockets: the port the link aims at (it never sends), the port the server
// answers from, and a stranger's.
struct Host {
    Host() {
        for (QUdpSocket* socket : {&init, &server, &stranger}) {
            socket->setProxy(QNetworkProxy::NoProxy);
            fuzz::Expect(socket->bind(QHostAddress::LocalHost, 0), "a port of 127.0.0.1");
        }
    }
    QUdpSocket init, server, stranger;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Qt's sockets want an application object; its event loop never runs, so the link reads
    // only when it is told to.
    static int argc = 1;
    static char name[] = "fuzz_datagram";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        platform::SetTickSource(SteadyTicks);
        return std::make_unique<CTavrinoxDoc>();
    }();
    static Host host;
    static CAgentSocket link(document.get());

    g_now = 0;
    g_nLastStepTick = 0;
    document->OnNewDocument();
    document->AwaitFirstShow();
    // A new connection each input: nothing of the one before is pending, and the server has
    // not answered yet.
    fuzz::Expect(link.Connect("127.0.0.1", host.init.localPort()), "the link connected");
    const QHostAddress linkAddress(QHostAddress::LocalHost);
    const quint16 linkPort = static_cast<quint16>(link.LocalPort());
    CLog3DManager& store = *document->GetLogManager();
    std::size_t at = 0;
    for (int sent = 0; sent < kMaxDatagrams && at + 2 <= size; ++sent) {
        const unsigned word = data[at] | data[at + 1] << 8;
        at += 2;
        const std::size_t length = std::min<std::size_t>(word & kLengthBits, size - at);
        const char* datagram = reinterpret_cast<const char*>(data + at);
        at += length;
        if (word & kToggleReplay) store.m_bReplay = !store.m_bReplay;
        QUdpSocket& sender = word & kFromStranger ? host.stranger : host.server;
        fuzz::Expect(sender.writeDatagram(datagram, static_cast<qint64>(length), linkAddress, linkPort) ==
                         static_cast<qint64>(length),
                     "a datagram sent over loopback");
        fuzz::Expect(link.WaitForPending(kArrivalTimeoutMs), "the datagram arrived");
        link.OnReceive(0);
        fuzz::Expect(!link.WaitForPending(0), "every pending datagram read");
        if (document->m_bAwaitFirstShow) continue;  // no show yet
        fuzz::Expect(store.m_nCount >= 1 && store.m_nCount <= kMaxCycles, "every show stored as a cycle of the store");
        store.GetCurrentMessage();
    }
    return 0;
}
