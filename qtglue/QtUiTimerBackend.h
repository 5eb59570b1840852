#pragma once
#include <map>
#include <memory>
#include <utility>

#include "platform/UiTimer.h"

class QTimer;

// The user-interface timers of the programs: one QTimer per (owner, id), ticking on the
// thread whose event loop runs them. While it lives it is the installed backend.
class QtUiTimerBackend : public platform::UiTimerBackend {
public:
    QtUiTimerBackend();
    ~QtUiTimerBackend() override;
    QtUiTimerBackend(const QtUiTimerBackend&) = delete;
    QtUiTimerBackend& operator=(const QtUiTimerBackend&) = delete;

    bool StartTimer(platform::UiTimer* owner, unsigned id, unsigned periodMs) override;
    void StopTimer(platform::UiTimer* owner, unsigned id) override;

    int RunningCount() const { return static_cast<int>(timers_.size()); }

private:
    std::map<std::pair<platform::UiTimer*, unsigned>, std::unique_ptr<QTimer>> timers_;
    platform::UiTimerBackend* previousBackend_;
};
