/*
 * Collects the animation names of a clump, registers an end handler for each and plays them by
 * index. Init leaves animation 0 started but time standing still; StartSequence sets the running
 * flag, without which AddTime does nothing. AddTime advances the clump, and when an animation runs
 * out OnAnimationEnd starts the next one and updates the current index.
 */
#include "render3d/CRwAnimObject.h"

#include <algorithm>

#include "engine/anim/FrameAnimation.h"
#include "engine/anim/Skin.h"
#include "platform/MessageBox.h"

using namespace engine;

CRwAnimObject::CRwAnimObject(Clump* clump) {
    if (clump) Init(clump);
}

CRwAnimObject::~CRwAnimObject() {
    // The calls below use the clump, so it must still exist when this object is destroyed.
    if (!m_pClump) return;
    m_bRunning = 0;
    if (m_nCurrent != -1) StopSequence(m_nCurrent);
    // The end handlers keep this object's address: none may run once it is gone.
    for (const std::string& name : m_Names) AnimationSet::Stop(*m_pClump, name);
    m_Names.clear();
    m_nCount = 0;
}

void CRwAnimObject::CollectNames(const Frame* frame) {
    for (const FrameAnimation& a : frame->animations) {
        // Several frames may carry an animation of the same name; it is listed once, which keeps
        // the indices unique and the count equal to the list's size.
        if (std::find(m_Names.begin(), m_Names.end(), a.name) != m_Names.end()) continue;
        m_Names.push_back(a.name);
        ++m_nCount;
    }
}

int CRwAnimObject::Init(Clump* clump) {
    if (!clump) return 0;
    m_pClump = clump;
    m_bRunning = 0;
    m_nLoop = 1;
    m_nCurrent = -1;
    for (const auto& atomic : clump->Atomics()) {
        // Blending runs from target 0 to target 1, so geometry with fewer than two targets is
        // passed over.
        if (!atomic->geometry || atomic->geometry->morphTargets.size() <= 1) continue;
        MorphInterpolator& in = atomic->interpolator;
        in.startTarget = 0;
        in.endTarget = 1;
        in.position = 0.0f;
        in.flags |= InterpolatorDirty;
    }
    m_bBones = BoneSet::Setup(*clump) ? 1 : 0;
    // These checks merely warn: the first atomic that fails ends the loop, and the set-up
    // continues.
    for (const auto& atomic : clump->Atomics()) {
        if (!atomic->geometry) {
            platform::MessageBox("Some atomics have no geometry.", "Tavrinox", platform::MbOk);
            break;
        }
        const auto& targets = atomic->geometry->morphTargets;
        if (targets.empty() || targets[0].normals.empty()) {
            platform::MessageBox("Some atomics have no vertex normals.", "Tavrinox", platform::MbOk);
            break;
        }
    }
    m_Names.clear();
    m_nCount = 0;
    if (const Frame* root = clump->GetFrame()) {
        CollectNames(root);
        for (const Frame* child : root->GetChildren()) CollectNames(child);
    }
    if (m_nCount > 0) {
        // The object itself is passed as the handler's data, since the static OnAnimationEnd has
        // no other way to reach it.
        for (const std::string& name : m_Names) AnimationSet::Create(*clump, name, &CRwAnimObject::OnAnimationEnd, this);
        AnimationSet::Start(*clump, m_Names[0], m_nLoop != 0, 0, 0.0f);
        m_nCurrent = 0;
    }
    m_fSpeed = 1.0f;
    return 1;
}

int CRwAnimObject::StartSequence(int index) {
    if (!m_pClump || index < 0 || index >= m_nCount) return 0;
    m_bRunning = 1;
    for (int i = 0; i < m_nCount; ++i)
        if (i != index) AnimationSet::Stop(*m_pClump, m_Names[static_cast<std::size_t>(i)]);
    if (!AnimationSet::Start(*m_pClump, m_Names[static_cast<std::size_t>(index)], m_nLoop != 0, 1, 0.0f)) return 0;
    m_nCurrent = index;
    return 1;
}

int CRwAnimObject::AddTime(float seconds) {
    if (!m_pClump || m_bRunning != 1) return 0;
    // Speed scales the time: 0.04 at speed 0.5 advances by 0.02. The bones are updated afterwards
    // so that they follow the new pose.
    AnimationSet::Advance(*m_pClump, seconds * m_fSpeed);
    if (m_bBones == 1) BoneSet::Update(*m_pClump);
    return 1;
}

int CRwAnimObject::StopSequence(int index) {
    (void)index;
    // With no names collected, m_Names[0] below would be out of range.
    if (!m_pClump || m_nCount == 0) return 0;
    return AnimationSet::Start(*m_pClump, m_Names[0], m_nLoop != 0, 1, 0.0f) ? 1 : 0;
}

Clump* CRwAnimObject::OnAnimationEnd(Clump* clump, ClumpAnimation*, float overrun, void* data) {
    auto* self = static_cast<CRwAnimObject*>(data);
    int next = self->m_nCurrent + 1;
    // With three animations, index 2 is followed by 0; with one, it follows itself.
    if (next >= self->m_nCount) next = 0;
    // The time left over after the end is handed to the next animation, so the sequence loses none
    // at the change.
    AnimationSet::Start(*clump, self->m_Names[static_cast<std::size_t>(next)], self->m_nLoop != 0, 0, overrun);
    self->m_nCurrent = next;
    return clump;
}
