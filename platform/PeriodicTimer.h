#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// The periodic timer thread: one callback every period on a thread of its own until stopped.
namespace platform {

// What the timer device offers, in milliseconds.
struct TimerCaps {
    unsigned int periodMin = 0;
    unsigned int periodMax = 0;
};

using TimerCapsSource = bool (*)(TimerCaps& caps);

// The timer capabilities: a minimum of 1 ms and a large maximum; false when the system
// clock's resolution cannot be read.
bool GetTimerCaps(TimerCaps& caps);

// Replaces the capabilities query (tests); nullptr restores the system's. Returns the former.
TimerCapsSource SetTimerCapsSource(TimerCapsSource source);

class PeriodicTimer {
public:
    using Callback = std::function<void(unsigned int timerId)>;

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts calling back every periodMs (at least 1) on a new thread, the first call one
    // period from now. A running timer is stopped first. Returns the timer's id (never 0),
    // or 0 when no thread could be started.
    unsigned int Start(unsigned int periodMs, Callback callback);

    // Stops the thread and waits for a callback under way to return. True when a timer ran.
    // Never call it from the callback itself.
    bool Stop();

    bool IsRunning() const { return m_Thread.joinable(); }

private:
    void Run(unsigned int id, unsigned int periodMs, const Callback& callback);

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bStopping = false;
    std::thread m_Thread;
};

}  // namespace platform
