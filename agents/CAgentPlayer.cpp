/*
 * Shows a player between cycles: a new position becomes a motion sample and a pair of field
 * positions in metres, and Update derives from them the place to draw and the animation to play.
 * Init must have run before there is any animation; until then ChooseAnimation returns 0.
 * Activation by message hands over the view triangle, and while that is set Update decides whether
 * the player is active, which Draw obeys.
 */
#include "agents/CAgentPlayer.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "agents/AgentModel.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "platform/TickCount.h"

namespace {

struct BodyRow {
    int id;
    int animation;
    float ms;
};

// Sequences: standing 1, running 9, sprinting 11, kick while sprinting 12, the goalie near the
// ball 6, walking 7, kicks 16 and 17, kick while running 18; the rest are declared only.
constexpr BodyRow kSequences[] = {
    {1, 0, 100},    {9, 5, 1000},  {11, 8, 766},  {12, 9, 766},  {6, 10, 500},  {15, 11, 6966},
    {13, 12, 12900}, {14, 13, 9900}, {5, 14, 3333}, {4, 15, 3333}, {3, 16, 3333}, {7, 17, 200},
    {8, 19, 200},   {16, 22, 200},  {17, 23, 200},  {18, 24, 766},
};
constexpr BodyRow kTransitions[] = {
    {21, 1, 266}, {23, 2, 266}, {25, 3, 766}, {24, 4, 266}, {28, 6, 766}, {22, 7, 266}, {29, 20, 500}, {30, 21, 500},
};

enum Sequence : int { SEQ_STAND = 1, SEQ_NEAR_BALL = 6, SEQ_WALK = 7, SEQ_RUN = 9, SEQ_SPRINT = 11,
                      SEQ_KICK_SPRINT = 12, SEQ_KICK_SIDE = 16, SEQ_KICK = 17, SEQ_KICK_RUN = 18 };

constexpr int kStateKickOrFault = 0x06;
// Used with the offsets in SetNewPosition: x = 1110 is 160 units from 950 and gives about 52.6 m.
constexpr float kMetresPerUnitX = 0.32850242f;
constexpr float kMetresPerUnitZ = 0.328125f;
constexpr std::uint32_t kTriangleTestMs = 100;
constexpr double kNearBall = 100.0;

}  // namespace

CAgentPlayer::CAgentPlayer() {
    SetName("CAgentPlayer");
    m_nType = AGENT_PLAYER;
    m_bActive = 0;
    m_nSampleTick = platform::GetTickCount();
}

CAgentPlayer::~CAgentPlayer() {
    SetActive(0);
    // m_pBodyAnim was built on the raw pointer of m_pAnimObject, so it is stopped and released
    // first.
    if (m_pBodyAnim) {
        m_pBodyAnim->PlaySequence(SEQ_STAND, 1);
        m_pBodyAnim->StopCurrent();
        m_pBodyAnim.reset();
    }
    m_pAnimObject.reset();
}

// m_nType must be set before this call, because it selects the second team's shirt and leg
// textures; the constructor leaves AGENT_PLAYER. The model is loaded first, since the texture
// changes and the animation object work on it.
int CAgentPlayer::Init(const char* modelFile, int shirt) {
    m_Model.Load(modelFile);
    m_nShirt = shirt;
    if (m_nType == AGENT_TEAM_B) {
        m_Model.ReplaceTexture("shirt1a", "shirt2a", "", 0);
        m_Model.ReplaceTexture("leg1a", "leg2a", "", 0);
        SetNumberTexture(shirt, "shirt1b", "shirt2b");
    } else {
        SetNumberTexture(shirt, "shirt1b", "shirt1b");
    }
    try {
        m_pAnimObject = std::make_unique<CRwAnimObject>(m_Model.GetClump());
        m_pBodyAnim = std::make_unique<CBodyAnim3D>(m_pAnimObject.get(), 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const BodyRow& row : kSequences) m_pBodyAnim->AddSequence(row.id, row.animation, row.ms);
    for (const BodyRow& row : kTransitions) m_pBodyAnim->AddTransition(row.id, row.animation, row.ms);
    m_pBodyAnim->PlaySequence(SEQ_STAND, 1);
    return 1;
}

int CAgentPlayer::SetNumberTexture(int shirt, const std::string& oldTexture, const std::string& numberBase) {
    if (shirt < 1 || shirt > 11) return 0;
    char name[128];
    // Two digits: base shirt2b and shirt 7 give shirt2b07.
    std::snprintf(name, sizeof name, "%s%02i", numberBase.c_str(), shirt);
    m_Model.ReplaceTexture(oldTexture, name, "", 0);
    return 1;
}

void CAgentPlayer::SetNewPosition(const CPoint3D& position, float direction, int state) {
    (void)state;
    const std::uint32_t now = platform::GetTickCount();
    m_nSampleMs = now - m_nSampleTick;
    m_nSampleTick = now;
    const CPoint3D field((position.x - 950.0f) * kMetresPerUnitX, position.y - 128.5f,
                         (position.z - 737.0f) * kMetresPerUnitZ);
    // An x of 0 in m_NewField stands for no sample since activation; both ends are then the same
    // point, which gives speed 0 instead of a leap from the centre.
    m_OldField = m_NewField.x == 0.0f ? field : m_NewField;
    m_NewField = field;
    m_Motion.AddSample(position);
    SetPosition(m_Motion.m_Previous);
    SetAngle(direction);
    m_bNewCycle = true;
}

void CAgentPlayer::Update() {
    // Cleared before any return, so that a kick made while the player is hidden is not heard
    // later.
    const bool newCycle = std::exchange(m_bNewCycle, false);
    if (m_pViewTriangle) {
        SetActive(1);
        const std::uint32_t now = platform::GetTickCount();
        if (static_cast<std::uint32_t>(now - m_nTriangleTick) > kTriangleTestMs) {
            if (!m_pViewTriangle->IsInside(CPoint2D(GetX(), GetZ()))) {
                SetActive(0);
                return;
            }
            // Set only when the player is inside: one outside is tested again at the next update
            // and stays hidden, one inside is left alone for 100 ms.
            m_nTriangleTick = now;
        }
    }
    if (!m_pWorld || !m_bActive) return;
    if (!m_pBall) m_pBall = m_pWorld->FindAgent(AGENT_BALL);
    CPoint3D out(0.0f, 0.0f, 0.0f);
    if (m_Motion.Interpolate(m_pWorld->GetFrameRate(), out) == 1) SetPosition(out);
    // A kick sounds once: its cycle's bits stay while the match is paused on it.
    if (newCycle && (m_nState & kStateKick)) m_pWorld->PostMsgSnd(this, MSG_SND_PLAY, "Kick04.wav", 0);
    ChooseAnimation();
}

int CAgentPlayer::ChooseAnimation() {
    if (!m_pBodyAnim) return 0;
    // Metres per second: 0.2 m in 100 ms is 2. Before the first sample it is 0 / 0, a NaN that
    // fails the comparisons below, and the band stays SEQ_STAND.
    const double speed = CPoint3D::Distance(m_OldField, m_NewField) / (m_nSampleMs * 0.001);
    // Taken back to 1 here so that a kick or standing does not run at the pace of an earlier walk
    // or run.
    m_pBodyAnim->m_fSpeed = 1.0f;
    int band = SEQ_STAND;
    double lo = 0.0, hi = 0.0;
    if (speed > 0.5 && speed < 1.5) {
        band = SEQ_WALK;
        lo = 0.5;
        hi = 1.5;
    } else if (speed >= 1.5 && speed < 3.0) {
        band = SEQ_RUN;
        lo = 2.0;
        hi = 3.0;
    } else if (speed >= 3.0) {
        band = SEQ_SPRINT;
        lo = 4.0;
        hi = 8.0;
    }
    if (m_nState & kStateKickOrFault) {
        // The direction of movement picks the kick: with facing 30, headings from 30 to 120 give
        // SEQ_KICK_SIDE. It matters only below running speed.
        const double heading = CPoint3D::AngleTo(m_OldField, m_NewField);
        const double facing = GetAngle();
        double limit = facing + 90.0;
        while (limit > 180.0) limit -= 360.0;
        while (limit < -180.0) limit += 360.0;
        const bool side = facing <= heading && heading <= limit;
        if (band == SEQ_RUN)
            m_pBodyAnim->PlaySequence(SEQ_KICK_RUN, 1);
        else if (band == SEQ_SPRINT)
            m_pBodyAnim->PlaySequence(SEQ_KICK_SPRINT, 1);
        else
            m_pBodyAnim->PlaySequence(side ? SEQ_KICK_SIDE : SEQ_KICK, 1);
    } else if (band != SEQ_STAND) {
        // 1 at lo and 2 at hi, capped at 2: sprinting at 6 m/s plays at 1.5, while 3 m/s lies
        // below lo and gives 0.75.
        const double rate = (speed - lo) / (hi - lo) + 1.0;
        m_pBodyAnim->m_fSpeed = static_cast<float>(rate > 2.0 ? 2.0 : rate);
        m_pBodyAnim->PlayIfIdle(band, -1);
    } else if (m_nShirt == 1 && m_pBall && CPoint3D::Distance(GetPosition(), m_pBall->GetPosition()) < kNearBall) {
        m_pBodyAnim->PlaySequence(SEQ_NEAR_BALL, -1);
    } else {
        m_pBodyAnim->PlaySequence(SEQ_STAND, 1);
    }
    return m_pBodyAnim->Update(m_pWorld ? m_pWorld->GetFrameRate() : 0.0f);
}

int CAgentPlayer::RefreshBox() {
    RefreshModelBox(m_Model, m_Box, m_nBoxTick, 220);
    return 1;
}

void CAgentPlayer::Draw() {
    if (!m_bActive) return;
    m_Model.SetPosition(GetX(), GetY(), GetZ());
    m_Model.RotateY(GetAngle());
    RefreshBox();
    DrawAgentModel(m_Model, m_Box, m_bBoundingBox, m_bWireMesh);
}

void CAgentPlayer::ProcessMessage(CMAS_Message* message) {
    switch (message->m_nType) {
    case MSG_ACTIVATE:
        if (message->m_nP1 != 0) {
            SetActive(1);
            m_pViewTriangle = MsgPointer<CTriangle2D>(message->m_nP2);
            m_OldField = m_NewField = CPoint3D(0.0f, 0.0f, 0.0f);
            if (m_pBodyAnim) m_pBodyAnim->PlaySequence(SEQ_STAND, 3);
        } else {
            SetActive(0);
            // With the triangle left set, the next Update would make the player active again.
            m_pViewTriangle = nullptr;
        }
        m_Motion.Reset();
        break;
    case MSG_SHOW_BOXES: m_bBoundingBox = static_cast<int>(message->m_nP1); break;
    case MSG_SHOW_WIRES: m_bWireMesh = static_cast<int>(message->m_nP1); break;
    default: break;
    }
}
