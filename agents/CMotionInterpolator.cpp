/*
 * Smooths a position that arrives in samples into one position per frame. AddSample lays a
 * straight leg from the last sample to the new one and averages the time between samples.
 * Interpolate then moves along that leg by one frame's share per call and holds at its end until
 * the next sample.
 */
#include "agents/CMotionInterpolator.h"

#include <algorithm>
#include <cmath>

#include "common/Point2D.h"
#include "platform/TickCount.h"

namespace {

// pi / 180 rounded to single precision.
constexpr double kRadiansPerDegree = 0.01745329238474369;

}  // namespace

CMotionInterpolator::CMotionInterpolator() : m_nLastTick(platform::GetTickCount()) {}

void CMotionInterpolator::AddSample(const CPoint3D& position) {
    const double elapsed = static_cast<std::uint32_t>(platform::GetTickCount() - m_nLastTick);
    // The first sample makes a leg of length 0, so Interpolate returns 0 until a later one differs
    // in x or z.
    if (m_dInterval == kNoSample) {
        m_Current = m_Previous = position;
        m_dDistance = m_dProgress = 0.0;
        m_dInterval = elapsed;
    }
    const double interval = (elapsed + m_dInterval) * 0.5;
    m_Previous = m_Current;
    m_Current = position;
    m_dProgress = 0.0;
    const CPoint2D from(m_Previous.x, m_Previous.z);
    const CPoint2D to(m_Current.x, m_Current.z);
    m_dDistance = CPoint2D::Distance(from, to);
    if (m_dDistance > 0.0) m_dHeading = CPoint2D::AngleTo(from, to);
    m_dInterval = interval;
    m_nLastTick = platform::GetTickCount();
}

int CMotionInterpolator::Interpolate(float fps, CPoint3D& out) {
    const double frame = 1000.0 / fps;
    // At 50 fps, with an interval of 100 ms and a distance of 2, a call moves 20 / 100 * 2 = 0.4.
    const double step = frame / m_dInterval * m_dDistance;
    if (!(step > 0.0)) return 0;
    m_dProgress = std::min(m_dProgress + step, m_dDistance);
    if (m_dProgress == m_dDistance) {
        out = m_Current;
    } else {
        const double h = m_dHeading * kRadiansPerDegree;
        out.x = static_cast<float>(m_Previous.x + std::cos(h) * m_dProgress);
        out.y = m_Previous.y;
        out.z = static_cast<float>(m_Previous.z + std::sin(h) * m_dProgress);
    }
    return 1;
}

void CMotionInterpolator::Reset() {
    m_dProgress = m_dDistance;
    m_Previous = m_Current;
    m_dInterval = kNoSample;
}
