/*
 * Queues body sequences and plays the request at the head, a step per Update. PlaySequence puts a
 * joining transition before the new request, found through the in and out lists that AddTransition
 * fills; the sequences at both ends must therefore be added before their transition. The answers
 * are cached by id for the whole process, so the transitions must be in place before the first
 * lookup of a pair.
 */
#include "render3d/CBodyAnim3D.h"

#include <cstdio>
#include <cstdlib>

#include "render3d/CRwAnimObject.h"

int g_TransitionCache[64 * 64];

namespace {

// Queued requests with these ids are counted in m_nActionCount, which holds PlayIfIdle back until
// they have gone.
bool IsAction(int id) { return id >= 3 && id <= 19; }
bool IsSequenceId(int id) { return id >= 0 && id < CBodyAnim3D::kSequences; }

// The two sequences that a transition joins, by its id; 0 and 0 for any other id.
struct Ends {
    int from = 0;
    int to = 0;
};
Ends TransitionEnds(int id) {
    switch (id) {
    case 21: return {1, 11};
    case 22: return {11, 1};
    case 23: return {1, 9};
    case 24: return {9, 1};
    case 25: return {9, 11};
    case 28: return {11, 9};
    case 29: return {1, 6};
    case 30: return {6, 1};
    default: return {};
    }
}

constexpr float kMaxStepMs = 40.0f;

}  // namespace

CAnimSeq::CAnimSeq() { m_szName[0] = '\0'; }

void CAnimSeq::SetName(const char* name) { std::snprintf(m_szName, sizeof m_szName, "%s", name ? name : ""); }

int CAnimSeq::AddOutTransition(int transitionId) {
    if (m_nOutCount >= kMaxTransitions) return 0;
    m_nOutTrans[m_nOutCount++] = transitionId;
    return 1;
}

int CAnimSeq::AddInTransition(int transitionId) {
    if (m_nInCount >= kMaxTransitions) return 0;
    m_nInTrans[m_nInCount++] = transitionId;
    return 1;
}

void CRwAnimSeq::Start() {
    if (!m_pAnimObject || m_nAnimIndex == -1) return;
    m_pAnimObject->StartSequence(m_nAnimIndex);
    m_fTime = 0.0f;
}

void CRwAnimSeq::Stop() {
    if (!m_pAnimObject || m_nAnimIndex == -1) return;
    m_pAnimObject->StopSequence(m_nAnimIndex);
    m_fTime = -1.0f;
}

void CRwAnimSeq::Update(float ms) {
    if (!m_pAnimObject || m_nAnimIndex == -1 || ms == 0.0f) return;
    // A time of -1 marks a stopped sequence: this call only starts it, and its milliseconds are
    // not played.
    if (m_fTime == -1.0f) {
        Start();
        return;
    }
    float a = ms * m_fSpeed;
    if (a > kMaxStepMs) a = kMaxStepMs;
    // The last step is cut to what remains: at 990 of 1000, a step of 16 becomes 10. That final
    // step is not passed on to the model below.
    if (m_fTime + a >= m_fDuration) a = m_fDuration - m_fTime;
    m_fTime += a;
    if (m_fTime != m_fDuration) m_pAnimObject->AddTime(a * 0.001f);
}

CBodyAnim3D::CBodyAnim3D(CRwAnimObject* animObject, int mode) : m_pAnimObject(animObject), m_nMode(mode) {
    // Runs once, before any sequencer can look a pair up; the zeroes the table starts with would
    // read as "no transition".
    static const bool cacheFilled = [] {
        for (int& entry : g_TransitionCache) entry = -1;
        return true;
    }();
    (void)cacheFilled;
}

CBodyAnim3D::~CBodyAnim3D() = default;

CAnimSeq* CBodyAnim3D::GetSequence(int id) const { return IsSequenceId(id) ? m_pSequences[id].get() : nullptr; }

int CBodyAnim3D::AddSequence(int id, int animIndex, float lengthMs) {
    if (!IsSequenceId(id)) return 0;
    std::unique_ptr<CAnimSeq> seq;
    if (m_nMode == 1)
        seq = std::make_unique<CRwAnimSeq>(m_pAnimObject);
    else
        seq = std::make_unique<CAnimSeq>();
    seq->SetName("");
    seq->m_nAnimIndex = animIndex;
    seq->m_fSpeed = m_fSpeed;
    seq->m_fLength = lengthMs;
    // Adding an id again discards the old sequence together with its transition lists.
    m_pSequences[id] = std::move(seq);
    return 1;
}

int CBodyAnim3D::AddTransition(int transitionId, int animIndex, float lengthMs) {
    if (!AddSequence(transitionId, animIndex, lengthMs)) return 0;
    const Ends ends = TransitionEnds(transitionId);
    // The result is 1 when at least one end recorded the transition; the sequence itself stays
    // added either way.
    int r = 0;
    if (CAnimSeq* from = GetSequence(ends.from)) r = from->AddOutTransition(transitionId);
    if (CAnimSeq* to = GetSequence(ends.to)) r = (to->AddInTransition(transitionId) || r) ? 1 : 0;
    return r;
}

int CBodyAnim3D::getValidSeqTrans(int newId, int currentId) {
    if (!IsSequenceId(newId) || !IsSequenceId(currentId)) return 0;
    // Both ids are below 31 and fit in six bits: from 1 to 11 gives 64 + 11 = 75.
    const int key = (currentId << 6) | newId;
    if (g_TransitionCache[key] != -1) return g_TransitionCache[key];
    if (newId == currentId) return 0;
    const CAnimSeq* next = m_pSequences[newId].get();
    const CAnimSeq* current = m_pSequences[currentId].get();
    // Not cached, so the pair is looked up again once both sequences exist.
    if (!next || !current) return 0;
    for (int i = 0; i < next->m_nInCount; ++i) {
        const int t = next->m_nInTrans[i];
        for (int j = 0; j < current->m_nOutCount; ++j) {
            if ((t & 0xFF) == (current->m_nOutTrans[j] & 0xFF)) {
                g_TransitionCache[key] = t;
                return t;
            }
        }
    }
    g_TransitionCache[key] = 0;
    return 0;
}

void CBodyAnim3D::PlaySequence(int id, int repeat) {
    if (!IsSequenceId(id)) return;
    if (AnimRequest* last = m_Requests.GetLast()) {
        if (last->nId == id) return;
        const int t = getValidSeqTrans(id, last->nId);
        if (t == last->nId) return;
        // A looping request would never leave the queue; with 0 Update removes it when its time
        // reaches the duration.
        if (last->nRepeat < 0) last->nRepeat = 0;
        // With 1 queued last and 11 asked for, the queue becomes 1, 21, 11 if transition 21 was
        // added.
        if (t != 0) PlaySequence(t, 1);
    } else if (id == 1 || id == 2) {
        return;
    }
    if (m_Requests.m_nCount == m_Requests.m_nCapacity) return;
    // The full check must come first: in a full ring the tail slot still holds the oldest request.
    AnimRequest* request = &m_RequestSlots[m_Requests.m_nTail];
    *request = AnimRequest{id, repeat, m_fSpeed};
    m_Requests.Push(request);
    if (IsAction(id)) ++m_nActionCount;
}

void CBodyAnim3D::PlayIfIdle(int id, int repeat) {
    if (m_nActionCount <= 0) PlaySequence(id, repeat);
}

void CBodyAnim3D::RemoveHead() {
    // The slot will be reused, and a new request at the same address would otherwise pass for one
    // already begun.
    if (m_Requests.Pop() == m_pActiveRequest) m_pActiveRequest = nullptr;
}

int CBodyAnim3D::Update(float fps) {
    m_nCurrentId = 0;
    AnimRequest* head = m_Requests.GetHead();
    if (!head) return 0;
    m_nCurrentId = head->nId;
    CAnimSeq* seq = GetSequence(head->nId);
    // A request without a sequence has nothing to play: it is dropped like an empty one.
    if (head->nId == 0 || !seq) {
        if (IsAction(head->nId)) --m_nActionCount;
        RemoveHead();
        m_nCurrentId = 0;
        return 0;
    }
    if (head != m_pActiveRequest) {
        m_fSpeed = head->fSpeed;
        // The duration covers all the passes at once: a repeat of 3 or -3 with a length of 500
        // gives 1500.
        seq->m_fDuration = static_cast<float>(std::abs(head->nRepeat)) * seq->m_fLength;
        seq->m_fSpeed = m_fSpeed;
        m_pActiveRequest = head;
    }
    seq->Update(fps != 0.0f ? 1000.0f / fps : 0.0f);
    const int id = head->nId;
    if (seq->m_fTime < seq->m_fDuration) return id;
    if (head->nRepeat < 0) {
        seq->m_fTime -= seq->m_fDuration;
    } else if (head->nRepeat > 0) {
        // The passes have already been played, so this counts Updates: a repeat of 2 is removed
        // two Updates after the one that reached the end.
        --head->nRepeat;
    } else {
        if (IsAction(id)) --m_nActionCount;
        RemoveHead();
        seq->Stop();
    }
    return id;
}

// The request stays queued, so while it is at the head the next Update starts its sequence again
// from the beginning.
void CBodyAnim3D::StopCurrent() {
    if (m_nCurrentId == 0) return;
    if (CAnimSeq* seq = GetSequence(m_nCurrentId)) seq->Stop();
}
