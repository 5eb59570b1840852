/*
 * Runs UiTimer objects on a QtUiTimerBackend with a live Qt event loop. Ticks arrive only while
 * the loop is pumped, so each test sets timers, pumps until a condition holds or a time has
 * passed, and then looks at the ids its handlers recorded. Timers belong to their owner and id
 * together, and the backend counts those running across owners.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/QtEventLoop.h"
#include "qtglue/QtUiTimerBackend.h"
#include "platform/UiTimer.h"

using platform::UiTimer;

namespace {

class QtUiTimerBackendTest : public QtEventLoopTest {};

long Count(const std::vector<unsigned>& ticks, unsigned id) { return std::count(ticks.begin(), ticks.end(), id); }

TEST_F(QtUiTimerBackendTest, TicksByIdRestartReplacesKillStops) {
    QtUiTimerBackend backend;
    std::vector<unsigned> ticks;
    std::vector<unsigned> otherTicks;
    UiTimer owner([&](unsigned id) { ticks.push_back(id); });
    auto other = std::make_unique<UiTimer>([&](unsigned id) { otherTicks.push_back(id); });
    ASSERT_EQ(owner.SetTimer(1, 5), 1u);
    ASSERT_EQ(owner.SetTimer(2, 7), 2u);
    ASSERT_EQ(other->SetTimer(1, 5), 1u);
    // Both owners use id 1, yet three timers run: equal ids of different owners do not collide.
    EXPECT_EQ(backend.RunningCount(), 3);
    ASSERT_TRUE(PumpUntil([&] { return Count(ticks, 1) >= 3 && Count(ticks, 2) >= 3 && otherTicks.size() >= 3; }));
    EXPECT_EQ(Count(ticks, 1) + Count(ticks, 2), static_cast<long>(ticks.size()));
    EXPECT_EQ(Count(otherTicks, 1), static_cast<long>(otherTicks.size()));

    // Restarting id 1 with a period far beyond the test replaces its 5 ms timer.
    ASSERT_EQ(owner.SetTimer(1, 600000), 1u);
    EXPECT_EQ(backend.RunningCount(), 3);
    ticks.clear();
    // Five ticks of the 7 ms timer leave ample time for the old 5 ms timer to show itself if it
    // were still running.
    ASSERT_TRUE(PumpUntil([&] { return Count(ticks, 2) >= 5; }));
    EXPECT_EQ(Count(ticks, 1), 0);

    // A killed timer and the timers of a destroyed owner tick no more.
    EXPECT_TRUE(owner.KillTimer(2));
    other.reset();
    // The one left is id 1 of owner, with its period of 600000 ms.
    EXPECT_EQ(backend.RunningCount(), 1);
    ticks.clear();
    otherTicks.clear();
    PumpFor(50);
    EXPECT_TRUE(ticks.empty());
    EXPECT_TRUE(otherTicks.empty());
}

TEST_F(QtUiTimerBackendTest, HandlerMayRestartOrKillItsOwnTimer) {
    QtUiTimerBackend backend;
    std::vector<unsigned> ticks;
    UiTimer* self = nullptr;
    // Id 3 restarts itself inside its first tick and both ids kill themselves inside their fourth,
    // so the backend must cope with a timer changed during its own callback.
    UiTimer owner([&](unsigned id) {
        ticks.push_back(id);
        if (id == 3 && Count(ticks, 3) == 1) self->SetTimer(3, 2);
        if (Count(ticks, id) == 4) self->KillTimer(id);
    });
    self = &owner;
    owner.SetTimer(3, 4);
    owner.SetTimer(4, 3);
    ASSERT_TRUE(PumpUntil([&] { return !owner.IsRunning(3) && !owner.IsRunning(4); }));
    // Gives a surplus tick the chance to arrive before the counts are compared.
    PumpFor(30);
    EXPECT_EQ(Count(ticks, 3), 4);
    EXPECT_EQ(Count(ticks, 4), 4);
    EXPECT_EQ(backend.RunningCount(), 0);
}

TEST_F(QtUiTimerBackendTest, InstalledWhileItLives) {
    UiTimer owner([](unsigned) {});
    {
        QtUiTimerBackend backend;
        EXPECT_EQ(owner.SetTimer(9, 10), 9u);
        EXPECT_TRUE(owner.KillTimer(9));
    }
    // The backend is gone, so SetTimer returns 0, which stands for no timer.
    EXPECT_EQ(owner.SetTimer(9, 10), 0u);
}

}  // namespace
