#pragma once

struct ShowInfo2;

// Where a server link hands each show record it receives; the document implements it.
class CShowInfoSink {
public:
    virtual ~CShowInfoSink() = default;
    // record points into the link's receive buffer and is valid only during the call. It is in
    // network byte order; the receiver may convert it in place.
    virtual void OnShowInfo(ShowInfo2* record) = 0;
    // The server has sent nothing for the link's timeout: never since the link was opened
    // (answered false), or not since its last datagram. Told once a silence; the receiver may
    // close and delete the link in the call.
    virtual void OnServerSilent(bool answered) { (void)answered; }
};
