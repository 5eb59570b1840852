// A match log as the monitor opens it: a file, opened through the document's own open (the
// call File > Open makes), so that the archive's file window reads it; then playback steps
// through every cycle forwards and back again, and one step beyond each end.
#include <memory>

#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"

namespace {

// Steps until the cursor stands still; the message of each cycle shown is read, as the
// heads-up display reads it.
template <typename Step>
void Walk(CLog3DManager& store, Step step) {
    for (;;) {
        const int cursor = store.m_nCursor;
        step();
        store.GetCurrentMessage();
        if (store.m_nCursor == cursor) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchDir() + "/match.rcg";
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        return std::make_unique<CTavrinoxDoc>();
    }();
    if (!fuzz::WriteFile(path, data, size)) return 0;
    if (!document->OnOpenDocument(path)) return 0;
    CLog3DManager& store = *document->GetLogManager();
    fuzz::Expect(store.m_nCount >= 0 && store.m_nCount <= kMaxCycles, "a cycle count the store can hold");
    document->GotoCycle(-1);
    Walk(store, [&store] { store.StepForward(); });
    document->GotoCycle(store.m_nCount);
    Walk(store, [&store] { store.StepBack(); });
    document->GotoCycle(-1);
    return 0;
}
