/*
 * Sends out the camera presets, chooses the camera to show from the scores that come back, and
 * runs goal replays on the log manager. The cameramen answer a preset with a registration that
 * fills m_pCameras, which StartReplay needs. Scores arrive as messages and change m_pAutoCamera,
 * while Update first runs the replay logic and then recomputes the view triangle of the current
 * camera. The players hold a pointer to that triangle, so it must live as long as they use it.
 */
#include "agents/CAgentDirector.h"

#include <cmath>

#include "agents/CursorPlayMode.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "platform/TickCount.h"

// MSG_CAMERA_PRESET carries pointers to these rows, so they have to stay in place until the
// cameramen have handled it.
CameraPreset g_CameraPresets[10];

namespace {

// Camera 0 looks down from above; 1 to 5 stand along one long side; 6 and 7 behind the goals
// (the replay cameras); 8 and 9 high above the centre line. Camera 0's tilt of -280 and the
// x of 951 and 949 for cameras 8 and 9 are the values the stadium was set up with.
constexpr CameraPreset kPresets[10] = {
    {0, 950.0f, 460.0f, 790.0f, 180.0f, -280.0f, 0.75f},
    {1, 720.0f, 180.0f, 900.0f, 135.0f, 14.5f, 0.6f},
    {2, 850.0f, 205.0f, 950.0f, 180.0f, 17.5f, 0.55f},
    {3, 950.0f, 205.0f, 950.0f, 180.0f, 17.5f, 0.55f},
    {4, 1050.0f, 205.0f, 950.0f, 180.0f, 17.5f, 0.55f},
    {5, 1180.0f, 180.0f, 900.0f, 225.0f, 14.5f, 0.6f},
    {6, 700.0f, 205.0f, 740.0f, 90.0f, 21.0f, 0.8f},
    {7, 1200.5f, 205.0f, 740.0f, 270.0f, 21.0f, 0.8f},
    {8, 951.0f, 290.0f, 740.0f, 90.0f, 43.0f, 0.7f},
    {9, 949.0f, 290.0f, 740.0f, 270.0f, 43.0f, 0.7f},
};

constexpr float kNoScore = 100000.0f;
constexpr int kReplayCameraLeft = 6;
constexpr int kReplayCameraRight = 7;
constexpr double kRadiansPerDegree = 0.017453292f;
constexpr std::uint32_t kTriangleMs = 50;
constexpr std::int32_t kSwitchMs = 1000;
constexpr std::uint32_t kStatsShowMs = 10000;
constexpr std::uint32_t kStatsPeriodMs = 27000;
constexpr int kGoalLeft = 14;
constexpr int kGoalRight = 15;
constexpr int kShowPossession = 2;
constexpr int kShowLocalization = 3;

}  // namespace

CAgentDirector::CAgentDirector() {
    m_strName = "CAgentDirector";
    m_nType = AGENT_DIRECTOR;
    const std::uint32_t now = platform::GetTickCount();
    m_dwStatsTick = now;
    // The tick lies ahead, so the first automatic switch needs more than 6 s, 5000 ms plus
    // kSwitchMs, unless a replay resets the tick before.
    m_dwSwitchTick = now + 5000;
}

int CAgentDirector::SetupCameras() {
    for (int i = 0; i < kCameras; ++i) g_CameraPresets[i] = kPresets[i];
    if (m_pWorld == nullptr) return 0;
    for (CMAS_Agent* agent = m_pWorld->FindFirstAgent(AGENT_CAMERAMAN); agent != nullptr;
         agent = m_pWorld->FindNextAgent(AGENT_CAMERAMAN)) {
        const auto* camera = dynamic_cast<CAgentCameraman*>(agent);
        const int number = camera != nullptr ? camera->m_nCamera : -1;
        // A cameraman without a row in the table gets a null pointer; it keeps its settings and
        // only sends its registration.
        const CameraPreset* row = number >= 0 && number < kCameras ? &g_CameraPresets[number] : nullptr;
        m_pWorld->PostMsg(agent, nullptr, MSG_CAMERA_PRESET, MsgParamOf(row), 0);
    }
    return 1;
}

void CAgentDirector::RelayToPlayersAndBall(int type, MsgParam p1, MsgParam p2) {
    if (m_pWorld == nullptr) return;
    for (int agentType : {AGENT_TEAM_A, AGENT_TEAM_B, AGENT_BALL}) m_pWorld->PostMsgToTypeF(agentType, this, type, p1, p2);
}

// The change counts from where the camera stands now, not from an earlier target: base 180, offset
// 10 and change 5 give a target of 195, which the cameraman's next updates approach within its
// limits.
void CAgentDirector::SteerForcedCamera(int axis, float change) {
    if (m_pForcedCamera == nullptr) return;
    m_pForcedCamera->m_fTarget[axis] = m_pForcedCamera->m_fBase[axis] + m_pForcedCamera->m_fOffset[axis] + change;
}

void CAgentDirector::ProcessMessage(CMAS_Message* message) {
    switch (message->m_nType) {
    case MSG_START:
        m_dwTriangleTick = 0;
        RelayToPlayersAndBall(MSG_ACTIVATE, 1, MsgParamOf(&m_ViewTriangle));
        break;
    case MSG_STOP: RelayToPlayersAndBall(MSG_ACTIVATE, 0, 0); break;
    case MSG_CAMERA_SCORE: OnCameraScore(message->m_pSender, message->m_fP3); break;
    case MSG_STATS_RECORD: OnStatsRecord(MsgPointer<StatsRecord>(message->m_nP2)); break;
    case MSG_STATS_DISPLAY:
        m_nStatsMode = static_cast<int>(message->m_nP1);
        m_bShowStats = m_nStatsMode == 1 || m_nStatsMode == 2 ? 1 : 0;
        break;
    case MSG_FORCE_CAMERA: m_pForcedCamera = MsgPointer<CAgentCameraman>(message->m_nP1); break;
    case MSG_RESET_CAMERAS: SetupCameras(); break;
    case MSG_AUTO_CAMERA: m_pForcedCamera = nullptr; break;
    case MSG_AUTO_ZOOM:
        if (m_pWorld != nullptr) m_pWorld->PostMsgToTypeF(AGENT_CAMERAMAN, this, MSG_AUTO_ZOOM, message->m_nP1, 0);
        break;
    case MSG_CAMERAMAN_REGISTER:
        // A number outside the table would write past it: such a registration is ignored.
        if (message->m_nP1 >= 0 && message->m_nP1 < kCameras)
            m_pCameras[message->m_nP1] = MsgPointer<CAgentCameraman>(message->m_nP2);
        break;
    case MSG_PAN_OFFSET: SteerForcedCamera(CAgentCameraman::AXIS_PAN, message->m_fP3); break;
    case MSG_TILT_OFFSET: SteerForcedCamera(CAgentCameraman::AXIS_TILT, message->m_fP3); break;
    case MSG_ZOOM_OFFSET: SteerForcedCamera(CAgentCameraman::AXIS_ZOOM, message->m_fP3); break;
    case MSG_GOAL_REPLAY: m_bReplayEnabled = static_cast<int>(message->m_nP1); break;
    case MSG_SHOW_BOXES:
    case MSG_SHOW_WIRES: RelayToPlayersAndBall(message->m_nType, message->m_nP1, 0); break;
    default: break;
    }
}

// Outside a replay cameras 1 to 5 compete; during one only the chosen goal camera counts. The
// lowest score wins, but a switch also needs more than kSwitchMs since the tick of the last one.
void CAgentDirector::OnCameraScore(CMAS_Agent* sender, float score) {
    auto* camera = dynamic_cast<CAgentCameraman*>(sender);
    if (camera == nullptr) return;
    const int number = camera->m_nCamera;
    if (m_bReplaying) {
        if (number != m_nReplayCamera) return;
    } else {
        if (number < 1 || number > 5) return;
        m_nReplayCamera = -1;
    }
    if (camera == m_pAutoCamera) {
        // The shown camera's own score replaces the best even when it is worse; otherwise one good
        // moment could shut out the others for good.
        m_fBestScore = score;
        return;
    }
    if (score < m_fBestScore) {
        m_fBestScore = score;
        const std::uint32_t now = platform::GetTickCount();
        // The difference is signed because m_dwSwitchTick may lie in the future: 2 s after
        // construction it is -3000 and no switch is made, where an unsigned value would be huge
        // and pass.
        if (static_cast<std::int32_t>(now - m_dwSwitchTick) > kSwitchMs) {
            m_pAutoCamera = camera;
            m_dwSwitchTick = now;
        }
    }
}

void CAgentDirector::OnStatsRecord(StatsRecord* record) {
    m_pStatsRecord = record;
    if (record == nullptr) return;
    if (m_nStatsMode == 3)
        record->m_nDisplayMode = m_bStatsAlternate == 1 ? kShowPossession : kShowLocalization;
    else if (m_nStatsMode == 1)
        record->m_nDisplayMode = kShowPossession;
    else
        record->m_nDisplayMode = kShowLocalization;
}

void CAgentDirector::Update() {
    UpdateReplay();
    if (m_pBall == nullptr && m_pWorld != nullptr) m_pBall = m_pWorld->FindAgent(AGENT_BALL);
    if (m_pBall == nullptr) return;
    CAgentCameraman* camera = GetCurrentCamera();
    if (camera == nullptr) return;
    const std::uint32_t now = platform::GetTickCount();
    if (static_cast<std::uint32_t>(now - m_dwTriangleTick) <= kTriangleMs) return;
    UpdateViewTriangle(*camera);
    m_dwTriangleTick = now;
}

void CAgentDirector::UpdateViewTriangle(CAgentCameraman& camera) {
    const CPoint3D p = camera.GetPosition();
    // Of the presets only camera 0, at a height of 460, comes here and gets a fixed triangle
    // whatever its pan and zoom.
    if (p.y > 400.0f) {
        m_ViewTriangle.A = CPoint2D(950.0f, 950.0f);
        m_ViewTriangle.B = CPoint2D(2000.0f, 111.0f);
        m_ViewTriangle.C = CPoint2D(0.0f, 111.0f);
        return;
    }
    const double pan = camera.GetPan();
    // Half the opening angle in degrees. For camera 3 at its preset (pan 180, zoom 0.55, range
    // 1000) it is 30.25, so the edges run at 59.75 and 120.25 degrees, and from A at (950, 950) B
    // lies near (446, 86) and C near (1454, 86).
    const double half = camera.GetZoom() * 55.0;
    const double a1 = (pan - half - 90.0) * kRadiansPerDegree;
    const double a2 = (pan + half - 90.0) * kRadiansPerDegree;
    const double r = camera.m_fViewRange;
    m_ViewTriangle.A = CPoint2D(p.x, p.z);
    m_ViewTriangle.B = CPoint2D(static_cast<float>(p.x + r * std::cos(a2)), static_cast<float>(p.z - r * std::sin(a2)));
    m_ViewTriangle.C = CPoint2D(static_cast<float>(p.x + r * std::cos(a1)), static_cast<float>(p.z - r * std::sin(a1)));
}

void CAgentDirector::StartReplay(int cycle) {
    CAgentCameraman* left = m_pCameras[kReplayCameraLeft];
    CAgentCameraman* right = m_pCameras[kReplayCameraRight];
    // Nothing has changed yet when this returns, so a later update on a goal cycle can try again.
    if (m_pBall == nullptr || left == nullptr || right == nullptr) return;
    m_nGoalCycle = cycle;
    const CPoint3D ball = m_pBall->GetPosition();
    const double d6 = CPoint3D::Distance(ball, left->GetPosition());
    const double d7 = CPoint3D::Distance(ball, right->GetPosition());
    // The goal camera nearer to the ball shows the replay; at equal distance it is the right one.
    m_nReplayCamera = d7 > d6 ? kReplayCameraLeft : kReplayCameraRight;
    m_nReplayStart = cycle - kReplayCycles;
    // A goal at cycle 320 is replayed from 270, one at cycle 30 from 0.
    if (m_nReplayStart < 1) m_nReplayStart = 0;
    m_pLogManager->GotoCycle(m_nReplayStart);
    m_pLogManager->RestartAtNormalSpeed();
    m_pLogManager->Decelerate();
    m_bReplaying = 1;
}

// m_nGoalCycle stays as it is: while the cursor is on that cycle, UpdateReplay does not start the
// same replay again.
void CAgentDirector::ReturnToGoal() {
    m_pLogManager->GotoCycle(m_nGoalCycle);
    m_pLogManager->RestartAtNormalSpeed();
    m_nReplayStart = 0;
    m_bReplaying = 0;
}

void CAgentDirector::ReplayChanged() {
    m_pLogManager->m_bReplay = m_bReplaying;
    m_dwSwitchTick = 0;
    // The old best belongs to a camera that may no longer compete; left in place it could keep the
    // newly allowed ones out.
    m_fBestScore = kNoScore;
}

int CAgentDirector::UpdateReplay() {
    if (m_pLogManager == nullptr || m_pWorld == nullptr) return 0;
    // Replays switched off during one: it ends as a finished replay does, also while the
    // playback stands, so that neither the sign nor the half speed stays behind.
    if (!m_bReplayEnabled && m_bReplaying) {
        ReturnToGoal();
        m_nReplayCamera = -1;
        ReplayChanged();
    }
    if (!m_pLogManager->m_bPlaying && !m_pLogManager->m_bLive) return 0;
    const int cycle = m_pLogManager->m_nCursor;
    const int mode = CursorPlayMode(*m_pLogManager);
    if (m_bReplayEnabled) {
        const int wasReplaying = m_bReplaying;
        if (cycle > m_nGoalCycle) {
            m_bReplaying = 0;
            m_nReplayCamera = -1;
        }
        // Meeting a goal mode outside a replay starts one; meeting it during the replay means the
        // goal has been reached, and playback returns to normal speed there.
        if (mode == kGoalLeft || mode == kGoalRight) {
            if (m_bReplaying) {
                ReturnToGoal();
            } else if (cycle != m_nGoalCycle) {
                StartReplay(cycle);
            }
        }
        if (m_bReplaying != wasReplaying) ReplayChanged();
    }
    if (m_nStatsMode == 3) {
        const std::uint32_t now = platform::GetTickCount();
        const std::uint32_t elapsed = now - m_dwStatsTick;
        // One round: shown for the first 10 s, hidden until 27 s, then the tick restarts and the
        // other kind of statistics takes its turn.
        if (elapsed < kStatsShowMs) {
            m_bShowStats = 1;
        } else if (elapsed > kStatsPeriodMs) {
            m_dwStatsTick = now;
            m_bStatsAlternate = !m_bStatsAlternate;
        } else {
            m_bShowStats = 0;
        }
    }
    return 1;
}
