#include <gtest/gtest.h>

#include <fstream>
#include <string>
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
// Milliseconds since the system started, as the kernel reports them in /proc/uptime (to the
// hundredth of a second, cut off), wrapped to 32 bits as the tick count is.
std::uint32_t UptimeMs() {
    std::ifstream in("/proc/uptime");
    std::string seconds;
    in >> seconds;
    const std::size_t dot = seconds.find('.');
    const std::uint64_t whole = std::stoull(seconds.substr(0, dot));
    const std::uint64_t hundredths = dot == std::string::npos ? 0 : std::stoull((seconds.substr(dot + 1) + "00").substr(0, 2));
    return static_cast<std::uint32_t>(whole * 1000u + hundredths * 10u);
}
}  // namespace

// The tick count is the system's milliseconds since it started, not since the program did:
// start-up delays measured from tick 0 have long passed when the program starts.
TEST(TickCount, CountsFromTheSystemsStart) {
    const std::uint32_t before = UptimeMs();
    const std::uint32_t tick = platform::GetTickCount();
    const std::uint32_t after = UptimeMs() + 10;  // the hundredth /proc/uptime cut off
    EXPECT_LE(static_cast<std::uint32_t>(tick - before), static_cast<std::uint32_t>(after - before))
        << "tick " << tick << " ms, up " << before << " ms";
}
