#include "platform/TickCount.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {

std::uint32_t SteadyTicks() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

std::atomic<TickSource> g_source{&SteadyTicks};

}  // namespace

std::uint32_t GetTickCount() { return g_source.load(std::memory_order_relaxed)(); }

TickSource SetTickSource(TickSource source) {
    return g_source.exchange(source ? source : &SteadyTicks);
}

}  // namespace platform
