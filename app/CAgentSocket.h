#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matchdata/DisplayRecords.h"
#include "platform/UiTimer.h"

class QHostAddress;
class QUdpSocket;
class CShowInfoSink;

// The monitor's UDP link to a running soccer server, as a client of monitor protocol
// version 2. It sends the protocol's text commands and hands every show record it receives
// to its document. Notifications arrive through the Qt event loop of the user-interface
// thread; each one reads every pending datagram, so a long frame costs no datagrams.
//
// Only the server is heard: the first answer must come from the host the first command went
// to and be a datagram of the kinds the server sends a monitor (2,056 bytes, a show, message,
// player-type or parameter record); from then on only datagrams from that answer's address
// and port are taken (the server answers from a port of its own). Anything else is dropped
// without a word.
//
// Failed calls leave a socket error code behind (GetLastError), numbered as Windows Sockets
// numbers them: kWsaeInval for a host that does not resolve, kWsaeWouldBlock when nothing is
// pending, kWsaeMsgSize for a datagram larger than the buffer.
class CAgentSocket {
public:
    static constexpr int kBufferSize = 2056;
    static constexpr int kHeaderSize = 4;  // mode word and two pad bytes
    static constexpr int kSocketError = -1;
    // Two seconds of a server sending 1,000 datagrams a second.
    static constexpr int kReceiveBufferWish = 2 * 1000 * kBufferSize;
    // Reads per notification at most, so that a flood cannot hold the user-interface thread;
    // what is left is read on the next notification.
    static constexpr int kMaxReadsPerNotification = 2 * 1000;

    static constexpr int kSockDgram = 2;
    static constexpr long kFdRead = 0x01;
    static constexpr long kFdWrite = 0x02;
    static constexpr long kFdClose = 0x20;

    // The watch looks at the server's silence this often; a timeout is seconds long.
    static constexpr unsigned kWatchTimerId = 1;
    static constexpr unsigned kWatchPeriod = 100;

    static constexpr int kWsaeInval = 10022;
    static constexpr int kWsaeWouldBlock = 10035;
    static constexpr int kWsaeNotSock = 10038;
    static constexpr int kWsaeMsgSize = 10040;

    // Looks a host name up: its IPv4 addresses in network byte order, the preferred first;
    // none when the name does not resolve.
    using NameResolver = std::function<std::vector<std::uint32_t>(const std::string& host)>;
    // Installs a resolver (an empty one restores the system's) and returns the former one.
    static NameResolver SetNameResolver(NameResolver resolver);

    explicit CAgentSocket(CShowInfoSink* document);
    ~CAgentSocket();
    CAgentSocket(const CAgentSocket&) = delete;
    CAgentSocket& operator=(const CAgentSocket&) = delete;

    // Opens a datagram socket on an ephemeral local port and aims it at the server. host is a
    // dotted IPv4 address or a host name, port in host order. May be called again after a
    // failure; a socket still open is closed first.
    bool Connect(const std::string& host, int port);
    // Sends the text's characters, without a terminating NUL, to the server in one datagram.
    void SendString(const std::string& text);
    // Watches the server from now on: once it has sent nothing for timeoutMs, since now or
    // since its last datagram, the document hears of it (OnServerSilent), and again only
    // after the server has sent something again. Needs the user-interface timers.
    void Watch(int timeoutMs);
    platform::UiTimer& GetWatch() { return m_Watch; }
    // Reads one pending datagram into buffer, for draining: its length, or kSocketError
    // when none is pending or it does not fit (it is then discarded).
    int Receive(void* buffer, int length);
    void Close();
    int GetLastError() const { return m_nLastError; }
    // The local port the socket is bound to; 0 without a socket.
    int LocalPort() const;
    // The receive buffer the system granted, in the bytes a program asks for; 0 without a socket.
    int ReceiveBufferBytes() const;

    // Waits until a datagram is pending, at most timeoutMs: whether one is. Reads nothing.
    bool WaitForPending(int timeoutMs) const;
    // Reads every pending datagram, each through ReadDatagram.
    void OnReceive(int errorCode);
    void OnClose(int errorCode);
    // Reads one datagram and, when the server sent it, hands a show record to the document.
    void ReadDatagram();
    // The steps of one datagram the server sent, without a socket: converts its mode word in
    // place and hands a show record to the document. datagram holds length bytes and is
    // aligned as a ShowInfo2 record, as the receive buffer is.
    static void DispatchDatagram(CShowInfoSink* document, char* datagram, int length);
    // Whether a datagram is of a kind the server sends a monitor, its mode word still in
    // network order.
    static bool IsServerDatagram(const char* datagram, int length);

    bool CreateSocket(int port, int socketType, long events, const std::string& host);
    bool BindAndSetServer(int port, const std::string& host);
    // Reads one datagram with its sender's address: its length, or kSocketError.
    int ReceiveFrom(void* buffer, int length, sockaddr_in& sender);
    int SendToServer(const void* buffer, int length);

    sockaddr_in m_ServerAddr{};
    int m_nSenderPort = 0;  // sender of the last datagram taken
    std::string m_strSenderAddr;
    CShowInfoSink* m_pDocument;
    alignas(ShowInfo2) char m_Buffer[kBufferSize];

private:
    void SetLastErrorFromErrno();
    bool AdoptBoundSocket(long events);
    // Whether a datagram from sender is the server's; the first answer fixes the server's port.
    bool FromServer(const sockaddr_in& sender, const char* datagram, int length);
    bool HasPending() const;
    void OnWatchTick();
    int ReadPending(void* buffer, int length, QHostAddress* from, std::uint16_t* fromPort);

    int m_hSocket = -1;  // descriptor until it is bound and handed to m_pUdp
    std::unique_ptr<QUdpSocket> m_pUdp;
    int m_nLastError = 0;
    bool m_bAnswered = false;  // the server's first answer has come from m_ServerAddr
    platform::UiTimer m_Watch{[this](unsigned) { OnWatchTick(); }};
    std::uint32_t m_nTimeoutMs = 0;
    std::uint32_t m_nLastHeard = 0;  // tick count of the server's last datagram, or of Watch
    bool m_bSilenceTold = false;
};
