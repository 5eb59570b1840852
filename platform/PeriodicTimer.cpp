/*
 * Runs a callback at a steady beat on a thread per timer. Start joins any former thread, clears
 * the stop flag and launches Run; Stop sets the flag under the mutex, wakes the wait and joins.
 */
#include "platform/PeriodicTimer.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <system_error>

namespace platform {
namespace {

bool SystemTimerCaps(TimerCaps& caps) {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
    caps.periodMin = 1;
    caps.periodMax = 1000000;
    return true;
}

std::atomic<TimerCapsSource> g_capsSource{&SystemTimerCaps};
std::atomic<unsigned int> g_nextId{1};

}  // namespace

bool GetTimerCaps(TimerCaps& caps) { return g_capsSource.load()(caps); }

TimerCapsSource SetTimerCapsSource(TimerCapsSource source) {
    return g_capsSource.exchange(source ? source : &SystemTimerCaps);
}

PeriodicTimer::~PeriodicTimer() { Stop(); }

unsigned int PeriodicTimer::Start(unsigned int periodMs, Callback callback) {
    Stop();
    if (periodMs == 0) periodMs = 1;
    unsigned int id = g_nextId.fetch_add(1);
    // The counter can wrap to 0, which is reserved for failure.
    if (id == 0) id = g_nextId.fetch_add(1);
    {
        std::lock_guard lock(m_Mutex);
        m_bStopping = false;
    }
    try {
        m_Thread = std::thread([this, id, periodMs, cb = std::move(callback)] { Run(id, periodMs, cb); });
    } catch (const std::system_error&) {
        return 0;
    }
    return id;
}

bool PeriodicTimer::Stop() {
    if (!m_Thread.joinable()) return false;
    {
        std::lock_guard lock(m_Mutex);
        m_bStopping = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
    return true;
}

void PeriodicTimer::Run(unsigned int id, unsigned int periodMs, const Callback& callback) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = clock::now() + period;
    std::unique_lock lock(m_Mutex);
    for (;;) {
        // The predicate is tested before waiting, so a stop requested during the callback is not
        // missed.
        if (m_Wake.wait_until(lock, next, [this] { return m_bStopping; })) return;
        // The callback runs unlocked so that Stop can set the flag meanwhile.
        lock.unlock();
        if (callback) callback(id);
        lock.lock();
        // Keep the beat; after a long callback start afresh instead of firing a burst.
        next += period;
        const auto now = clock::now();
        // With period 10 and a beat at 100, a callback ending at 105 keeps the next beat at 110;
        // one ending at 135 moves it to 145.
        if (next < now) next = now + period;
    }
}

}  // namespace platform
