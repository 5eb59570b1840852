/*
 * Keeps, for each owner, the list of timer ids it has running, and passes starts, stops and ticks
 * between the owner and one process-wide backend. An id enters the list only after the backend has
 * accepted it. Ticks for ids that are not listed are dropped, so a tick arriving after KillTimer
 * reaches no handler.
 */
#include "platform/UiTimer.h"

#include <algorithm>

namespace platform {
namespace {

UiTimerBackend* g_backend = nullptr;
std::function<bool()> g_mainWindowQuery;

}  // namespace

UiTimerBackend* SetUiTimerBackend(UiTimerBackend* backend) {
    UiTimerBackend* former = g_backend;
    g_backend = backend;
    return former;
}

UiTimer::~UiTimer() {
    if (g_backend) {
        for (unsigned id : running_) g_backend->StopTimer(this, id);
    }
}

unsigned UiTimer::SetTimer(unsigned id, unsigned periodMs) {
    if (id == 0 || !g_backend || !g_backend->StartTimer(this, id, periodMs)) {
        // A failed restart leaves no timer of that id behind.
        KillTimer(id);
        return 0;
    }
    if (!IsRunning(id)) running_.push_back(id);
    return id;
}

bool UiTimer::KillTimer(unsigned id) {
    const auto it = std::find(running_.begin(), running_.end(), id);
    if (it == running_.end()) return false;
    // Erased before the backend is called, so a tick raised from within StopTimer already finds
    // the id gone.
    running_.erase(it);
    if (g_backend) g_backend->StopTimer(this, id);
    return true;
}

bool UiTimer::IsRunning(unsigned id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void UiTimer::Tick(unsigned id) {
    if (IsRunning(id) && onTick_) onTick_(id);
}

bool ApplicationHasMainWindow() { return g_mainWindowQuery ? g_mainWindowQuery() : true; }

std::function<bool()> SetMainWindowQuery(std::function<bool()> query) {
    std::function<bool()> former = std::move(g_mainWindowQuery);
    g_mainWindowQuery = std::move(query);
    return former;
}

}  // namespace platform
