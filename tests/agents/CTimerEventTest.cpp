/*
 * Tests the periodic timer's resolution, its start and stop, and the thread its callbacks run on.
 * A fake capability source supplies the device's range, or fails on request, and the timer reads
 * it while being constructed, so the fake has to be installed first. The callback leaves its
 * findings in globals, which the tests reset before starting a timer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "agents/CTimerEvent.h"
#include "platform/PeriodicTimer.h"
#include "support/MessageBoxRecorder.h"

namespace {

platform::TimerCaps g_caps;
bool g_capsReadable = true;

bool FakeCaps(platform::TimerCaps& caps) {
    caps = g_caps;
    return g_capsReadable;
}

// Installs a fake timer device for one test.
class FakeTimerDevice {
public:
    FakeTimerDevice(unsigned int minimum, unsigned int maximum, bool readable = true) {
        // The values are in place before the source is switched, so no reader sees those of an
        // earlier test.
        g_caps = {minimum, maximum};
        g_capsReadable = readable;
        previous_ = platform::SetTimerCapsSource(&FakeCaps);
    }
    ~FakeTimerDevice() { platform::SetTimerCapsSource(previous_); }

private:
    platform::TimerCapsSource previous_;
};

// Atomic because the timer's thread writes them while the test's thread reads them.
std::atomic<int> g_calls{0};
std::atomic<bool> g_onOtherThread{true};
std::atomic<void*> g_user{nullptr};
// Not atomic, so it is set before the timer starts and left alone while callbacks run.
std::thread::id g_testThread;

void CountingCallback(unsigned int, unsigned int, void* user, std::uintptr_t, std::uintptr_t) {
    if (std::this_thread::get_id() == g_testThread) g_onOtherThread = false;
    g_user = user;
    // Counted last, so a test that sees the count also sees the user pointer stored above.
    ++g_calls;
}

}  // namespace

TEST(CTimerEvent, ResolutionFromTheDeviceCapabilities) {
    struct Case {
        unsigned int minimum, maximum, resolution;
    };
    // The wanted 10 ms is held within the device's range: a minimum of 15 raises it to 15, a
    // maximum of 8 lowers it to 8.
    for (const Case& c : {Case{1, 1000000, 10}, Case{15, 1000000, 15}, Case{1, 8, 8}, Case{10, 10, 10}}) {
        FakeTimerDevice device(c.minimum, c.maximum);
        CTimerEvent timer;
        EXPECT_EQ(timer.m_nResolution, c.resolution) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(timer.InitResolution(), 1);
        EXPECT_EQ(timer.m_nTimerId, 0u);
        EXPECT_EQ(timer.m_nPeriod, 0u);
    }
}

TEST(CTimerEvent, ThisSystemGivesTenMilliseconds) {
    CTimerEvent timer;
    // No fake here: the result depends on the real device's range including 10.
    EXPECT_EQ(timer.m_nResolution, 10u);
}

TEST(CTimerEvent, UnreadableCapabilitiesReportOnceAndNeverRun) {
    FakeTimerDevice device(1, 1000000, false);
    MessageBoxRecorder boxes;
    CTimerEvent timer;
    // Stops the test if no box was shown, since the next lines index the first one.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error In Resolution Timer Event !!!");
    EXPECT_EQ(boxes.boxes()[0].caption, "CTimerEvent");
    EXPECT_EQ(boxes.boxes()[0].flags, unsigned(platform::MbOk | platform::MbIconInformation));
    EXPECT_EQ(timer.m_nResolution, 0u);
    g_calls = 0;
    timer.Start(5, &CountingCallback);
    EXPECT_EQ(timer.m_nTimerId, 0u);
    EXPECT_EQ(timer.m_nPeriod, 0u);
    // Six periods of 5 ms, time enough for a wrongly started timer to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_calls.load(), 0);
    EXPECT_EQ(timer.Stop(), 0);
}

TEST(CTimerEvent, CallbacksArriveOnAnotherThreadUntilStopped) {
    g_testThread = std::this_thread::get_id();
    g_calls = 0;
    g_onOtherThread = true;
    g_user = nullptr;
    CTimerEvent timer;
    timer.Start(3, &CountingCallback);
    ASSERT_NE(timer.m_nTimerId, 0u);
    EXPECT_EQ(timer.m_nPeriod, 3u);
    // Waits for three calls but gives up after 2000 sleeps, so a dead timer fails the test instead
    // of hanging it.
    for (int i = 0; i < 2000 && g_calls.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(g_calls.load(), 3);
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(timer.m_nTimerId, 0u);
    const int stopped = g_calls.load();
    // More than six periods of 3 ms without a new call show that Stop really ended them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_calls.load(), stopped);
    EXPECT_TRUE(g_onOtherThread.load());
    // The callback's user value is the timer object itself.
    EXPECT_EQ(g_user.load(), &timer);
    EXPECT_EQ(timer.Stop(), 0);
}
