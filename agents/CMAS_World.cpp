/*
 * Keeps the agents in numbered slots and gives them lookup, update, drawing, messages and sound.
 * Posts go through to m_Communication, whose timer thread calls back into an agent's
 * ProcessMessage or into processSndMessage. Registration, lookups, updates and drawing hold the
 * one recursive lock, so an agent can post or search from inside its own Update. The world does
 * not own the agents, the environment or the sound manager.
 */
#include "agents/CMAS_World.h"

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_Environment.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"

// m_Communication is the last member, so its timer starts only after the agent table and the sound
// proxy exist, and stops before they are destroyed. Until this call a pass has no world and drops
// sound messages.
CMAS_World::CMAS_World() { m_Communication.SetWorld(this); }

// SetWorld takes the lock, so a pass that is running ends first; later ones no longer call
// processSndMessage.
CMAS_World::~CMAS_World() { m_Communication.SetWorld(nullptr); }

int CMAS_World::AddAgent(CMAS_Agent* agent) {
    std::lock_guard lock(GetLock());
    if (m_nAgentCount == kMaxAgents) return -1;
    const int slot = m_nAgentCount++;
    m_pAgents[static_cast<std::size_t>(slot)] = agent;
    agent->m_nIndex = slot;
    agent->m_pWorld = this;
    return slot;
}

int CMAS_World::RemoveAgent(CMAS_Agent* agent) {
    std::lock_guard lock(GetLock());
    if (m_nAgentCount == 0) return 0;
    for (int i = 0; i < m_nAgentCount; ++i) {
        CMAS_Agent*& slot = m_pAgents[static_cast<std::size_t>(i)];
        if (slot != nullptr && slot == agent) {
            // Must come before the agent is deleted: the queue holds raw pointers to it, as
            // receiver and as sender.
            m_Communication.InvalidateAgentMsgs(agent);
            agent->m_pWorld = nullptr;
            // The slot becomes null and the gap is not closed, so the m_nIndex of the other agents
            // stays right and a loop over the slots can go on.
            slot = nullptr;
            break;
        }
    }
    return 1;
}

// Gives the match in the lowest slot and leaves m_nFindCursor alone, so it can be called in the
// middle of a FindFirstAgent search.
CMAS_Agent* CMAS_World::FindAgent(int type) {
    std::lock_guard lock(GetLock());
    for (int i = 0; i < m_nAgentCount; ++i) {
        CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)];
        if (agent != nullptr && agent->m_nType == type) return agent;
    }
    return nullptr;
}

// One cursor serves all callers: hold GetLock() from here to the last FindNextAgent, and do not
// nest two such searches.
CMAS_Agent* CMAS_World::FindFirstAgent(int type) {
    std::lock_guard lock(GetLock());
    m_nFindCursor = -1;
    for (int i = 0; i < m_nAgentCount; ++i) {
        CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)];
        if (agent != nullptr && agent->m_nType == type) {
            m_nFindCursor = i;
            return agent;
        }
    }
    return nullptr;
}

CMAS_Agent* CMAS_World::FindNextAgent(int type) {
    std::lock_guard lock(GetLock());
    if (m_nFindCursor == -1) return nullptr;
    for (int i = m_nFindCursor + 1; i < m_nAgentCount; ++i) {
        CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)];
        if (agent != nullptr && agent->m_nType == type) {
            m_nFindCursor = i;
            return agent;
        }
    }
    // A finished search stays finished: further calls return null until FindFirstAgent finds an
    // agent again.
    m_nFindCursor = -1;
    return nullptr;
}

void CMAS_World::SetEnvironment(CMAS_Environment* environment) {
    std::lock_guard lock(GetLock());
    m_pEnvironment = environment;
    if (environment != nullptr) environment->m_pWorld = this;
}

// The lock keeps a delivery pass from using the manager while it is exchanged. Pass null before
// the manager is destroyed.
void CMAS_World::SetSound(CSound3D* sound) {
    std::lock_guard lock(GetLock());
    m_SoundProxy.m_pSound = sound;
}

int CMAS_World::PostMsg(CMAS_Agent* receiver, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2) {
    return m_Communication.PostMsg(receiver, sender, type, p1, p2);
}

int CMAS_World::PostMsgEx(CMAS_Agent* receiver, CMAS_Agent* sender, int type, float p3, float p4) {
    return m_Communication.PostMsgEx(receiver, sender, type, p3, p4);
}

int CMAS_World::PostMsgToType(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2) {
    std::lock_guard lock(GetLock());
    // Stays 1 when no agent has the type.
    int result = 1;
    for (int i = 0; i < m_nAgentCount; ++i) {
        CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)];
        if (agent != nullptr && agent->m_nType == agentType && m_Communication.PostMsg(agent, sender, type, p1, p2) != 1)
            result = 0;
    }
    return result;
}

int CMAS_World::PostMsgToTypeF(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2) {
    return m_Communication.PostMsgToType(agentType, sender, type, p1, p2);
}

int CMAS_World::CountMsgsOfType(int type) { return m_Communication.CountMsgsOfType(type); }

void CMAS_World::UpdateAgents() {
    std::lock_guard lock(GetLock());
    // The count is read again in each round, so an agent added by another's Update is updated in
    // the same call.
    for (int i = 0; i < m_nAgentCount; ++i)
        if (CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)]) agent->Update();
}

void CMAS_World::DrawAgents() {
    std::lock_guard lock(GetLock());
    for (int i = 0; i < m_nAgentCount; ++i)
        if (CMAS_Agent* agent = m_pAgents[static_cast<std::size_t>(i)]) agent->Draw();
    UpdateFrameRate();
}

float CMAS_World::UpdateFrameRate() {
    const std::uint32_t now = platform::GetTickCount();
    // The unsigned difference survives the wrap of the 32-bit tick: from 0xFFFFFF00 to 0x00000100
    // it is 512 ms, so counting goes on.
    if (static_cast<std::uint32_t>(now - m_dwFrameRateTime) > 1000u) {
        m_dwFrameRateTime = platform::GetTickCount();
        m_fFrameRate = static_cast<float>(m_nFrameCounter);
        m_nFrameCounter = 0;
    } else {
        ++m_nFrameCounter;
    }
    return m_fFrameRate;
}

void CMAS_World::processSndMessage(CMAS_Message* message) {
    if (message == nullptr) return;
    const char* fileName = MsgPointer<const char>(message->m_nP1);
    if (fileName == nullptr) {
        platform::MessageBox("CMAS_World::processSndMessage - No Sound Pointer !!!", "Tavrinox", platform::MbOk);
        return;
    }
    std::lock_guard lock(GetLock());
    if (m_SoundProxy.m_pSound == nullptr) return;
    switch (message->m_nType) {
    case MSG_SND_PLAY: m_SoundProxy.PlaySound(fileName, 0); break;
    case MSG_SND_LOOP: m_SoundProxy.PlaySound(fileName, 1); break;
    case MSG_SND_STOP: m_SoundProxy.StopSound(fileName); break;
    default: break;
    }
}

void CMAS_World::ProcessSndNow(CMAS_Agent* sender, int type, const char* fileName) {
    // This record never enters the pool or the queue, so the request is handled on the calling
    // thread before the method returns, ahead of sounds still queued.
    CMAS_Message message;
    message.m_pSender = sender;
    message.m_nType = type;
    message.m_nP1 = MsgParamOf(fileName);
    processSndMessage(&message);
}

// Only the pointer is queued, so the text must stay valid until the timer thread has delivered it,
// as a string literal does. The receiver is null, so DeliverMsg would drop a type below
// MSG_SOUND_BASE.
void CMAS_World::PostMsgSnd(CMAS_Agent* sender, int type, const char* fileName, MsgParam p2) {
    if (fileName == nullptr) {
        platform::MessageBox("CMAS_World::PostMsgSnd - No Sound Filename <>!!!", "Tavrinox", platform::MbOk);
        return;
    }
    std::lock_guard lock(GetLock());
    // Without a manager nothing is queued, which leaves the pool's records to other messages.
    if (m_SoundProxy.m_pSound == nullptr) return;
    m_Communication.PostMsg(nullptr, sender, type, MsgParamOf(fileName), p2);
}
