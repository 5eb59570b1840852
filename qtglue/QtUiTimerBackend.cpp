/*
 * Keeps a QTimer for each owner and id and passes its timeouts to the owner's Tick. Backends nest,
 * so they must end in the reverse order of their creation.
 */
#include "qtglue/QtUiTimerBackend.h"

#include <QTimer>

QtUiTimerBackend::QtUiTimerBackend() : previousBackend_(platform::SetUiTimerBackend(this)) {}

QtUiTimerBackend::~QtUiTimerBackend() { platform::SetUiTimerBackend(previousBackend_); }

// A restart reuses the running QTimer, so a tick handler may restart its own timer.
bool QtUiTimerBackend::StartTimer(platform::UiTimer* owner, unsigned id, unsigned periodMs) {
    std::unique_ptr<QTimer>& timer = timers_[{owner, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        // The raw owner pointer is kept here, so an owner must stop its timers before it goes.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [owner, id] { owner->Tick(id); });
    }
    timer->start(static_cast<int>(periodMs));
    if (timer->isActive()) return true;
    timers_.erase({owner, id});
    return false;
}

void QtUiTimerBackend::StopTimer(platform::UiTimer* owner, unsigned id) { timers_.erase({owner, id}); }
