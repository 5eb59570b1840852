#pragma once
#include <array>
#include <memory>

#include "common/RingQueue.h"

class CRwAnimObject;

// One queued request for a body sequence.
struct AnimRequest {
    int nId = 0;
    int nRepeat = 0;  // negative: loop until another request follows; else passes still to hold
    float fSpeed = 1.0f;
};

// A body sequence: one pass of a model animation of a given length, in milliseconds. This base
// animates nothing.
class CAnimSeq {
public:
    static constexpr int kMaxTransitions = 10;

    CAnimSeq();
    virtual ~CAnimSeq() = default;
    CAnimSeq(const CAnimSeq&) = delete;
    CAnimSeq& operator=(const CAnimSeq&) = delete;

    virtual void SetName(const char* name);
    virtual void Update(float ms) { (void)ms; }
    virtual void Start() {}
    virtual void Stop() {}

    int AddOutTransition(int transitionId);
    int AddInTransition(int transitionId);

    int m_nAnimIndex = -1;
    float m_fTime = -1.0f;
    float m_fLength = 0.0f;
    char m_szName[64];
    float m_fSpeed = 0.0f;
    float m_fDuration = 0.0f;
    int m_nInCount = 0;
    int m_nOutCount = 0;
    int m_nInTrans[kMaxTransitions] = {};
    int m_nOutTrans[kMaxTransitions] = {};
};

// A sequence that plays its animation on a model's animation object (not owned).
class CRwAnimSeq : public CAnimSeq {
public:
    explicit CRwAnimSeq(CRwAnimObject* animObject) : m_pAnimObject(animObject) {}
    void Update(float ms) override;
    void Start() override;
    void Stop() override;

    CRwAnimObject* m_pAnimObject;
};

// Transitions found between (current id << 6 | new id): -1 not looked up, 0 none, else the id.
// One table for the process, shared by every sequencer.
extern int g_TransitionCache[64 * 64];

// Chains body sequences of one model: a queue of requests, each preceded by the transition
// that joins it to the request before, played pass by pass on the model's animation object.
// No lock of its own: its owner's calls all run under the agent world's lock.
class CBodyAnim3D {
public:
    static constexpr int kSequences = 31;

    CBodyAnim3D(CRwAnimObject* animObject, int mode);
    ~CBodyAnim3D();
    CBodyAnim3D(const CBodyAnim3D&) = delete;
    CBodyAnim3D& operator=(const CBodyAnim3D&) = delete;

    // 0 for an id outside 0 to 30.
    int AddSequence(int id, int animIndex, float lengthMs);
    int AddTransition(int transitionId, int animIndex, float lengthMs);
    int getValidSeqTrans(int newId, int currentId);
    void PlaySequence(int id, int repeat);
    void PlayIfIdle(int id, int repeat);
    int Update(float fps);
    void StopCurrent();

    CAnimSeq* GetSequence(int id) const;
    int GetQueuedCount() const { return m_Requests.m_nCount; }
    const AnimRequest* GetQueued(int i) const { return m_Requests.GetAt(i); }

    CRwAnimObject* m_pAnimObject;
    int m_nMode;
    int m_nCurrentId = 0;
    int m_nActionCount = 0;
    float m_fSpeed = 1.0f;
    std::array<std::unique_ptr<CAnimSeq>, kSequences> m_pSequences;
    AnimRequest* m_pActiveRequest = nullptr;
    CRingQueue<AnimRequest> m_Requests;

private:
    // The queued requests themselves: the ring's own slot i holds a pointer to slot i here, so
    // queuing a request takes no heap block.
    std::array<AnimRequest, CRingQueue<AnimRequest>::kCapacity> m_RequestSlots{};

    void RemoveHead();
};
