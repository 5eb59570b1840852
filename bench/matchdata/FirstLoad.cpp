#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "LongLogs.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"

// One first open in this fresh process: "load LOG" opens the log in a store and plays every
// cycle, "read LOG" reads the file plainly. Prints the milliseconds, the resident and heap
// bytes it added (heap with the page blocks, HeldBytes), the cycles and the message text bytes.
// "parse LOG" only parses the log into a version-3 log player: milliseconds, resident and held
// bytes, cycles. "fixed" prints the bytes a first store, and an empty log of version 2 and of version 3 in
// it, add (MeasureFixedCosts).
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "fixed") == 0) {
        const FixedCosts costs = MeasureFixedCosts();
        std::printf("%zu %zu %zu\n", costs.store, costs.emptyV1Log, costs.emptyV3Log);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "parse") == 0) {
        const std::size_t resident = ResidentBytes(), held = HeldBytes();
        const auto t0 = std::chrono::steady_clock::now();
        auto ar = platform::Archive::Open(argv[2], platform::Archive::Mode::Load);
        if (!ar) return 1;
        auto player = std::make_unique<TLogPlayerV2>(nullptr);
        player->Serialize(*ar);
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("%.3f %zu %zu %d\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    ResidentBytes() - resident, HeldBytes() - held, player->GetCount());
        return player->GetCount() > 0 ? 0 : 1;
    }
    if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: %s load|read|parse LOGFILE, or %s fixed\n", argv[0], argv[0]);
        return 2;
    }
    const std::string path = argv[2];
    CLog3DManager store(nullptr);
    const std::size_t resident = ResidentBytes(), heap = HeldBytes();
    const auto t0 = std::chrono::steady_clock::now();
    if (argv[1][0] == 'l') {
        OpenAndPlay(store, path);
    } else if (PlainRead(path) == 0) {
        return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t heldHeap = HeldBytes() - heap;
    const LoadFootprint f = Footprint(store, heldHeap);
    std::printf("%.3f %zu %.0f %.0f %.0f\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                ResidentBytes() - resident, f.held, f.cycles, f.text);
    return f.cycles > 0 || argv[1][0] == 'r' ? 0 : 1;
}
