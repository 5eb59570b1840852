/*
 * Locates, reads, replays and measures match logs for the load benchmarks. Memory is measured by
 * difference: HeldBytes() is taken before and after some work, and the growth goes to Footprint,
 * which sets it beside the loaded store's cycle count and text size. MeasureFixedCosts takes the
 * same kind of difference for a bare store and for logs without records.
 */
#include "LongLogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "matchdata/TLogPlayerV1.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"
#include "platform/PageBlock.h"

std::string LongLogPath(const std::string& name) {
    const char* dir = std::getenv("TAVRINOX_LONG_LOGS");
    return std::string(dir ? dir : TAVRINOX_BENCH_DATA_DIR) + "/" + name;
}

std::size_t PlainRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so each pass continues at the offset
    // reached. End of file or an error ends the loop early, and the result is then below the
    // file's size.
    while (done < size) {
        const ssize_t n = ::read(fd, buffer.get() + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done;
}

void OpenAndPlay(CLog3DManager& store, const std::string& path) {
    store.Reset();
    auto ar = platform::Archive::Open(path, platform::Archive::Mode::Load);
    if (!ar) return;
    store.Serialize(*ar);
    for (int i = 1; i < store.m_nCount; ++i) store.GotoCycle(i);
}

std::size_t HeldBytes() { return HeapBytes() + platform::PageBlock::CommittedTotal(); }

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    // The second statm field counts pages, so 1000 resident pages of 4096 bytes give 4096000. If
    // the file can't be read, the result is 0.
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

namespace {

template <typename Player>
std::size_t TextOf(const Player& player) {
    std::size_t bytes = 0;
    for (int i = 0; i < player.GetCount(); ++i) bytes += player.GetMessageText(i).size();
    return bytes;
}

}  // namespace

LoadFootprint Footprint(const CLog3DManager& store, std::size_t heldBytes) {
    LoadFootprint f;
    f.cycles = store.m_nCount;
    f.held = static_cast<double>(heldBytes);
    // The type of the store's reader decides which player is summed; with neither format, or no
    // player yet, text stays 0.
    if (const auto* v1 = dynamic_cast<const CLogFormatV1*>(store.GetReader()); v1 && v1->GetPlayer()) {
        f.text = static_cast<double>(TextOf(*v1->GetPlayer()));
    } else if (const auto* v2 = dynamic_cast<const CLogFormatV2*>(store.GetReader()); v2 && v2->GetPlayer()) {
        f.text = static_cast<double>(TextOf(*v2->GetPlayer()));
    }
    return f;
}

FixedCosts MeasureFixedCosts() {
    FixedCosts costs;
    std::size_t before = HeldBytes();
    auto store = std::make_unique<CLog3DManager>(nullptr);
    costs.store = HeldBytes() - before;
    for (const std::uint8_t version : {2, 3}) {
        auto ar = platform::Archive::FromMemory({'U', 'L', 'G', version}, "empty.rcg");
        // Taken after the archive exists, so the archive's own allocation stays out of the
        // difference.
        before = HeldBytes();
        store->Serialize(*ar);
        (version == 2 ? costs.emptyV1Log : costs.emptyV3Log) = HeldBytes() - before;
        // Must follow the measurement above; it empties the shared store before the next version
        // is loaded.
        store->Reset();
    }
    return costs;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With an even count the two middle values are averaged: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
