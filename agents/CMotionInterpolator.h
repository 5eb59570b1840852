#pragma once
#include <cstdint>

#include "common/Point3D.h"

// Smooths an agent's position between match cycles: each cycle brings a sample, and every
// frame returns the point reached on the straight stretch from the previous sample to the
// newest, travelled in about one mean sample interval. Positions only; not thread-safe (its
// agent's calls all run under the world's lock).
class CMotionInterpolator {
public:
    static constexpr double kNoSample = -999.0;

    CMotionInterpolator();

    void AddSample(const CPoint3D& position);
    // Advances by one frame of 1000 / fps ms: 1 with out set, or 0 (out untouched) when there
    // is nothing to move.
    int Interpolate(float fps, CPoint3D& out);
    // Forgets the samples; the next one starts afresh.
    void Reset();

    double m_dInterval = kNoSample;
    std::uint32_t m_nLastTick = 0;
    CPoint3D m_Current{0.0f, 0.0f, 0.0f};
    CPoint3D m_Previous{0.0f, 0.0f, 0.0f};
    double m_dHeading = 0.0;
    double m_dDistance = 0.0;
    double m_dProgress = 0.0;
};
