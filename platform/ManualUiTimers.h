#pragma once
#include <cstdint>
#include <vector>

#include "platform/TickCount.h"
#include "platform/UiTimer.h"

// A user-interface timer backend for tests, driven by hand. While it lives it is the
// installed backend and the tick count reads its clock, which only moves on Advance. The
// clock carries on from one instance to the next, so it never runs backwards.
namespace platform {

class ManualUiTimers : public UiTimerBackend {
public:
    ManualUiTimers();
    ~ManualUiTimers() override;
    ManualUiTimers(const ManualUiTimers&) = delete;
    ManualUiTimers& operator=(const ManualUiTimers&) = delete;

    bool StartTimer(UiTimer* owner, unsigned id, unsigned periodMs) override;
    void StopTimer(UiTimer* owner, unsigned id) override;

    // Moves the clock on millisecond by millisecond, ticking every timer whose period has
    // passed since it started or last ticked.
    void Advance(std::uint32_t ms);
    // Ticks every running timer once, without moving the clock.
    void TickAll();

    bool IsRunning(const UiTimer* owner, unsigned id) const;
    unsigned PeriodOf(const UiTimer* owner, unsigned id) const;  // 0 when not running
    int RunningCount() const { return static_cast<int>(timers_.size()); }
    int StartCount() const { return starts_; }
    // Makes every further start fail (a system out of timers).
    void SetFailStarts(bool fail) { failStarts_ = fail; }

    static std::uint32_t Now();

private:
    struct Timer {
        UiTimer* owner;
        unsigned id;
        unsigned period;
        std::uint32_t due;
        std::uint64_t serial;
    };
    const Timer* Find(const UiTimer* owner, unsigned id) const;
    void Fire(std::vector<Timer> due);

    std::vector<Timer> timers_;
    std::uint64_t nextSerial_ = 1;
    int starts_ = 0;
    bool failStarts_ = false;
    UiTimerBackend* previousBackend_;
    TickSource previousSource_;
};

}  // namespace platform
