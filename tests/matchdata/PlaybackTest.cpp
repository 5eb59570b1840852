/*
 * Drives the store's playback with timers that move only when a test advances them, so the number
 * of ticks the store sees is exact. Two times matter: the timer's fixed period, and m_nInterval,
 * the least time between two steps, which Accelerate halves and Decelerate doubles within limits.
 * A tick moves the cursor by at most one cycle, and only once the interval has passed since the
 * last step. The tests cover commands and their states, limits at both ends, failing timers, and
 * the filling of cycles as playback reaches them.
 */
#include <gtest/gtest.h>

#include "LogBuilder.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogDocument.h"
#include "platform/ManualUiTimers.h"

using platform::ManualUiTimers;

namespace {

// A document that can report having no view. The store then has no timer window, so starting
// playback sets the playing flag but leaves the timer id at 0.
class Document : public CLogDocument {
public:
    explicit Document(bool hasView = true) : hasView_(hasView) {}
    bool HasView() const override { return hasView_; }

private:
    bool hasView_;
};

class Playback : public testing::Test {
protected:
    Playback() {
        // Far from the last tick any earlier store saw: the first tick always steps.
        timers.Advance(5000);
        // Setting the count is enough to move the cursor, with no log loaded. 7000 leaves room for
        // the half changes tested up to cycle 6001.
        store.m_nCount = 7000;
    }

    bool TimerRunning() const { return timers.IsRunning(store.GetTimerWindow(), CLog3DManager::kTimerId); }
    // Ticks the playback timer n times.
    void Ticks(int n) { timers.Advance(static_cast<std::uint32_t>(n * store.m_nElapse)); }

    // Members are destroyed in reverse order, so the store goes first, while the document and the
    // timers still exist.
    ManualUiTimers timers;
    Document document;
    CLog3DManager store{&document};
};

}  // namespace

TEST_F(Playback, StartUsesTimerTwentyEveryThirtyThreeMilliseconds) {
    store.StartForward();
    EXPECT_EQ(store.m_nTimerId, CLog3DManager::kTimerId);
    EXPECT_EQ(timers.PeriodOf(store.GetTimerWindow(), 20), 33u);
    store.Stop();
    EXPECT_EQ(store.m_nTimerId, 0u);
    EXPECT_FALSE(TimerRunning());
}

// Every command from every state: the playing flag goes with a running timer, and a
// command either leaves the timer alone or starts it anew.
TEST_F(Playback, StateTable) {
    enum State { StoppedForward, StoppedBackward, PlayingForward, PlayingBackward };
    using Command = void (CLog3DManager::*)();
    // The arrays are indexed by State. Starting in the other direction during playback only turns
    // the direction round and keeps the timer, while a speed change starts the timer anew in all
    // four states.
    const struct {
        const char* what;
        Command command;
        State expected[4];
        bool restarts[4];
        int interval[4];  // from 100 in each state
    } rows[] = {
        {"StartForward", &CLog3DManager::StartForward, {PlayingForward, PlayingForward, PlayingForward, PlayingForward},
         {true, true, false, false}, {100, 100, 100, 100}},
        {"StartBackward", &CLog3DManager::StartBackward, {PlayingBackward, PlayingBackward, PlayingBackward, PlayingBackward},
         {true, true, false, false}, {100, 100, 100, 100}},
        {"Stop", &CLog3DManager::Stop, {StoppedForward, StoppedBackward, StoppedForward, StoppedBackward},
         {false, false, false, false}, {100, 100, 100, 100}},
        {"Accelerate", &CLog3DManager::Accelerate, {PlayingForward, PlayingBackward, PlayingForward, PlayingBackward},
         {true, true, true, true}, {50, 50, 50, 50}},
        {"Decelerate", &CLog3DManager::Decelerate, {PlayingForward, PlayingBackward, PlayingForward, PlayingBackward},
         {true, true, true, true}, {200, 200, 200, 200}},
        {"RestartAtNormalSpeed", &CLog3DManager::RestartAtNormalSpeed,
         {StoppedForward, StoppedBackward, PlayingForward, PlayingBackward}, {false, false, true, true}, {100, 100, 100, 100}},
    };
    for (const auto& row : rows) {
        for (int from = StoppedForward; from <= PlayingBackward; ++from) {
            // Commands that change the interval leave the store playing, so this Stop also puts
            // the interval back to 100 for the next round.
            store.Stop();
            store.m_bForward = from == StoppedForward || from == PlayingForward;
            // The comparison relies on the enum order, with both stopped states before the playing
            // ones.
            if (from >= PlayingForward) store.m_bForward ? store.StartForward() : store.StartBackward();
            // Taken after the set-up, so that only starts made by the command itself are counted.
            const int starts = timers.StartCount();
            (store.*row.command)();
            const State expected = row.expected[from];
            const bool playing = expected >= PlayingForward;
            EXPECT_EQ(store.m_bPlaying, playing ? 1 : 0) << row.what << " from " << from;
            EXPECT_EQ(TimerRunning(), playing) << row.what << " from " << from;
            EXPECT_EQ(store.m_bForward, expected == StoppedForward || expected == PlayingForward ? 1 : 0) << row.what << " from " << from;
            EXPECT_EQ(timers.StartCount() - starts, row.restarts[from] ? 1 : 0) << row.what << " from " << from;
            EXPECT_EQ(store.m_nInterval, row.interval[from]) << row.what << " from " << from;
            // A restart must replace the running timer, not add a second one.
            EXPECT_LE(timers.RunningCount(), 1);
        }
    }
}

TEST_F(Playback, CommandsOnAStoppedStore) {
    store.Accelerate();  // starts playback in the stored direction
    EXPECT_EQ(store.m_bPlaying, 1);
    EXPECT_EQ(store.m_bForward, 1);
    EXPECT_EQ(store.m_nInterval, 50);
    store.Stop();

    store.m_bForward = 0;
    store.Decelerate();
    EXPECT_EQ(store.m_bPlaying, 1);
    EXPECT_EQ(store.m_bForward, 0);
    EXPECT_EQ(store.m_nInterval, 200);
    store.Stop();

    store.m_nInterval = 25;
    store.Stop();  // stopped: not even the interval changes
    EXPECT_EQ(store.m_nInterval, 25);
    // Unlike Stop, this resets the interval of a stopped store too, yet it does not begin
    // playback.
    store.RestartAtNormalSpeed();
    EXPECT_EQ(store.m_nInterval, 100);
    EXPECT_EQ(store.m_bPlaying, 0);
    EXPECT_FALSE(TimerRunning());
}

TEST_F(Playback, IntervalSequences) {
    // Halving is integer division, so 25 gives 12, and at 3 the interval stays put. Doubling ends
    // in the same way: 1600 is kept, and so is 1536, the last value reached from 3.
    const struct {
        int from;
        bool faster;
        std::vector<int> sequence;
    } cases[] = {
        {100, true, {50, 25, 12, 6, 3, 3}},
        {100, false, {200, 400, 800, 1600, 1600}},
        {3, false, {6, 12, 24, 48, 96, 192, 384, 768, 1536, 1536}},
    };
    for (const auto& c : cases) {
        store.m_nInterval = c.from;
        for (int expected : c.sequence) {
            c.faster ? store.Accelerate() : store.Decelerate();
            EXPECT_EQ(store.m_nInterval, expected) << c.from;
        }
        EXPECT_EQ(timers.RunningCount(), 1);
        store.Stop();
    }
}

TEST_F(Playback, GotoAndStepsClampAtBothEnds) {
    store.m_nCount = 50;
    store.GotoCycle(10);
    store.Accelerate();
    // The jump is made during playback at 50 ms. It clamps to cycle 0 and also ends playback,
    // which brings the interval back to 100.
    store.GotoCycle(-5);
    EXPECT_EQ(store.m_nCursor, 0);
    EXPECT_EQ(store.m_bPlaying, 0);
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(store.m_nInterval, 100);

    store.GotoCycle(60);
    EXPECT_EQ(store.m_nCursor, 49);
    store.StepForward();
    EXPECT_EQ(store.m_nCursor, 49);
    store.StepBack();
    EXPECT_EQ(store.m_nCursor, 48);

    store.StartForward();
    store.StepBack();
    store.StepForward();
    EXPECT_EQ(store.m_nCursor, 48);  // nothing while playing
    store.Stop();

    store.GotoCycle(0);
    store.StepBack();
    EXPECT_EQ(store.m_nCursor, 0);

    // With no cycles even 0 is out of range, so the cursor becomes -1.
    store.m_nCount = 0;
    store.Rewind();
    EXPECT_EQ(store.m_nCursor, -1);
}

TEST_F(Playback, BackwardPlaybackRunsDownToCycleZeroAndStops) {
    store.GotoCycle(5);
    store.Accelerate();
    store.Accelerate();
    store.Accelerate();
    store.Accelerate();  // 6 ms: one step per tick
    store.StartBackward();
    Ticks(3);
    EXPECT_EQ(store.m_nCursor, 2);
    // Two more steps reach cycle 0. The spare ticks show that playback ends there by itself and
    // does not run below zero.
    Ticks(10);
    EXPECT_EQ(store.m_nCursor, 0);
    EXPECT_EQ(store.m_bPlaying, 0);
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(store.m_nInterval, 100);
}

TEST_F(Playback, OneStepPerIntervalAtMostOncePerTick) {
    store.StartForward();
    Ticks(1);
    EXPECT_EQ(store.m_nCursor, 1);
    Ticks(12);  // 100 ms at 33 ms a tick: every fourth tick steps
    EXPECT_EQ(store.m_nCursor, 4);
    store.Decelerate();
    store.Decelerate();  // 400 ms
    // Twelve ticks make 396 ms, just short of 400, so the step comes with the thirteenth, at 429
    // ms.
    Ticks(13);
    EXPECT_EQ(store.m_nCursor, 5);
}

TEST_F(Playback, HalfFlagFollowsPlaybackSteps) {
    store.GotoCycle(100);
    store.GotoCycle(4000);
    EXPECT_EQ(store.m_bFirstHalf, 1);  // jumps leave it
    store.StartForward();
    Ticks(1);
    EXPECT_EQ(store.m_nCursor, 4001);
    EXPECT_EQ(store.m_bFirstHalf, 0);
    store.Stop();

    // The cycle stepped to decides the flag: 2999 sets it, 3000 and 6000 clear it, and 6001 sets
    // it again, which pins both ends of the span.
    const struct {
        int from, to;
        int half;
    } steps[] = {{2998, 2999, 1}, {2999, 3000, 0}, {5999, 6000, 0}, {6000, 6001, 1}};
    for (const auto& s : steps) {
        store.GotoCycle(s.from);
        store.m_nInterval = 3;  // a stop puts it back to 100
        store.StartForward();
        // At 3 ms between steps a single 33 ms tick is enough, even right after the previous
        // round's step.
        Ticks(1);
        EXPECT_EQ(store.m_nCursor, s.to);
        EXPECT_EQ(store.m_bFirstHalf, s.half) << s.to;
        store.Stop();
    }
}

TEST_F(Playback, ResetStopsWithoutKillingTheTimer) {
    store.GotoCycle(7);
    store.StartForward();
    store.Reset();
    EXPECT_EQ(store.m_bPlaying, 0);
    EXPECT_TRUE(TimerRunning());
    store.m_nCount = 100;
    store.GotoCycle(7);
    Ticks(10);
    EXPECT_EQ(store.m_nCursor, 7);  // ticks while stopped only refresh the last tick
    store.StartForward();
    // The timer left running by Reset is replaced, so there is still just one.
    EXPECT_EQ(timers.RunningCount(), 1);
    // The idle ticks kept the last tick current, so a whole interval must pass first: three ticks
    // make 99 ms, and the fourth steps.
    Ticks(4);
    EXPECT_EQ(store.m_nCursor, 8);
}

TEST_F(Playback, FailuresOfTheTimerAndTheWindow) {
    // A timer that fails to start still leaves the store marked as playing, with timer id 0. The
    // cursor then stays where it is, and Stop must still clear the flag.
    timers.SetFailStarts(true);
    store.StartForward();
    EXPECT_EQ(store.m_bPlaying, 1);
    EXPECT_EQ(store.m_nTimerId, 0u);
    Ticks(10);
    EXPECT_EQ(store.m_nCursor, 0);
    store.Stop();
    EXPECT_EQ(store.m_bPlaying, 0);
    timers.SetFailStarts(false);

    Document noView(false);
    CLog3DManager viewless(&noView);
    viewless.m_nCount = 10;
    viewless.StartForward();
    EXPECT_EQ(viewless.m_bPlaying, 1);
    EXPECT_EQ(viewless.GetTimerWindow(), nullptr);
    EXPECT_EQ(viewless.m_nTimerId, 0u);

    // Shutting down: the timer goes with the window, the store still stops.
    store.StartForward();
    // The query is shared by the whole program, so the former one goes back right after Stop.
    auto former = platform::SetMainWindowQuery([] { return false; });
    store.Stop();
    platform::SetMainWindowQuery(former);
    EXPECT_EQ(store.m_bPlaying, 0);
    EXPECT_TRUE(TimerRunning());
}

TEST_F(Playback, PlaybackFillsTheCyclesItReaches) {
    logbuilder::LogWriter w;
    w.UlgHeader(3);
    for (int t = 1; t <= 10; ++t) {
        UlgShowPayload s = logbuilder::V3Show(static_cast<unsigned>(t));
        logbuilder::SetV3Ball(s, t, 0);
        w.V3Show(s);
    }
    auto ar = w.Reader();
    store.Serialize(*ar);
    ASSERT_EQ(store.m_nCount, 10);
    // Loading has already filled cycle 0, before any playback.
    EXPECT_NE(store.GetBallState(0), nullptr);
    EXPECT_EQ(store.GetBallState(1), nullptr);  // filled only when reached
    store.m_nInterval = 3;
    store.StartForward();
    Ticks(3);
    ASSERT_NE(store.GetBallState(3), nullptr);
    // The show of time t becomes cycle t - 1, so cycle 3 holds time 4 and its ball x of 4.
    EXPECT_EQ(store.GetBallState(3)->m_FieldPos.x, 4.0f);
    EXPECT_EQ(store.GetBallState(4), nullptr);

    // This wrong value would survive if a cycle filled once were passed over the next time.
    store.GetBallState(3)->m_FieldPos.x = -1;
    store.Stop();
    store.GotoCycle(50);  // clamps to the last cycle without filling it
    EXPECT_EQ(store.GetBallState(9), nullptr);
    store.GotoCycle(3);
    EXPECT_EQ(store.GetBallState(3)->m_FieldPos.x, 4.0f);  // filled again each time it is reached
}
