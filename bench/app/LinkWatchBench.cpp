#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "app/CAgentSocket.h"
#include "app/CShowInfoSink.h"
#include "platform/ManualUiTimers.h"
#include "platform/TickCount.h"

namespace {

class SilenceCounter : public CShowInfoSink {
public:
    void OnShowInfo(ShowInfo2*) override {}
    void OnServerSilent(bool) override { ++silences; }
    int silences = 0;
};

// One tick of the link's watch while the server is heard, as every tick of a match is: the
// time it takes on the system's clock and what it allocates.
void BM_LinkWatchTick(benchmark::State& state) {
    platform::ManualUiTimers timers;
    platform::SetTickSource(nullptr);
    SilenceCounter document;
    CAgentSocket link(&document);
    link.Watch(30 * 1000);
    platform::UiTimer& watch = link.GetWatch();
    const long allocations = AllocationCount();
    long ticks = 0;
    for (auto _ : state) {
        watch.Tick(CAgentSocket::kWatchTimerId);
        ++ticks;
    }
    state.counters["allocs/tick"] = static_cast<double>(AllocationCount() - allocations) / static_cast<double>(ticks);
    state.counters["silences"] = document.silences;
}
BENCHMARK(BM_LinkWatchTick);

}  // namespace
