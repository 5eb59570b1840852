// One datagram from the server as the live road takes it: the link's steps for a datagram
// (CAgentSocket::DispatchDatagram) into the document of a new connection, which stores a show
// as a cycle of a live match and shows that cycle.
#include <cstring>
#include <memory>

#include "app/CAgentSocket.h"
#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        return std::make_unique<CTavrinoxDoc>();
    }();
    // The link never receives more than its buffer holds.
    if (size > CAgentSocket::kBufferSize) return 0;
    alignas(ShowInfo2) static char buffer[CAgentSocket::kBufferSize];
    std::memcpy(buffer, data, size);

    // A fresh connection that waits for its first show.
    document->OnNewDocument();
    document->m_bAwaitFirstShow = 1;
    document->m_nLastIndex = CTavrinoxDoc::kNoIndex;
    CLog3DManager& store = *document->GetLogManager();
    store.m_nSource = 1;
    store.m_bLive = 1;
    CAgentSocket::DispatchDatagram(document.get(), buffer, static_cast<int>(size));
    if (document->m_bAwaitFirstShow) return 0;  // no show
    fuzz::Expect(store.m_nCount >= 1 && store.m_nCount <= kMaxCycles, "the show stored as a cycle of the store");
    fuzz::Expect(store.m_nCursor == store.m_nCount - 1, "the newest cycle shown");
    store.GetCurrentMessage();
    return 0;
}
