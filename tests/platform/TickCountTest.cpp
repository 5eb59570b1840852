#include <gtest/gtest.h>

#include <time.h>

#include <thread>

#include "platform/TickCount.h"

namespace {
std::uint32_t g_fake = 0xFFFFFFF0u;
std::uint32_t FakeTicks() { return g_fake; }
}  // namespace

TEST(TickCount, SteadyAndInjectable) {
    const std::uint32_t a = platform::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(static_cast<std::uint32_t>(platform::GetTickCount() - a), 4u);

    platform::SetTickSource(&FakeTicks);
    const std::uint32_t before = platform::GetTickCount();
    g_fake += 0x20;  // wraps around
    EXPECT_EQ(static_cast<std::uint32_t>(platform::GetTickCount() - before), 0x20u);
    platform::SetTickSource(nullptr);
}

namespace {
std::uint32_t MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000000u);
}
}  // namespace

// The tick count is the system's milliseconds since it started, not since the program did:
// start-up delays measured from tick 0 have long passed when the program starts.
TEST(TickCount, CountsFromTheSystemsStart) {
    const std::uint32_t before = MonotonicMs();
    const std::uint32_t tick = platform::GetTickCount();
    const std::uint32_t after = MonotonicMs();
    EXPECT_LE(static_cast<std::uint32_t>(tick - before), static_cast<std::uint32_t>(after - before));
}
