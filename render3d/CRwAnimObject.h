#pragma once
#include <string>
#include <vector>

#include "engine/anim/FrameAnimation.h"
#include "engine/scene/Clump.h"

// Plays the named keyframe animations of a model's clump by index: the names are collected
// once (the root frame's, then its direct children's), one animation is started and the others
// stopped, and an animation that runs out is followed by the next of the list, the last by the
// first. It does not own the clump, which must outlive it; its address stays in the clump's
// end handlers, so nothing but this object may advance the clump's animations.
class CRwAnimObject {
public:
    explicit CRwAnimObject(engine::Clump* clump);
    ~CRwAnimObject();
    CRwAnimObject(const CRwAnimObject&) = delete;
    CRwAnimObject& operator=(const CRwAnimObject&) = delete;

    int Init(engine::Clump* clump);
    int StartSequence(int index);
    int AddTime(float seconds);
    // Goes back to animation 0 from its start (the rest pose) when it is idle; the index of
    // the sequence that stopped is not used.
    int StopSequence(int index);

    int GetCount() const { return m_nCount; }
    const std::vector<std::string>& GetNames() const { return m_Names; }

    int m_bRunning = 0;
    engine::Clump* m_pClump = nullptr;
    float m_fSpeed = 1.0f;
    int m_nLoop = 1;
    int m_nCurrent = -1;
    std::vector<std::string> m_Names;
    int m_nCount = 0;
    int m_bBones = 0;

private:
    static engine::Clump* OnAnimationEnd(engine::Clump* clump, engine::ClumpAnimation* animation, float overrun,
                                         void* data);
    void CollectNames(const engine::Frame* frame);
};
