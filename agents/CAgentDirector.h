#pragma once
#include <cstdint>

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_Message.h"
#include "agents/CameraPreset.h"
#include "common/Triangle2D.h"

class CAgentCameraman;
class CLog3DManager;
struct StatsRecord;

// The ten camera positions, written by CAgentDirector::SetupCameras.
extern CameraPreset g_CameraPresets[10];

// Decides what the viewer sees: places the cameramen, picks the camera shown (by the
// cameramen's scores, or the one the user forces), steers the forced camera, computes the
// players' view triangle, replays goals and holds the statistics display.
class CAgentDirector : public CMAS_Agent {
public:
    static constexpr int kCameras = 10;
    static constexpr int kReplayCycles = 50;

    CAgentDirector();

    int SetupCameras();
    CAgentCameraman* GetCurrentCamera() const { return m_pForcedCamera ? m_pForcedCamera : m_pAutoCamera; }
    void ProcessMessage(CMAS_Message* message) override;
    void Update() override;
    int UpdateReplay();

    CLog3DManager* m_pLogManager = nullptr;
    CMAS_Agent* m_pBall = nullptr;
    CAgentCameraman* m_pCameras[kCameras] = {};
    int m_bReplayEnabled = 1;
    int m_nReplayStart = 0;
    int m_nGoalCycle = -1;
    int m_bReplaying = 0;
    int m_nReplayCamera = -1;
    std::uint32_t m_dwStatsTick = 0;
    CTriangle2D m_ViewTriangle;
    std::uint32_t m_dwTriangleTick = 0;
    float m_fBestScore = 100000.0f;
    std::uint32_t m_dwSwitchTick = 0;
    CAgentCameraman* m_pAutoCamera = nullptr;
    CAgentCameraman* m_pForcedCamera = nullptr;
    int m_bShowStats = 0;
    int m_bStatsAlternate = 0;
    StatsRecord* m_pStatsRecord = nullptr;
    int m_nStatsMode = 3;

private:
    void OnCameraScore(CMAS_Agent* sender, float score);
    void OnStatsRecord(StatsRecord* record);
    void SteerForcedCamera(int axis, float change);
    void RelayToPlayersAndBall(int type, MsgParam p1, MsgParam p2);
    void UpdateViewTriangle(CAgentCameraman& camera);
    void StartReplay(int cycle);
    // Ends the replay on the goal cycle at normal speed.
    void ReturnToGoal();
    // Tells the store and restarts the automatic choice after a replay began or ended.
    void ReplayChanged();
};
