#pragma once
#include <cstdint>
#include <memory>

namespace platform {
class PeriodicTimer;
}

// The multimedia timer: a periodic event whose callback runs on a thread of its own. The
// resolution is fixed at construction from the timer device's capabilities.
class CTimerEvent {
public:
    // Timer id, message (always 0), user data (this object), two reserved words (0).
    using TimerCallback = void (*)(unsigned int timerId, unsigned int msg, void* user, std::uintptr_t dw1,
                                   std::uintptr_t dw2);

    CTimerEvent();
    ~CTimerEvent();
    CTimerEvent(const CTimerEvent&) = delete;
    CTimerEvent& operator=(const CTimerEvent&) = delete;

    // 1 with the resolution min(max(minimum, 10), maximum); 0 after a message box when the
    // capabilities cannot be read (the resolution is then 0 and no timer will run).
    int InitResolution();

    // Starts the periodic event; with no resolution nothing happens. The timer id tells
    // whether it runs.
    void Start(unsigned int periodMs, TimerCallback callback);

    // 1 when a running event was stopped, else 0. Blocks until a callback under way returns.
    int Stop();

    unsigned int m_nResolution = 0;
    unsigned int m_nTimerId = 0;
    unsigned int m_nPeriod = 0;
    // Whatever the callback needs to find its work through the user data; set before Start.
    void* m_pOwner = nullptr;

private:
    std::unique_ptr<platform::PeriodicTimer> m_pTimer;
};
