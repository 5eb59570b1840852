#pragma once
#include <cstdint>

#include "agents/CMAS_Agent.h"

// One of the ten camera operators. Pan, tilt and zoom are each a base (from the camera's
// preset) plus an offset that steps towards a target within limits. Once a second it rates
// its view of the ball (lower is better) and reports the score to the director.
class CAgentCameraman : public CMAS_Agent {
public:
    static constexpr int kAxes = 10;
    enum Axis { AXIS_PAN = 0, AXIS_TILT = 1, AXIS_ZOOM = 2 };

    CAgentCameraman();

    void ResetLimits();
    void ProcessMessage(CMAS_Message* message) override;
    void Update() override;

    float GetPan() const { return m_fBase[AXIS_PAN] + m_fOffset[AXIS_PAN]; }
    float GetTilt() const { return m_fBase[AXIS_TILT] + m_fOffset[AXIS_TILT]; }
    float GetZoom() const { return m_fBase[AXIS_ZOOM] + m_fOffset[AXIS_ZOOM]; }

    int m_nCamera = 0;
    float m_fViewRange = 1000.0f;
    int m_bConfigured = 0;
    int m_bAutoZoom = 1;
    float m_fAutoZoomStep = 0.0f;
    std::uint32_t m_dwAutoZoomTick = 0;
    float m_fBase[kAxes];
    float m_fOffset[kAxes];
    float m_fMin[kAxes];
    float m_fMax[kAxes];
    float m_fStep[kAxes];
    float m_fTarget[kAxes];
    float m_fScore = 0.0f;
    CMAS_Agent* m_pBall = nullptr;
    CMAS_Agent* m_pDirector = nullptr;
    std::uint32_t m_dwReportTick = 0;

private:
    void StepAxis(int axis);
};
