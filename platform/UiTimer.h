#pragma once
#include <functional>
#include <vector>

// Repeating timers whose ticks arrive on the user-interface thread, like a window's timers:
// each owner starts timers by id, starting an id again replaces the running one, and the
// owner's tick handler receives the id. The programs install a backend over their event
// loop; tests install ManualUiTimers. Without a backend no timer can be started.
namespace platform {

class UiTimer;

class UiTimerBackend {
public:
    virtual ~UiTimerBackend() = default;
    // Starts or replaces the timer (owner, id); false when it cannot be started.
    virtual bool StartTimer(UiTimer* owner, unsigned id, unsigned periodMs) = 0;
    // Stops the timer (owner, id); an unknown timer is ignored.
    virtual void StopTimer(UiTimer* owner, unsigned id) = 0;
};

// Installs a backend (nullptr for none) and returns the former one.
UiTimerBackend* SetUiTimerBackend(UiTimerBackend* backend);

class UiTimer {
public:
    using TickHandler = std::function<void(unsigned id)>;

    explicit UiTimer(TickHandler onTick) : onTick_(std::move(onTick)) {}
    ~UiTimer();
    UiTimer(const UiTimer&) = delete;
    UiTimer& operator=(const UiTimer&) = delete;

    // Starts a repeating timer, replacing a running one of the same id (id 0 is refused).
    // Returns the id, or 0 when no timer could be started.
    unsigned SetTimer(unsigned id, unsigned periodMs);
    // Stops the timer; false when it was not running.
    bool KillTimer(unsigned id);
    bool IsRunning(unsigned id) const;

    // Called by the backend on the user-interface thread for each tick of timer id.
    void Tick(unsigned id);

private:
    TickHandler onTick_;
    std::vector<unsigned> running_;
};

// Whether the application still has its main window (false during shut-down). The programs
// install the query; without one the answer is true.
bool ApplicationHasMainWindow();
std::function<bool()> SetMainWindowQuery(std::function<bool()> query);

}  // namespace platform
