/*
 * Moves the ball's model smoothly between the positions it is given. SetNewPosition feeds samples
 * to m_Motion, Update turns them into the agent's position for the current frame rate, and Draw
 * puts the model there. Messages read or set that position, switch the ball on or off and choose
 * the box and wire drawing.
 */
#include "agents/CAgentBall.h"

#include "agents/AgentModel.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"

namespace {

constexpr float kModelDrop = 6.6f;  // the model's centre below the agent's position
constexpr float kModelTurn = 2.0f;

}  // namespace

CAgentBall::CAgentBall() {
    SetName("CAgentBall");
    m_nType = AGENT_BALL;
    m_bActive = 1;
    m_Position = CPoint3D(950.0f, 128.5f, 737.0f);
}

int CAgentBall::LoadModel(const char* file) {
    m_Model.Load(file);
    return 1;
}

void CAgentBall::SetNewPosition(const CPoint3D& position, float direction) {
    (void)direction;
    m_Motion.AddSample(position);
    // The agent is put on the previous sample, not the new one; Update moves it on from there.
    SetPosition(m_Motion.m_Previous);
}

void CAgentBall::Update() {
    if (!m_pWorld) return;
    CPoint3D out(0.0f, 0.0f, 0.0f);
    // Any result but 1 leaves the ball where it is, and out is ignored.
    if (m_Motion.Interpolate(m_pWorld->GetFrameRate(), out) == 1) SetPosition(out);
}

void CAgentBall::Draw() {
    if (!m_bActive) return;
    m_Model.SetPosition(GetX(), GetY() - kModelDrop, GetZ());
    m_Model.RotateZ(kModelTurn);
    RefreshModelBox(m_Model, m_Box, m_nBoxTick, 100);
    DrawAgentModel(m_Model, m_Box, m_bBoundingBox, m_bWireMesh);
}

void CAgentBall::ProcessMessage(CMAS_Message* message) {
    switch (message->m_nType) {
    case MSG_GET_BALL_POSITION:
        if (auto* p = MsgPointer<CPoint3D>(message->m_nP1)) *p = GetPosition();
        break;
    case MSG_SET_BALL_POSITION:
        if (const auto* p = MsgPointer<const CPoint3D>(message->m_nP1)) SetPositionXYZ(p->x, p->y, p->z);
        break;
    case MSG_ACTIVATE:
        SetActive(message->m_nP1 != 0 ? 1 : 0);
        // Samples from before the switch are dropped, on or off, so that no glide starts from an
        // old place.
        m_Motion.Reset();
        break;
    case MSG_SHOW_BOXES: m_bBoundingBox = static_cast<int>(message->m_nP1); break;
    case MSG_SHOW_WIRES: m_bWireMesh = static_cast<int>(message->m_nP1); break;
    default: break;
    }
}
