/*
 * Carries messages from the posting threads to agents and to the world's sound handler. A post
 * takes a free record from m_Pool, fills it and pushes it on m_Queue; the timer calls
 * ProcessMessages, which delivers from the head and returns the records to the pool. Pool, queue,
 * ids and world pointer are shared between threads, so posting and delivery hold m_Lock
 * throughout, whereas AllocMsg, FreeMsg, DeliverMsg and Queue take no lock themselves and rely on
 * the caller's.
 */
#include "agents/CMAS_Communication.h"

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_World.h"
#include "agents/CTimerEvent.h"

CMAS_Communication::CMAS_Communication() {
    // Records are built with flags 0, which AllocMsg reads as taken, so they are marked free
    // before the timer can start a pass.
    for (auto& message : m_Pool) message.m_nFlags = CMAS_Message::kFlagFree;
    m_pTimer = std::make_unique<CTimerEvent>();
    m_pTimer->m_pOwner = this;
    m_pTimer->Start(static_cast<unsigned int>(m_nPeriod), &CMAS_Communication::TimerProc);
}

CMAS_Communication::~CMAS_Communication() {
    // Stopped before the members are destroyed, because a tick uses the lock, the queue and the
    // pool.
    m_pTimer->Stop();
    m_pTimer.reset();
}

void CMAS_Communication::TimerProc(unsigned int, unsigned int, void* user, std::uintptr_t, std::uintptr_t) {
    if (user == nullptr) return;
    // The service is found through its own timer, which it stops before it goes: a second
    // world's service never sees the ticks of the first, nor they its half-built state.
    auto* service = static_cast<CMAS_Communication*>(static_cast<CTimerEvent*>(user)->m_pOwner);
    if (service != nullptr) service->ProcessMessages();
}

void CMAS_Communication::SetWorld(CMAS_World* world) {
    std::lock_guard lock(m_Lock);
    m_pWorld = world;
}

CMAS_Message* CMAS_Communication::AllocMsg() {
    // The search continues from where the last one stopped and wraps at the end, looking at no
    // record twice.
    for (int looked = 0; looked < kPoolSize; ++looked) {
        CMAS_Message& message = m_Pool[static_cast<std::size_t>(m_nAllocCursor)];
        if (++m_nAllocCursor == kPoolSize) m_nAllocCursor = 0;
        if (message.m_nFlags & CMAS_Message::kFlagFree) {
            message.m_nFlags = 0;
            return &message;
        }
    }
    return nullptr;
}

void CMAS_Communication::FreeMsg(CMAS_Message* message) { message->m_nFlags = CMAS_Message::kFlagFree; }

CMAS_Message* CMAS_Communication::Queue(CMAS_Agent* receiver, CMAS_Agent* sender, int type, int id) {
    CMAS_Message* message = AllocMsg();
    if (message == nullptr) return nullptr;
    message->m_pReceiver = receiver;
    message->m_pSender = sender;
    message->m_nType = type;
    // Records are reused, so old parameters are cleared here. The caller sets its own after the
    // push, still under the lock and so before the timer thread can read them.
    message->m_nP1 = 0;
    message->m_nP2 = 0;
    message->m_fP3 = 0.0f;
    message->m_fP4 = 0.0f;
    message->m_nId = id;
    m_Queue.Push(message);
    if (m_Queue.m_nCount > m_nMaxQueue) m_nMaxQueue = m_Queue.m_nCount;
    return message;
}

int CMAS_Communication::PostMsg(CMAS_Agent* receiver, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2) {
    std::lock_guard lock(m_Lock);
    if (CMAS_Message* message = Queue(receiver, sender, type, m_nNextId)) {
        ++m_nNextId;
        message->m_nP1 = p1;
        message->m_nP2 = p2;
    }
    return 1;
}

int CMAS_Communication::PostMsgEx(CMAS_Agent* receiver, CMAS_Agent* sender, int type, float p3, float p4) {
    std::lock_guard lock(m_Lock);
    if (CMAS_Message* message = Queue(receiver, sender, type, m_nNextId)) {
        ++m_nNextId;
        message->m_fP3 = p3;
        message->m_fP4 = p4;
    }
    return 1;
}

int CMAS_Communication::PostMsgToType(int agentType, CMAS_Agent* sender, int type, MsgParam p1, MsgParam p2) {
    std::lock_guard lock(m_Lock);
    if (m_pWorld == nullptr) return 0;
    // Taken once, even if no agent matches. The lock covers the whole loop because the world keeps
    // a single search cursor.
    const int id = m_nNextId++;
    for (CMAS_Agent* agent = m_pWorld->FindFirstAgent(agentType); agent != nullptr;
         agent = m_pWorld->FindNextAgent(agentType)) {
        if (CMAS_Message* message = Queue(agent, sender, type, id)) {
            message->m_nP1 = p1;
            message->m_nP2 = p2;
        }
    }
    return 0;
}

void CMAS_Communication::DeliverMsg(CMAS_Message* message) {
    // Sound types need no receiver; other messages without one are dropped.
    if (message->m_nType >= MSG_SOUND_BASE) {
        if (m_pWorld != nullptr) m_pWorld->processSndMessage(message);
    } else if (message->m_pReceiver != nullptr) {
        message->m_pReceiver->ProcessMessage(message);
    }
}

void CMAS_Communication::ProcessMessages() {
    std::lock_guard lock(m_Lock);
    CMAS_Message* head = m_Queue.GetHead();
    if (head == nullptr) return;
    // A cancelled head uses up the whole pass: it is freed and the message behind it waits for the
    // next tick.
    if (head->m_nFlags & CMAS_Message::kFlagCancelled) {
        FreeMsg(m_Queue.Pop());
        return;
    }
    const int firstId = head->m_nId;
    int lastId = firstId;
    for (int i = 0; i < kMaxPerPass; ++i) {
        CMAS_Message* message = m_Queue.GetHead();
        if (message != nullptr && !(message->m_nFlags & CMAS_Message::kFlagCancelled)) {
            lastId = message->m_nId;
            // The message is still at the head while its handler runs and is popped only
            // afterwards.
            DeliverMsg(message);
        }
        if (message == nullptr) break;
        FreeMsg(m_Queue.Pop());
        // With ids 100 to 108 the pass ends after nine messages. Copies that share an id do not
        // widen the span, so then ten can go.
        if (lastId - firstId >= kMaxIdSpan) break;
    }
}

int CMAS_Communication::InvalidateAgentMsgs(CMAS_Agent* agent) {
    std::lock_guard lock(m_Lock);
    // Posted sounds have a null receiver, so a null agent would match and cancel them.
    if (agent == nullptr) return 0;
    int cancelled = 0;
    for (int i = 0; i < m_Queue.m_nCount; ++i) {
        CMAS_Message* message = m_Queue.GetAt(i);
        if (message->m_pReceiver == agent || message->m_pSender == agent) {
            // Marked rather than taken out of the queue; ProcessMessages frees the record when it
            // reaches the head.
            message->m_nFlags |= CMAS_Message::kFlagCancelled;
            ++cancelled;
        }
    }
    return cancelled;
}

int CMAS_Communication::CountMsgsOfType(int type) {
    std::lock_guard lock(m_Lock);
    int count = 0;
    for (int i = 0; i < m_Queue.m_nCount; ++i)
        if (m_Queue.GetAt(i)->m_nType == type) ++count;
    return count;
}

int CMAS_Communication::GetQueuedCount() {
    std::lock_guard lock(m_Lock);
    return m_Queue.m_nCount;
}

int CMAS_Communication::GetMaxQueued() {
    std::lock_guard lock(m_Lock);
    return m_nMaxQueue;
}
