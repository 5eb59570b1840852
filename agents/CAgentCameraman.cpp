/*
 * Turns a camera preset and the ball's position into a moving view and a score for it. A preset
 * message fills the bases and sets m_bConfigured, without which Update does nothing; the answer
 * registers the cameraman with the director. Once the ball is found, Update rates the view, may
 * set a new zoom target, moves the three axes one step and reports the score when it is due.
 */
#include "agents/CAgentCameraman.h"

#include <cmath>

#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "agents/CameraPreset.h"
#include "platform/TickCount.h"

namespace {

constexpr double kPerDegreeOff = 0.011111111f;  // 1/90
constexpr double kPerUnitAway = 0.003125f;      // 1/320
constexpr std::uint32_t kIntervalMs = 1000;

}  // namespace

CAgentCameraman::CAgentCameraman() {
    m_strName = "CAgentCameraman";
    m_nType = AGENT_CAMERAMAN;
    ResetLimits();
}

void CAgentCameraman::ResetLimits() {
    for (int i = 0; i < kAxes; ++i) {
        m_fBase[i] = 0.0f;
        m_fOffset[i] = 0.0f;
        m_fMin[i] = 0.0f;
        m_fMax[i] = 999.0f;
        m_fStep[i] = 0.5f;
        m_fTarget[i] = 0.0f;
    }
    m_fMin[AXIS_PAN] = -45.0f;
    m_fMax[AXIS_PAN] = 45.0f;
    m_fMin[AXIS_TILT] = -25.0f;
    m_fMax[AXIS_TILT] = 25.0f;
    m_fBase[AXIS_ZOOM] = 0.6f;
    m_fStep[AXIS_ZOOM] = 0.002f;
    // These bound the offset, not the zoom itself: a base of 0.6 allows 0.15 to 0.6.
    m_fMin[AXIS_ZOOM] = -0.45f;
    m_fMax[AXIS_ZOOM] = 0.0f;
}

void CAgentCameraman::ProcessMessage(CMAS_Message* message) {
    switch (message->m_nType) {
    case MSG_CAMERA_PRESET: {
        const auto* row = MsgPointer<const CameraPreset>(message->m_nP1);
        if (row != nullptr && row->nCamera == m_nCamera) {
            ResetLimits();
            SetPositionXYZ(row->x, row->y, row->z);
            m_fBase[AXIS_PAN] = row->pan;
            m_fBase[AXIS_TILT] = row->tilt;
            m_fBase[AXIS_ZOOM] = row->zoom;
            m_bConfigured = 1;
        }
        // Sent even when the row is null or for another camera, so the registration does not
        // depend on a matching preset.
        if (m_pWorld != nullptr)
            m_pWorld->PostMsgToType(AGENT_DIRECTOR, nullptr, MSG_CAMERAMAN_REGISTER, m_nCamera, MsgParamOf(this));
        break;
    }
    case MSG_RESET_CAMERAS: ResetLimits(); break;
    case MSG_AUTO_ZOOM: m_bAutoZoom = message->m_nP1 != 0 ? 1 : 0; break;
    default: break;
    }
}

// A target of 0 means none. The last step is cut so that the value lands on the target instead of
// swinging round it: at base 180, offset 9.8 and step 0.5, a target of 190 gives offset 10, not
// 10.3.
void CAgentCameraman::StepAxis(int axis) {
    float& offset = m_fOffset[axis];
    const float base = m_fBase[axis];
    const float target = m_fTarget[axis];
    const float value = base + offset;
    if (value != target && target != 0.0f) {
        if (value < target) {
            offset += m_fStep[axis];
            if (base + offset > target) offset = target - base;
        } else {
            offset -= m_fStep[axis];
            if (base + offset < target) offset = target - base;
        }
    }
    if (offset > m_fMax[axis])
        offset = m_fMax[axis];
    else if (offset < m_fMin[axis])
        offset = m_fMin[axis];
}

void CAgentCameraman::Update() {
    if (!m_bConfigured || m_pWorld == nullptr) return;
    if (m_pDirector == nullptr) m_pDirector = m_pWorld->FindAgent(AGENT_DIRECTOR);
    if (m_pBall == nullptr) m_pBall = m_pWorld->FindAgent(AGENT_BALL);
    if (m_pBall == nullptr) return;

    const CPoint3D p = GetPosition();
    const CPoint3D b = m_pBall->GetPosition();
    const double heading = 360.0 - CPoint3D::AngleTo(p, b);
    const double distance = CPoint3D::Distance(p, b);
    // One point, plus one per 90 degrees off the ball and one per 320 units away: pointing at a
    // ball 160 units away gives 1.5, or 1.8 after the factor 1.2 below.
    double score = std::fabs(heading - (GetPan() - 90.0)) * kPerDegreeOff + 1.0 + distance * kPerUnitAway;
    if (m_nCamera == 1 || m_nCamera == 5 || m_nCamera >= 6) score *= 1.2;
    m_fScore = static_cast<float>(score);

    const std::uint32_t now = platform::GetTickCount();
    if (m_bAutoZoom && static_cast<std::uint32_t>(now - m_dwAutoZoomTick) > kIntervalMs) {
        const float step = distance > 300.0 ? 0.15f : distance > 220.0 ? 0.05f : 0.0f;
        const float before = m_fAutoZoomStep;
        m_fAutoZoomStep = step;
        if (step != before) {
            // Only a change of distance band sets a target, so a zoom steered by the director
            // stays until then. With a base of 0.6 a ball 250 units away gives 0.55; within 220
            // the target is the base again.
            m_fTarget[AXIS_ZOOM] = m_fBase[AXIS_ZOOM] - step;
            m_dwAutoZoomTick = now;
        }
    }

    for (int axis : {AXIS_PAN, AXIS_TILT, AXIS_ZOOM}) StepAxis(axis);

    if (static_cast<std::uint32_t>(now - m_dwReportTick) > kIntervalMs) {
        m_pWorld->PostMsgEx(m_pDirector, this, MSG_CAMERA_SCORE, m_fScore, 0.0f);
        m_dwReportTick = now;
    }
}
