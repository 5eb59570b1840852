// A match log as the document opens it: the store reads it from an archive, then playback
// walks its first and last cycles and one step beyond each end.
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogDocument.h"
#include "platform/Archive.h"

namespace {

class NoView : public CLogDocument {
public:
    bool HasView() const override { return false; }
};

constexpr int kWalked = 8;  // cycles at each end

void Visit(CLog3DManager& store, int index) {
    store.GotoCycle(index);
    fuzz::Expect(store.m_nCursor >= -1 && store.m_nCursor < kMaxCycles, "a cursor inside the store");
    store.GetCurrentMessage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NoView document;
    // One store for every input, reset before each as the document resets it before an open.
    static CLog3DManager store(&document);
    store.Reset();
    auto archive = platform::Archive::FromMemory({data, data + size}, "match.rcg");
    try {
        store.Serialize(*archive);
    } catch (const platform::ArchiveEndOfFile&) {
        return 0;
    }
    fuzz::Expect(store.m_nCount >= 0 && store.m_nCount <= kMaxCycles, "a cycle count the store can hold");
    for (int i = -1; i < kWalked; ++i) Visit(store, i);
    for (int i = store.m_nCount - kWalked; i <= store.m_nCount; ++i) Visit(store, i);
    store.StepBack();
    store.StepForward();
    return 0;
}
