/*
 * Brings the stands to life: it swaps the crowd texture in a cycle, plays a reaction when the play
 * mode changes and keeps a changing background loop. Update passes one tick reading to the timed
 * parts, and each part returns early on its own when what it needs is absent, so the others go on.
 */
#include "agents/CAgentPublic.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "agents/CursorPlayMode.h"
#include "platform/TickCount.h"
#include "render3d/CGraphics.h"

namespace {

const std::string kCrowdFolder = "Models\\stadium\\";

constexpr const char* kAmbience[CAgentPublic::kAmbienceLoops] = {"Loop 35.wav", "Loop 09.wav", "Loop 10.wav",
                                                                  "Loop 36.wav"};

}  // namespace

CAgentPublic::CAgentPublic() {
    // rand is shared by the process, so this seed also affects the ticks that RefreshModelBox
    // shifts.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_strName = "CAgentPublic";
    m_nType = AGENT_PUBLIC;
    m_strNextTexture.reserve(16);
}

const char* CAgentPublic::ReactionFile(int playMode) {
    switch (playMode) {
    case 12: return "Reaction 10.wav";  // goal kick left
    case 13: return "Reaction 09.wav";  // goal kick right
    case 14: return "Reaction 15.wav";  // goal left
    case 15: return "Reaction 08.wav";  // goal right
    default: return nullptr;
    }
}

const char* CAgentPublic::AmbienceFile(int index) {
    return index >= 0 && index < kAmbienceLoops ? kAmbience[index] : nullptr;
}

void CAgentPublic::Update() {
    const std::uint32_t now = platform::GetTickCount();
    AnimateCrowd(now);
    Cheer();
    Ambience(now);
}

void CAgentPublic::AnimateCrowd(std::uint32_t now) {
    if (!m_bAnimate || m_pGraphics == nullptr || now - m_dwTextureTick <= kTexturePeriod) return;
    char name[16];
    std::snprintf(name, sizeof name, "public_0%i", m_nCrowdFrame);
    m_strNextTexture = name;
    m_pGraphics->ReplaceTexture(kCrowdFolder, m_strCrowdTexture, m_strNextTexture);
    // The next swap names the texture to be replaced, so the name just put in must be kept.
    m_strCrowdTexture = m_strNextTexture;
    m_nCrowdFrame = (m_nCrowdFrame + 1) % kCrowdFrames;
    m_dwTextureTick = now;
}

void CAgentPublic::Cheer() {
    if (m_pLogManager == nullptr || m_pWorld == nullptr) return;
    if (!m_pLogManager->m_bPlaying && !m_pLogManager->m_bLive) return;
    const int mode = CursorPlayMode(*m_pLogManager);
    if (mode == m_nLastPlayMode) return;
    const int cycle = m_pLogManager->m_nCursor;
    // The cycle test keeps a goal silent the second time: after its replay the cursor meets the
    // same cycle again with a changed mode.
    if (const char* reaction = ReactionFile(mode); reaction != nullptr && cycle != m_nLastCheerCycle) {
        m_pWorld->PostMsgSnd(this, MSG_SND_PLAY, reaction, 0);
        m_nLastCheerCycle = cycle;
    }
    m_nLastPlayMode = mode;
}

void CAgentPublic::Ambience(std::uint32_t now) {
    if (m_pWorld == nullptr || !m_pWorld->HasSound()) return;
    if (now - m_dwAmbienceTick > kAmbiencePeriod) {
        // The mask gives 0 to 3, which fits the four loops in kAmbience; a different number of
        // loops needs another draw.
        m_nAmbience = std::rand() & 3;
        if (m_nAmbience != m_nPrevAmbience) {
            m_pWorld->ProcessSndNow(this, MSG_SND_LOOP, kAmbience[m_nAmbience]);
            m_dwAmbienceChangeTick = now;
        }
        m_dwAmbienceTick = now;
    }
    // The old loop plays on for kAmbienceOverlap after the new one starts, then it is stopped; -1
    // means there was none.
    if (now - m_dwAmbienceChangeTick > kAmbienceOverlap && m_nPrevAmbience != m_nAmbience) {
        if (m_nPrevAmbience != -1) m_pWorld->PostMsgSnd(this, MSG_SND_STOP, kAmbience[m_nPrevAmbience], 0);
        m_dwAmbienceChangeTick = now;
        m_nPrevAmbience = m_nAmbience;
    }
}
