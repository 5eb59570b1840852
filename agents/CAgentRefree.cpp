/*
 * Posts the whistle sound when the play mode at the cursor differs from the one last seen and
 * IsWhistled accepts it, while a match is playing or live.
 */
#include "agents/CAgentRefree.h"

#include "agents/CursorPlayMode.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"

namespace {

constexpr const char* kWhistle = "Whistle 03.wav";

}  // namespace

CAgentRefree::CAgentRefree() {
    m_strName = "CAgentRefree";
    m_nType = AGENT_REFREE;
}

bool CAgentRefree::IsWhistled(int playMode) {
    switch (playMode) {
    case 1: case 2:                                   // before kick off, time over
    case 8: case 9: case 10: case 11: case 12: case 13:  // free, corner and goal kicks
    case 14: case 15:                                 // goals
    case 17: case 18:                                 // offsides
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:  // fouls
        return true;
    default:
        return false;
    }
}

void CAgentRefree::Update() {
    if (m_pLogManager == nullptr || m_pWorld == nullptr) return;
    if (!m_pLogManager->m_bPlaying && !m_pLogManager->m_bLive) return;
    const int playMode = CursorPlayMode(*m_pLogManager);
    if (playMode != m_nLastPlayMode && IsWhistled(playMode))
        m_pWorld->PostMsgSnd(this, MSG_SND_PLAY, kWhistle, 100);
    // Stored for unwhistled modes too, so the sequence 1, 3, 1 whistles at both entries into 1.
    // While the match is neither playing nor live, the old mode stays.
    m_nLastPlayMode = playMode;
}
