#include <gtest/gtest.h>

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
