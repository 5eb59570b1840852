// One datagram from the server as the live road takes it: the link hands a show of full
// length to the document, which stores it as a cycle of a live match and shows that cycle.
#include <cstring>
#include <memory>

#include "app/CAgentSocket.h"
#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"
#include "platform/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        return std::make_unique<CTavrinoxDoc>();
    }();
    // What the link drops: a datagram larger than its buffer, or not a whole show.
    if (size > CAgentSocket::kBufferSize || size < CAgentSocket::kShowDatagramSize) return 0;
    std::uint16_t mode = 0;
    std::memcpy(&mode, data, sizeof mode);
    if (static_cast<std::int16_t>(platform::NetToHost16(mode)) != kModeShow) return 0;
    alignas(ShowInfo2) static char buffer[CAgentSocket::kBufferSize];
    std::memcpy(buffer, data, size);

    // A fresh connection that waits for its first show.
    document->OnNewDocument();
    document->m_bAwaitFirstShow = 1;
    document->m_nLastIndex = CTavrinoxDoc::kNoIndex;
    CLog3DManager& store = *document->GetLogManager();
    store.m_nSource = 1;
    store.m_bLive = 1;
    document->OnShowInfo(reinterpret_cast<ShowInfo2*>(buffer + CAgentSocket::kHeaderSize));
    fuzz::Expect(store.m_nCount >= 1 && store.m_nCount <= kMaxCycles, "the show stored as a cycle of the store");
    fuzz::Expect(store.m_nCursor == store.m_nCount - 1, "the newest cycle shown");
    store.GetCurrentMessage();
    return 0;
}
