#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/CTavrinoxDoc.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/DisplayRecords.h"
#include "platform/ByteOrder.h"
#include "MonitorCapture.h"

namespace {

constexpr int kCycles = 6000;

// The first show datagram's record of the live capture, in network order.
ShowInfo2 CapturedShow() {
    ShowInfo2 show{};
    for (const std::string& datagram : ReadCapture(std::string(TAVRINOX_FIXTURES_DIR) + "/s1_v1_live.mon_v2.bin")) {
        if (ModeOf(datagram) == kModeShow && datagram.size() >= 4 + sizeof show) {
            std::memcpy(&show, datagram.data() + 4, sizeof show);
            break;
        }
    }
    return show;
}

// One show record stored as the next cycle of a 6000-cycle live match, as the link hands it
// over; the copy of the network-order record into the receive buffer is included. Argument
// 0: every cycle already exists (the match came round again); 1: cycles made as they come.
void BM_LiveShow(benchmark::State& state) {
    const ShowInfo2 show = CapturedShow();
    const bool fresh = state.range(0) == 1;
    auto doc = std::make_unique<CTavrinoxDoc>();
    ShowInfo2 buffer;
    int time = 1;
    if (!fresh) {
        for (; time <= kCycles; ++time) {
            buffer = show;
            buffer.time = platform::HostToNet16(static_cast<std::uint16_t>(time));
            doc->OnShowInfo(&buffer);
        }
    }
    time = 1;
    for (auto _ : state) {
        buffer = show;
        buffer.time = platform::HostToNet16(static_cast<std::uint16_t>(time));
        doc->OnShowInfo(&buffer);
        benchmark::DoNotOptimize(doc->GetLogManager()->m_nCount);
        if (++time > kCycles) {
            time = 1;
            if (fresh) {
                state.PauseTiming();
                doc = std::make_unique<CTavrinoxDoc>();
                state.ResumeTiming();
            }
        }
    }
}
BENCHMARK(BM_LiveShow)->Arg(0)->Arg(1);

}  // namespace
