#include "platform/TickCount.h"

#include <time.h>

#include <atomic>

namespace platform {
namespace {

// Milliseconds since the system started, as the tick count has always counted them.
std::uint32_t MonotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::atomic<TickSource> g_source{&MonotonicTicks};

}  // namespace

std::uint32_t GetTickCount() { return g_source.load(std::memory_order_relaxed)(); }

TickSource SetTickSource(TickSource source) {
    return g_source.exchange(source ? source : &MonotonicTicks);
}

}  // namespace platform
