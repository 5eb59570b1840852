#pragma once
#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <string>

// A socket on a free port of 127.0.0.1, reached without any proxy.
inline bool BindLocal(QUdpSocket& socket) {
    socket.setProxy(QNetworkProxy::NoProxy);
    return socket.bind(QHostAddress::LocalHost, 0);
}

// The next pending datagram, whole.
inline std::string Read(QUdpSocket& socket, quint16* fromPort = nullptr) {
    std::string bytes(static_cast<std::size_t>(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(bytes.data(), static_cast<qint64>(bytes.size()), nullptr, fromPort);
    return bytes;
}
