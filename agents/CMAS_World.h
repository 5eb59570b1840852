#pragma once
#include <array>
#include <cstdint>
#include <mutex>

#include "agents/CMAS_Communication.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_SoundProxy.h"

class CMAS_Agent;
class CMAS_Environment;
class CSound3D;

// The registry of agents and the front door of the agent framework: registration, lookups by
// type, the per-tick update and drawing, the frame rate, posting and sound requests.
//
// Threads: GetLock() is the one recursive mutex that serialises the message-delivery thread
// with the user-interface thread. Every delivery pass holds it; the world's own operations
// take it; the user-interface thread holds it around any further work on agents it does
// (copying a cycle into them, rendering, deleting a removed agent).
class CMAS_World {
public:
    static constexpr int kMaxAgents = 1000;

    CMAS_World();
    ~CMAS_World();
    CMAS_World(const CMAS_World&) = delete;
    CMAS_World& operator=(const CMAS_World&) = delete;

    std::recursive_mutex& GetLock() { return m_Communication.GetLock(); }

    // The slot, or -1 when all 1000 slots have been used (slots are never reused).
    int AddAgent(CMAS_Agent* agent);
    // Cancels the agent's queued messages and empties its slot; 0 only when nothing was ever
    // registered.
    int RemoveAgent(CMAS_Agent* agent);

    CMAS_Agent* FindAgent(int type);
    CMAS_Agent* FindFirstAgent(int type);
    CMAS_Agent* FindNextAgent(int type);

    void SetEnvironment(CMAS_Environment* environment);
    void SetSound(CSound3D* sound);
    bool HasSound() {
        std::lock_guard lock(GetLock());
        return m_SoundProxy.m_pSound != nullptr;
    }

    int PostMsg(CMAS_Agent* receiver, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2);
    int PostMsgEx(CMAS_Agent* receiver, CMAS_Agent* sender, int type, float p3, float p4);
    // One post per agent of the type, each with its own id.
    int PostMsgToType(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2);
    // One shared id for all copies (the director's relays).
    int PostMsgToTypeF(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2);
    int CountMsgsOfType(int type);

    void UpdateAgents();
    void DrawAgents();
    float UpdateFrameRate();

    void processSndMessage(CMAS_Message* message);
    void ProcessSndNow(CMAS_Agent* sender, int type, const char* fileName);
    void PostMsgSnd(CMAS_Agent* sender, int type, const char* fileName, MsgParam p2);

    float GetFrameRate() const { return m_fFrameRate; }
    CMAS_Environment* GetEnvironment() const { return m_pEnvironment; }
    int GetAgentCount() const { return m_nAgentCount; }
    int GetQueuedCount() { return m_Communication.GetQueuedCount(); }
    int GetMaxQueued() { return m_Communication.GetMaxQueued(); }
    CMAS_Communication& GetCommunication() { return m_Communication; }

private:
    CMAS_Environment* m_pEnvironment = nullptr;
    int m_nAgentCount = 0;
    int m_nFindCursor = -1;
    float m_fFrameRate = 10.0f;
    int m_nFrameCounter = 0;
    std::uint32_t m_dwFrameRateTime = 0;
    CMAS_SoundProxy m_SoundProxy;
    std::array<CMAS_Agent*, kMaxAgents> m_pAgents{};
    CMAS_Communication m_Communication;
};
