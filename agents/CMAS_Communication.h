#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "agents/CMAS_Message.h"
#include "common/RingQueue.h"

class CMAS_Agent;
class CMAS_World;
class CTimerEvent;

// The message service: a fixed pool of 200 records, a first-in, first-out queue of the posted
// ones and a timer thread that delivers at most ten of them every 85 ms.
//
// Threads: every delivery pass holds the service's recursive mutex (handlers post from inside
// a pass, hence recursive). The world hands the same mutex to the user-interface thread
// (CMAS_World::GetLock) and takes it around its own agent work and posts, so a pass never
// overlaps them.
class CMAS_Communication {
public:
    static constexpr int kPoolSize = 200;
    static constexpr int kPeriodMs = 85;
    static constexpr int kMaxPerPass = 10;
    static constexpr int kMaxIdSpan = 8;

    CMAS_Communication();
    ~CMAS_Communication();
    CMAS_Communication(const CMAS_Communication&) = delete;
    CMAS_Communication& operator=(const CMAS_Communication&) = delete;

    void SetWorld(CMAS_World* world);

    // A full pool drops the message silently; the result is 1 all the same.
    int PostMsg(CMAS_Agent* receiver, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2);
    int PostMsgEx(CMAS_Agent* receiver, CMAS_Agent* sender, int type, float p3, float p4);
    // One copy to every registered agent of agentType, all sharing one id; 0.
    int PostMsgToType(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2);

    // One delivery pass; the timer thread runs it every period.
    void ProcessMessages();

    // Marks the queued messages to or from the agent cancelled; how many.
    int InvalidateAgentMsgs(CMAS_Agent* agent);
    // Queued messages of that type, cancelled ones included.
    int CountMsgsOfType(int type);

    int GetQueuedCount();
    int GetMaxQueued();
    std::recursive_mutex& GetLock() { return m_Lock; }

    CMAS_Message* AllocMsg();
    void FreeMsg(CMAS_Message* message);
    void DeliverMsg(CMAS_Message* message);

private:
    static void TimerProc(unsigned int timerId, unsigned int msg, void* user, std::uintptr_t, std::uintptr_t);
    CMAS_Message* Queue(CMAS_Agent* receiver, CMAS_Agent* sender, int type, int id);

    std::recursive_mutex m_Lock;
    std::array<CMAS_Message, kPoolSize> m_Pool;
    int m_nAllocCursor = 0;
    CRingQueue<CMAS_Message> m_Queue;
    int m_nMaxQueue = 0;
    int m_nNextId = 0;
    CMAS_World* m_pWorld = nullptr;
    int m_nPeriod = kPeriodMs;
    std::unique_ptr<CTimerEvent> m_pTimer;
};
