/*
 * Links the program to a soccer server over UDP and hands each show datagram to the document.
 * Connect creates and binds a plain socket, works out the server's address and then gives the
 * descriptor to a QUdpSocket, whose signals drive OnReceive. From there a datagram passes
 * ReadDatagram, FromServer and DispatchDatagram, and is dropped at the first test it fails. The
 * first accepted answer fixes the server's port for receiving and sending alike. Watch runs beside
 * this and tells the document when the server has been silent too long. Failures leave a Windows
 * Sockets number in m_nLastError.
 */
#include "app/CAgentSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/CShowInfoSink.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"

namespace {

// Connect's socket type goes straight into socket(), so the class's own constant must equal the
// system's.
static_assert(CAgentSocket::kSockDgram == SOCK_DGRAM);

// Said once for the process: a receive buffer below the wish can lose datagrams while a
// frame is long.
void AdviseOnReceiveBuffer(int granted) {
    static bool told = false;
    if (told || granted >= CAgentSocket::kReceiveBufferWish) return;
    told = true;
    std::fprintf(stderr,
                 "Tavrinox: the system grants the server link a receive buffer of %d bytes, less than the %d bytes "
                 "that hold 2 s of a fast server; to raise its limit: sysctl -w net.core.rmem_max=%d\n",
                 granted, CAgentSocket::kReceiveBufferWish, CAgentSocket::kReceiveBufferWish);
}

std::vector<std::uint32_t> ResolveWithSystem(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::vector<std::uint32_t> addresses;
    // The lookup blocks the calling thread until the system answers. A failure gives an empty
    // list, which BindAndSetServer reports as kWsaeInval.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        // The address stays in network byte order, as BindAndSetServer stores it without
        // converting it.
        if (a->ai_family == AF_INET) addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
    ::freeaddrinfo(found);
    return addresses;
}

CAgentSocket::NameResolver& Resolver() {
    static CAgentSocket::NameResolver resolver = ResolveWithSystem;
    return resolver;
}

// The Windows Sockets number of an errno value; values without one pass unchanged.
int SocketErrorOf(int error) {
    switch (error) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return CAgentSocket::kWsaeInval;
    case EMFILE: return 10024;
    // EWOULDBLOCK has the same value on Linux, so a case of its own would be a duplicate label.
    case EAGAIN: return CAgentSocket::kWsaeWouldBlock;
    case ENOTSOCK: return CAgentSocket::kWsaeNotSock;
    case EMSGSIZE: return CAgentSocket::kWsaeMsgSize;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENOBUFS: return 10055;
    case ECONNREFUSED: return 10061;
    default: return error;
    }
}

}  // namespace

CAgentSocket::NameResolver CAgentSocket::SetNameResolver(NameResolver resolver) {
    NameResolver former = std::move(Resolver());
    // The move above has emptied the stored resolver, so it must be filled again here. An empty
    // argument brings back the system's lookup, which keeps BindAndSetServer from calling an empty
    // std::function.
    Resolver() = resolver ? std::move(resolver) : NameResolver(ResolveWithSystem);
    return former;
}

CAgentSocket::CAgentSocket(CShowInfoSink* document) : m_pDocument(document) {}

CAgentSocket::~CAgentSocket() { Close(); }

bool CAgentSocket::Connect(const std::string& host, int port) {
    return CreateSocket(port, kSockDgram, kFdRead | kFdWrite | kFdClose, host);
}

// The descriptor has one owner at a time, m_hSocket before the adoption by Qt and m_pUdp after it,
// so it is closed once. Calling this on a closed link is harmless, and CreateSocket relies on
// that.
void CAgentSocket::Close() {
    m_Watch.KillTimer(kWatchTimerId);
    if (m_pUdp) {
        m_pUdp->close();
        m_pUdp.reset();
    }
    if (m_hSocket >= 0) {
        ::close(m_hSocket);
        m_hSocket = -1;
    }
}

// Call it directly after the failing system call, before another call can overwrite errno.
void CAgentSocket::SetLastErrorFromErrno() { m_nLastError = SocketErrorOf(errno); }

bool CAgentSocket::CreateSocket(int port, int socketType, long events, const std::string& host) {
    Close();
    m_hSocket = ::socket(AF_INET, socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        SetLastErrorFromErrno();
        platform::MessageBox("ERROR CAgentSocket:: " + host + " \n Port:" + std::to_string(port) +
                                 " Type:" + std::to_string(socketType) + " : error:" + std::to_string(m_nLastError),
                             "Tavrinox", platform::MbOk);
        return false;
    }
    if (!BindAndSetServer(port, host) || !AdoptBoundSocket(events)) {
        // The failed step's error is carried across Close, so that the caller still finds the
        // reason for the failure in m_nLastError.
        const int error = m_nLastError;
        Close();
        m_nLastError = error;
        return false;
    }
    return true;
}

bool CAgentSocket::BindAndSetServer(int port, const std::string& host) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free local port; LocalPort tells which one it was.
    local.sin_port = 0;
    const bool bound = ::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    if (!bound) SetLastErrorFromErrno();

    m_ServerAddr = {};
    m_ServerAddr.sin_family = AF_INET;
    in_addr dotted{};
    // A dotted address needs no lookup and so cannot block on one; any other text goes to the
    // resolver, and the first address it returns is used.
    if (::inet_aton(host.c_str(), &dotted)) {
        m_ServerAddr.sin_addr = dotted;
    } else {
        const std::vector<std::uint32_t> addresses = Resolver()(host);
        if (addresses.empty()) {
            m_nLastError = kWsaeInval;
            return false;
        }
        m_ServerAddr.sin_addr.s_addr = addresses.front();
    }
    m_ServerAddr.sin_port = htons(static_cast<std::uint16_t>(port));
    // The port set above is only where the first request goes; FromServer replaces it with the
    // port that answers.
    m_bAnswered = false;
    return bound;
}

// Hands the bound descriptor to Qt, whose event loop then reports pending datagrams.
bool CAgentSocket::AdoptBoundSocket(long events) {
    auto udp = std::make_unique<QUdpSocket>();
    // The server is reached directly, never through a proxy of the desktop's settings.
    udp->setProxy(QNetworkProxy::NoProxy);
    if (!udp->setSocketDescriptor(m_hSocket, QAbstractSocket::BoundState, QIODevice::ReadWrite)) {
        m_nLastError = kWsaeNotSock;
        return false;
    }
    // Qt now owns the descriptor and closes it, so keeping the number here would make Close close
    // it twice. If the adoption fails, m_hSocket keeps it and CreateSocket's Close releases it.
    m_hSocket = -1;
    udp->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kReceiveBufferWish));
    // The socket is also the context object of the connection, so the lambda, which holds this
    // link, goes when the socket is destroyed.
    if (events & kFdRead) QObject::connect(udp.get(), &QUdpSocket::readyRead, udp.get(), [this] { OnReceive(0); });
    if (events & kFdClose) QObject::connect(udp.get(), &QUdpSocket::disconnected, udp.get(), [this] { OnClose(0); });
    m_pUdp = std::move(udp);
    // ReceiveBufferBytes reads through m_pUdp, so this has to follow the move above.
    AdviseOnReceiveBuffer(ReceiveBufferBytes());
    return true;
}

int CAgentSocket::LocalPort() const { return m_pUdp ? m_pUdp->localPort() : 0; }

int CAgentSocket::ReceiveBufferBytes() const {
    if (!m_pUdp) return 0;
    int reported = 0;
    socklen_t size = sizeof reported;
    if (::getsockopt(static_cast<int>(m_pUdp->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &reported, &size) != 0) return 0;
    // The system doubles what it grants, to keep its own book-keeping.
    return reported / 2;
}

void CAgentSocket::SendString(const std::string& text) { SendToServer(text.data(), static_cast<int>(text.size())); }

// The silence is measured from this call until the server is first heard, so a server that never
// answers is reported too. Calling it again starts the wait afresh.
void CAgentSocket::Watch(int timeoutMs) {
    m_nTimeoutMs = static_cast<std::uint32_t>(timeoutMs);
    m_nLastHeard = platform::GetTickCount();
    m_bSilenceTold = false;
    m_Watch.SetTimer(kWatchTimerId, kWatchPeriod);
}

// A tick reads the clock and nothing else, until the silence is told.
void CAgentSocket::OnWatchTick() {
    // The unsigned difference survives a wrap of a 32-bit tick count: last heard at 4294967000 and
    // now at 704 gives 1000 ms.
    if (m_bSilenceTold || platform::GetTickCount() - m_nLastHeard < m_nTimeoutMs) return;
    m_bSilenceTold = true;
    // The document may delete this link in the call: nothing of it is touched afterwards.
    m_pDocument->OnServerSilent(m_bAnswered);
}

int CAgentSocket::SendToServer(const void* buffer, int length) {
    if (!m_pUdp) {
        m_nLastError = kWsaeNotSock;
        return kSocketError;
    }
    // QHostAddress takes the address in host byte order, while m_ServerAddr holds network order.
    const QHostAddress to(ntohl(m_ServerAddr.sin_addr.s_addr));
    const qint64 sent = m_pUdp->writeDatagram(static_cast<const char*>(buffer), length, to, ntohs(m_ServerAddr.sin_port));
    if (sent < 0) {
        SetLastErrorFromErrno();
        return kSocketError;
    }
    return static_cast<int>(sent);
}

int CAgentSocket::ReadPending(void* buffer, int length, QHostAddress* from, std::uint16_t* fromPort) {
    if (!m_pUdp) {
        m_nLastError = kWsaeNotSock;
        return kSocketError;
    }
    // An empty queue is reported as kWsaeWouldBlock, which lets a caller tell it from a closed
    // link, reported as kWsaeNotSock.
    if (!m_pUdp->hasPendingDatagrams()) {
        m_nLastError = kWsaeWouldBlock;
        return kSocketError;
    }
    // Reading into a buffer too short would cut the datagram silently: one that does not
    // fit is discarded whole and reported instead.
    if (m_pUdp->pendingDatagramSize() > length) {
        m_pUdp->readDatagram(nullptr, 0);
        m_nLastError = kWsaeMsgSize;
        return kSocketError;
    }
    const qint64 received = m_pUdp->readDatagram(static_cast<char*>(buffer), length, from, fromPort);
    if (received < 0) {
        m_nLastError = kWsaeWouldBlock;
        return kSocketError;
    }
    return static_cast<int>(received);
}

int CAgentSocket::ReceiveFrom(void* buffer, int length, sockaddr_in& sender) {
    QHostAddress from;
    std::uint16_t fromPort = 0;
    const int received = ReadPending(buffer, length, &from, &fromPort);
    // On failure the caller's sender is left untouched.
    if (received < 0) return received;
    sender = {};
    sender.sin_family = AF_INET;
    sender.sin_addr.s_addr = htonl(from.toIPv4Address());
    sender.sin_port = htons(fromPort);
    return received;
}

int CAgentSocket::Receive(void* buffer, int length) { return ReadPending(buffer, length, nullptr, nullptr); }

bool CAgentSocket::HasPending() const { return m_pUdp && m_pUdp->hasPendingDatagrams(); }

// Waits without running the event loop and reads nothing, so the datagram is still there for
// Receive. A timeout or an interrupted wait gives false.
bool CAgentSocket::WaitForPending(int timeoutMs) const {
    if (!m_pUdp) return false;
    pollfd socket{static_cast<int>(m_pUdp->socketDescriptor()), POLLIN, 0};
    return ::poll(&socket, 1, timeoutMs) == 1 && (socket.revents & POLLIN);
}

void CAgentSocket::OnReceive(int) {
    // The limit returns control to the event loop even while datagrams keep coming. HasPending is
    // asked before each read and is false once Close has dropped the socket, so a link closed
    // while a datagram is handled ends the loop.
    for (int reads = 0; reads < kMaxReadsPerNotification && HasPending(); ++reads) ReadDatagram();
}

void CAgentSocket::OnClose(int) {}

bool CAgentSocket::IsServerDatagram(const char* datagram, int length) {
    if (length != kBufferSize) return false;
    std::uint16_t word;
    std::memcpy(&word, datagram, sizeof word);
    switch (static_cast<std::int16_t>(ntohs(word))) {
    case kModeShow:
    case kModeMessage:
    case kModePlayerType:
    case kModeServerParams:
    case kModePlayerParams: return true;
    default: return false;
    }
}

bool CAgentSocket::FromServer(const sockaddr_in& sender, const char* datagram, int length) {
    if (sender.sin_addr.s_addr != m_ServerAddr.sin_addr.s_addr) return false;
    // After the first answer both address and port must match. For example, if the request went to
    // port 6000 and the answer came from 32771, later datagrams from 6000 are dropped and
    // SendToServer writes to 32771.
    if (m_bAnswered) return sender.sin_port == m_ServerAddr.sin_port;
    // The server's port is not known before its first answer: only a datagram of the
    // server's own kinds may name it, anything else from its host is dropped.
    if (!IsServerDatagram(datagram, length)) return false;
    // Every datagram taken from now on comes from this sender.
    m_ServerAddr = sender;
    m_bAnswered = true;
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sender.sin_addr, dotted, sizeof dotted);
    m_strSenderAddr = dotted;
    m_nSenderPort = ntohs(sender.sin_port);
    return true;
}

void CAgentSocket::ReadDatagram() {
    sockaddr_in sender{};
    const int received = ReceiveFrom(m_Buffer, kBufferSize, sender);
    if (received <= 0 || !FromServer(sender, m_Buffer, received)) return;
    // Only datagrams accepted by FromServer restart the clock, so other traffic cannot hide a
    // silent server. Clearing the flag lets a later silence be told again.
    m_nLastHeard = platform::GetTickCount();
    m_bSilenceTold = false;
    DispatchDatagram(m_pDocument, m_Buffer, received);
}

void CAgentSocket::DispatchDatagram(CShowInfoSink* document, char* datagram, int length) {
    if (length < 2) return;
    std::uint16_t word;
    std::memcpy(&word, datagram, sizeof word);
    const auto mode = static_cast<std::int16_t>(ntohs(word));
    // The mode word is rewritten in host byte order in the caller's buffer, so a datagram must be
    // dispatched only once: on a little-endian machine a second pass would read mode 1 as 256.
    std::memcpy(datagram, &mode, sizeof mode);
    // The server's show datagrams are all of one size; any other would hand on bytes of
    // earlier datagrams or be no show of the server's at all.
    if (mode != kModeShow || length != kBufferSize) return;
    // The document gets a pointer into the buffer, not a copy; for the link's own m_Buffer the
    // next ReadDatagram overwrites what it points to.
    document->OnShowInfo(reinterpret_cast<ShowInfo2*>(datagram + kHeaderSize));
}
