/*
 * Runs a periodic callback through a platform timer, with the resolution found at construction as
 * a gate: while it is 0, a start only clears the timer id, and a later stop then finds nothing to
 * do.
 */
#include "agents/CTimerEvent.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/PeriodicTimer.h"

CTimerEvent::CTimerEvent() : m_pTimer(std::make_unique<platform::PeriodicTimer>()) { InitResolution(); }

// The owner stops the timer first; the timer thread itself is joined with m_pTimer in any case.
CTimerEvent::~CTimerEvent() = default;

int CTimerEvent::InitResolution() {
    platform::TimerCaps caps;
    if (!platform::GetTimerCaps(caps)) {
        m_nResolution = 0;
        platform::MessageBox("Error In Resolution Timer Event !!!", "CTimerEvent",
                             platform::MbOk | platform::MbIconInformation);
        return 0;
    }
    // With a maximum of 1000, a minimum of 1 gives 10 and a minimum of 15 gives 15; a maximum of 5
    // gives 5.
    m_nResolution = std::min(std::max(caps.periodMin, 10u), caps.periodMax);
    return 1;
}

void CTimerEvent::Start(unsigned int periodMs, TimerCallback callback) {
    if (m_nResolution == 0) {
        m_nTimerId = 0;
        return;
    }
    m_nPeriod = periodMs;
    m_nTimerId = m_pTimer->Start(periodMs, [this, callback](unsigned int id) {
        if (callback) callback(id, 0, this, 0, 0);
    });
}

int CTimerEvent::Stop() {
    int result = 0;
    // Clearing the id makes a second stop return 0 without touching the timer.
    if (m_nTimerId != 0) {
        m_pTimer->Stop();
        m_nTimerId = 0;
        result = 1;
    }
    return result;
}
