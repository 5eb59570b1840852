/*
 * Steps UI timers by hand: a ManualUiTimers object supplies the clock and Advance moves it, so
 * tick order and counts are exact without real waiting. It has to exist before an owner's SetTimer
 * can succeed, and the platform's tick count follows it too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ManualUiTimers.h"
#include "platform/UiTimer.h"

using platform::ManualUiTimers;
using platform::UiTimer;

TEST(UiTimer, TicksByPeriodAndRestartReplaces) {
    ManualUiTimers timers;
    std::vector<unsigned> ticks;
    UiTimer owner([&](unsigned id) { ticks.push_back(id); });
    EXPECT_EQ(owner.SetTimer(20, 33), 20u);
    EXPECT_EQ(owner.SetTimer(7, 10), 7u);
    timers.Advance(33);
    // Timer 7 fires at 10, 20 and 30 ms, timer 20 at 33.
    EXPECT_EQ(ticks, (std::vector<unsigned>{7, 7, 7, 20}));

    ticks.clear();
    EXPECT_EQ(owner.SetTimer(20, 5), 20u);  // replaces the running one, period from now
    EXPECT_TRUE(owner.KillTimer(7));
    EXPECT_FALSE(owner.KillTimer(7));
    EXPECT_EQ(timers.RunningCount(), 1);
    EXPECT_EQ(timers.PeriodOf(&owner, 20), 5u);
    // The clock stands at 33 and the new period is 5, so ticks fall at 38 and 43 before the end at
    // 45.
    timers.Advance(12);
    EXPECT_EQ(ticks, (std::vector<unsigned>{20, 20}));
}

TEST(UiTimer, HandlerMayKillItsOwnTimer) {
    ManualUiTimers timers;
    int ticks = 0;
    // The handler is written before its owner exists, so it reaches it through this pointer, which
    // is set before the first timer starts.
    UiTimer* self = nullptr;
    UiTimer owner([&](unsigned id) {
        ++ticks;
        self->KillTimer(id);
    });
    self = &owner;
    owner.SetTimer(1, 1);
    timers.Advance(10);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(owner.IsRunning(1));
}

TEST(UiTimer, FailuresAndLifetime) {
    {
        UiTimer orphan([](unsigned) {});
        EXPECT_EQ(orphan.SetTimer(3, 10), 0u);  // no backend installed
    }
    ManualUiTimers timers;
    {
        UiTimer owner([](unsigned) {});
        EXPECT_EQ(owner.SetTimer(0, 10), 0u);
        owner.SetTimer(4, 10);
        timers.SetFailStarts(true);
        // A restart that fails also ends the timer that was running under that id.
        EXPECT_EQ(owner.SetTimer(4, 10), 0u);
        EXPECT_FALSE(owner.IsRunning(4));
        EXPECT_EQ(timers.RunningCount(), 0);
        timers.SetFailStarts(false);
        owner.SetTimer(5, 10);
        EXPECT_EQ(timers.RunningCount(), 1);
    }
    EXPECT_EQ(timers.RunningCount(), 0);  // a destroyed owner leaves no timer behind
}

TEST(UiTimer, DrivesTheTickCountAndMainWindowQuery) {
    ManualUiTimers timers;
    const std::uint32_t start = platform::GetTickCount();
    timers.Advance(250);
    EXPECT_EQ(platform::GetTickCount() - start, 250u);

    EXPECT_TRUE(platform::ApplicationHasMainWindow());
    auto former = platform::SetMainWindowQuery([] { return false; });
    EXPECT_FALSE(platform::ApplicationHasMainWindow());
    platform::SetMainWindowQuery(former);
    EXPECT_TRUE(platform::ApplicationHasMainWindow());
}
