#pragma once

struct ShowInfo2;

// Where a server link hands each show record it receives; the document implements it.
class CShowInfoSink {
public:
    virtual ~CShowInfoSink() = default;
    // record points into the link's receive buffer and is valid only during the call. It is in
    // network byte order; the receiver may convert it in place.
    virtual void OnShowInfo(ShowInfo2* record) = 0;
};
