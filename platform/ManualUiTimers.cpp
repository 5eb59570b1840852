/*
 * Keeps a list of running timers and fires them from a clock that the caller moves. The
 * constructor installs the object as backend and tick source and the destructor puts the former
 * ones back, so nested instances must end in reverse order. Advance and TickAll hand Fire a copy,
 * because handlers may change the list meanwhile.
 */
#include "platform/ManualUiTimers.h"

#include <algorithm>

namespace platform {
namespace {

std::uint32_t g_clock = 1;

}  // namespace

std::uint32_t ManualUiTimers::Now() { return g_clock; }

ManualUiTimers::ManualUiTimers()
    : previousBackend_(SetUiTimerBackend(this)), previousSource_(SetTickSource(&ManualUiTimers::Now)) {}

ManualUiTimers::~ManualUiTimers() {
    SetUiTimerBackend(previousBackend_);
    SetTickSource(previousSource_);
}

bool ManualUiTimers::StartTimer(UiTimer* owner, unsigned id, unsigned periodMs) {
    if (failStarts_) return false;
    ++starts_;
    StopTimer(owner, id);
    // A period of 0 would be due at the current clock value, which Advance has already passed.
    const unsigned period = std::max(1u, periodMs);
    timers_.push_back({owner, id, period, g_clock + period, nextSerial_++});
    return true;
}

void ManualUiTimers::StopTimer(UiTimer* owner, unsigned id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == owner && t.id == id; });
}

const ManualUiTimers::Timer* ManualUiTimers::Find(const UiTimer* owner, unsigned id) const {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.owner == owner && t.id == id; });
    return it == timers_.end() ? nullptr : &*it;
}

bool ManualUiTimers::IsRunning(const UiTimer* owner, unsigned id) const { return Find(owner, id) != nullptr; }

unsigned ManualUiTimers::PeriodOf(const UiTimer* owner, unsigned id) const {
    const Timer* t = Find(owner, id);
    return t ? t->period : 0;
}

// A tick handler may stop or restart timers: each due timer fires only while that very
// start of it still runs.
void ManualUiTimers::Fire(std::vector<Timer> due) {
    for (const Timer& d : due) {
        const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.serial == d.serial; });
        if (it == timers_.end()) continue;
        // Set before Tick, since the handler may change the list and leave the iterator dangling.
        it->due = g_clock + it->period;
        d.owner->Tick(d.id);
    }
}

void ManualUiTimers::Advance(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) {
        ++g_clock;
        std::vector<Timer> due;
        for (const Timer& t : timers_) {
            // Equality is enough because the clock moves by one: period 3 started at 10 fires at
            // 13, then 16.
            if (t.due == g_clock) due.push_back(t);
        }
        if (!due.empty()) Fire(std::move(due));
    }
}

void ManualUiTimers::TickAll() { Fire(timers_); }

}  // namespace platform
