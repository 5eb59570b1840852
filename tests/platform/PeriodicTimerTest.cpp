/*
 * Runs real timers of 1 and 2 ms and counts their callbacks in atomics, because the callbacks
 * arrive on a different thread from the test. Progress is awaited by polling the count, so a slow
 * machine delays a test before it fails one. Stopping and restarting are checked by seeing that
 * the old count stays still.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PeriodicTimer.h"

namespace {

// Waits (up to a generous limit) until the count reaches the wanted value.
bool WaitForCount(const std::atomic<int>& count, int wanted) {
    // Sleeps at least 1 ms up to 2000 times, so it gives up after two seconds at the earliest.
    for (int i = 0; i < 2000 && count.load() < wanted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() >= wanted;
}

}  // namespace

TEST(PeriodicTimer, CallsBackOnItsOwnThreadUntilStopped) {
    platform::PeriodicTimer timer;
    std::atomic<int> calls{0};
    std::atomic<bool> otherThread{true};
    std::atomic<unsigned int> seenId{0};
    const auto self = std::this_thread::get_id();
    const unsigned int id = timer.Start(2, [&](unsigned int timerId) {
        if (std::this_thread::get_id() == self) otherThread = false;
        seenId = timerId;
        ++calls;
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(WaitForCount(calls, 3));
    EXPECT_TRUE(timer.Stop());
    const int stopped = calls.load();
    // 20 ms is ten periods of 2 ms, so a timer still running would show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), stopped);
    EXPECT_TRUE(otherThread.load());
    EXPECT_EQ(seenId.load(), id);
    EXPECT_FALSE(timer.Stop());
    EXPECT_FALSE(timer.IsRunning());
}

TEST(PeriodicTimer, RestartReplacesTheRunningTimer) {
    platform::PeriodicTimer timer;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    const unsigned int a = timer.Start(1, [&](unsigned int) { ++first; });
    ASSERT_TRUE(WaitForCount(first, 1));
    const unsigned int b = timer.Start(1, [&](unsigned int) { ++second; });
    // Read after the second Start has returned: from then on the first callback must not run
    // again.
    const int firstAtRestart = first.load();
    ASSERT_TRUE(WaitForCount(second, 2));
    EXPECT_NE(a, b);
    EXPECT_EQ(first.load(), firstAtRestart);
}

TEST(PeriodicTimer, CapabilitiesOfThisSystem) {
    platform::TimerCaps caps;
    ASSERT_TRUE(platform::GetTimerCaps(caps));
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_GE(caps.periodMax, 10000u);
}
