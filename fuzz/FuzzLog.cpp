// A match log as the monitor opens it: a file, opened through the document's own open (the
// call File > Open makes), so that the archive's file window reads it; then playback steps
// through every cycle forwards and back again, and one step beyond each end. A "ULG" file of
// a version no reader takes is refused with one box naming the file, and the match open
// before (the input before's, when it opened) stays as it was.
#include <cstring>
#include <memory>

#include "app/CTavrinoxDoc.h"
#include "fuzz/FuzzTarget.h"
#include "matchdata/CLog3DManager.h"

namespace {

constexpr const char* kLogName = "match.rcg";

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

// What of the open match a refused log must leave as it was.
struct OpenMatch {
    int source, count, loaded, cursor;
    const void* reader;
    std::string path, title;
    bool operator==(const OpenMatch&) const = default;
};

OpenMatch OpenMatchOf(CTavrinoxDoc& document) {
    const CLog3DManager& store = *document.GetLogManager();
    return {store.m_nSource, store.m_nCount, store.m_bLoaded, store.m_nCursor, store.GetReader(),
            document.GetPathName(), document.GetTitle()};
}

// A "ULG" log of a version other than those the readers take (2 and 3).
bool OfAnotherVersion(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "ULG", 3) == 0 && data[3] != 2 && data[3] != 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchDir() + "/" + kLogName;
    static const std::unique_ptr<CTavrinoxDoc> document = [] {
        fuzz::QuietMessageBoxes();
        return std::make_unique<CTavrinoxDoc>();
    }();
    if (!fuzz::WriteFile(path, data, size)) return 0;
    const OpenMatch before = OpenMatchOf(*document);
    const std::size_t boxes = fuzz::BoxesShown();
    const bool opened = document->OnOpenDocument(path);
    if (OfAnotherVersion(data, size)) {
        fuzz::Expect(!opened, "a log of another version refused");
        fuzz::Expect(fuzz::BoxesShown() == boxes + 1 && fuzz::LastBoxText().find(kLogName) != std::string::npos,
                     "one box naming the refused log");
        fuzz::Expect(OpenMatchOf(*document) == before, "the open match kept as it was");
    }
    if (!opened) return 0;
    CLog3DManager& store = *document->GetLogManager();
    fuzz::Expect(store.m_nCount >= 0 && store.m_nCount <= kMaxCycles, "a cycle count the store can hold");
    document->GotoCycle(-1);
    Walk(store, [&store] { store.StepForward(); });
    document->GotoCycle(store.m_nCount);
    Walk(store, [&store] { store.StepBack(); });
    document->GotoCycle(-1);
    return 0;
}
