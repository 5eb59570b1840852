// A live match as the link meets it: a connection waits for its first show, then each
// datagram of the input goes through the link's steps for a datagram
// (CAgentSocket::DispatchDatagram) into that one document, which stores the shows as cycles
// and shows them, also while a replay holds the cursor behind.
//
// The input is a sequence of pieces: a 16-bit little-endian word, then the datagram's bytes.
// The word's low 15 bits are the datagram's length; its high bit switches the store's replay
// on or off before the datagram, as the director does at a goal. A datagram longer than the
// link's buffer is dropped, as the link drops it; the last one may end short.
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/CAgentSocket.h"
#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"
#include "platform/TickCount.h"

namespace {

// A clock that moves 60 ms a reading and starts again with each input, so that a replay
// steps the same way on every run: one cycle every second show.
std::uint32_t g_now = 0;
std::uint32_t SteadyTicks() { return g_now += 60; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        platform::SetTickSource(SteadyTicks);
        return std::make_unique<CTavrinoxDoc>();
    }();
    alignas(ShowInfo2) static char buffer[CAgentSocket::kBufferSize];

    g_now = 0;
    g_nLastStepTick = 0;
    document->OnNewDocument();
    document->AwaitFirstShow();
    CLog3DManager& store = *document->GetLogManager();
    std::size_t at = 0;
    while (at + 2 <= size) {
        const unsigned word = data[at] | data[at + 1] << 8;
        at += 2;
        const std::size_t length = std::min<std::size_t>(word & 0x7FFF, size - at);
        const std::uint8_t* datagram = data + at;
        at += length;
        if (word & 0x8000) store.m_bReplay = !store.m_bReplay;
        if (length > CAgentSocket::kBufferSize) continue;
        std::memcpy(buffer, datagram, length);
        CAgentSocket::DispatchDatagram(document.get(), buffer, static_cast<int>(length));
        if (document->m_bAwaitFirstShow) continue;  // no show yet
        fuzz::Expect(store.m_nCount >= 1 && store.m_nCount <= kMaxCycles, "every show stored as a cycle of the store");
        store.GetCurrentMessage();
    }
    return 0;
}
