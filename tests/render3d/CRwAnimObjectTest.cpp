/*
 * Binds CRwAnimObject to small skinned quads and checks which animation runs, how far it has got
 * and what each call returns. The state is read from two sides: the object's own fields, and the
 * clump itself through Running and TopY. The clump has to outlive the object, because the object
 * is given just the raw pointer and its destruction still stops the clump's animations.
 */
#include <gtest/gtest.h>

#include "AnimatedModels.h"
#include "engine/anim/FrameAnimation.h"
#include "render3d/CRwAnimObject.h"
#include "support/MessageBoxRecorder.h"

using namespace engine;

namespace {

const RGBA kRed{255, 0, 0, 255};

// An animation that is not on the clump also gives false, so false alone does not tell stopped
// from missing.
bool Running(Clump& clump, const std::string& name) {
    const ClumpAnimation* a = AnimationSet::Find(clump, name);
    return a && a->IsRunning();
}

// Reads vertex 0, a top corner that rests at y = 1 for a quad of size 1. The lift is therefore the
// result minus 1.
float TopY(const Clump& clump) { return clump.Atomics()[0]->geometry->morphTargets[0].positions[0].y; }

// Three animations of 1 s, each lifting the top corners by 1, 2 and 3.
std::unique_ptr<Clump> ThreeLifts() {
    return MakeSkinnedQuad(1.0f, kRed, {{"a", 1, 1.0f, {0, 1, 0}}, {"b", 1, 1.0f, {0, 2, 0}}, {"c", 1, 1.0f, {0, 3, 0}}});
}

}  // namespace

TEST(CRwAnimObjectTest, NamesComeFromTheRootAndItsChildrenOnceEach) {
    // The second number picks the frame: 0 is the root, 1 and 2 its children, 3 a grandchild.
    // "walk" sits on two visited frames and must be listed once.
    auto clump = MakeSkinnedQuad(1.0f, kRed,
                                 {{"run", 0}, {"walk", 0}, {"walk", 1}, {"kick", 2}, {"deep", 3}, {"Run", 3}});
    CRwAnimObject object(clump.get());
    EXPECT_EQ(object.GetNames(), (std::vector<std::string>{"run", "walk", "kick"}));
    EXPECT_EQ(object.GetCount(), 3);
    EXPECT_EQ(object.m_nCurrent, 0);
    // The flag being 0 does not mean the clump stands still: binding alone has set "run" running,
    // as the check on the clump below shows.
    EXPECT_EQ(object.m_bRunning, 0);
    EXPECT_EQ(object.m_bBones, 1);
    EXPECT_TRUE(Running(*clump, "run"));
    EXPECT_FALSE(AnimationSet::Find(*clump, "deep")) << "grandchildren are not visited";
}

TEST(CRwAnimObjectTest, StartSequenceChecksTheIndexAndRefusesARunningAnimation) {
    auto clump = ThreeLifts();
    CRwAnimObject object(clump.get());
    EXPECT_EQ(object.AddTime(0.5f), 0) << "nothing advances before the first start";
    EXPECT_FLOAT_EQ(TopY(*clump), 1.0f);
    // These are the nearest indices outside 0 to 2 on either side. A refused start must leave the
    // current index and the flag as they were.
    for (int index : {-1, 3}) {
        EXPECT_EQ(object.StartSequence(index), 0);
        EXPECT_EQ(object.m_nCurrent, 0);
        EXPECT_EQ(object.m_bRunning, 0);
    }
    EXPECT_EQ(object.StartSequence(1), 1);
    EXPECT_EQ(object.m_nCurrent, 1);
    // Binding had left "a" running, so a start has to stop the former animation as well as run the
    // new one.
    EXPECT_FALSE(Running(*clump, "a"));
    EXPECT_EQ(object.AddTime(0.5f), 1);
    EXPECT_FLOAT_EQ(TopY(*clump), 2.0f) << "the skin follows: half of 2 up from 1";
    EXPECT_EQ(object.StartSequence(1), 0) << "already running";
    EXPECT_EQ(object.m_nCurrent, 1);
}

TEST(CRwAnimObjectTest, AnAnimationThatRunsOutIsFollowedByTheNextWithoutLosingTime) {
    auto clump = ThreeLifts();
    CRwAnimObject object(clump.get());
    object.StartSequence(1);
    object.AddTime(1.0f);
    EXPECT_EQ(object.m_nCurrent, 1) << "exactly at its end it has not ended";
    object.StartSequence(2);
    // The animation lasts 1 s, so 0.25 s are left over. They go to the next index, which wraps
    // from 2 to 0.
    object.AddTime(1.25f);
    EXPECT_EQ(object.m_nCurrent, 0) << "after the last comes the first";
    EXPECT_TRUE(Running(*clump, "a"));
    EXPECT_FLOAT_EQ(AnimationSet::Find(*clump, "a")->GetTime(), 0.25f);
    object.m_fSpeed = 2.0f;
    // At speed 2 this step counts as 1 s: "a" goes from 0.25 to 1.25, passes its end at 1, and "b"
    // begins with the remaining 0.25.
    object.AddTime(0.5f);
    EXPECT_EQ(object.m_nCurrent, 1);
    EXPECT_FLOAT_EQ(AnimationSet::Find(*clump, "b")->GetTime(), 0.25f);
}

TEST(CRwAnimObjectTest, AtomicsWithoutGeometryOrNormalsShowOneMessage) {
    struct Case {
        bool noGeometryFirst;
        std::string text;
    };
    for (const Case& c : {Case{true, "Some atomics have no geometry."}, Case{false, "Some atomics have no vertex normals."}}) {
        auto clump = ThreeLifts();
        auto bare = std::make_shared<Geometry>();
        bare->morphTargets.push_back({glm::vec4(0.0f), {glm::vec3(0.0f)}, {}});
        // Each clump gets both kinds of incomplete atomic, in one order or the other. The text of
        // the single box is that of the one met first.
        clump->AddAtomic(nullptr, c.noGeometryFirst ? nullptr : bare);
        clump->AddAtomic(nullptr, c.noGeometryFirst ? bare : nullptr);
        // The recorder must exist before the object, as the message appears during construction.
        MessageBoxRecorder boxes;
        CRwAnimObject object(clump.get());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].flags, platform::MbOk);
        EXPECT_EQ(object.GetCount(), 3) << "binding goes on";
    }
}

TEST(CRwAnimObjectTest, WithoutClumpOrNamesNothingRuns) {
    CRwAnimObject unbound(nullptr);
    EXPECT_EQ(unbound.Init(nullptr), 0);
    EXPECT_EQ(unbound.StartSequence(0), 0);
    EXPECT_EQ(unbound.AddTime(1.0f), 0);
    EXPECT_EQ(unbound.StopSequence(0), 0);

    auto still = MakeSkinnedQuad(1.0f, kRed, {});
    CRwAnimObject object(still.get());
    EXPECT_EQ(object.GetCount(), 0);
    EXPECT_EQ(object.StartSequence(0), 0);
    EXPECT_EQ(object.m_bRunning, 0);
    // With no animations the index is -1, not the 0 that a clump with animations starts from.
    EXPECT_EQ(object.m_nCurrent, -1);
}

TEST(CRwAnimObjectTest, MorphingAtomicsRunFromTheirFirstTargetToTheSecond) {
    auto clump = ThreeLifts();
    auto& g = *clump->Atomics()[0]->geometry;
    g.morphTargets.push_back(g.morphTargets[0]);
    // These values differ from the ones expected below, so the checks can only pass if binding has
    // reset the interpolator.
    clump->Atomics()[0]->interpolator = {3, 0, 0.7f, 1.0f, 0};
    CRwAnimObject object(clump.get());
    const MorphInterpolator& in = clump->Atomics()[0]->interpolator;
    EXPECT_EQ(in.startTarget, 0);
    EXPECT_EQ(in.endTarget, 1);
    EXPECT_EQ(in.position, 0.0f);
    EXPECT_TRUE(in.flags & InterpolatorDirty);
}

TEST(CRwAnimObjectTest, StopSequenceRestartsTheFirstAnimationAndDestructionStopsThemAll) {
    auto clump = ThreeLifts();
    {
        CRwAnimObject object(clump.get());
        object.StartSequence(2);
        object.AddTime(0.5f);
        // Stopping does not bring the clump to rest: it goes back to sequence 0 at time 0.
        EXPECT_EQ(object.StopSequence(2), 1);
        EXPECT_TRUE(Running(*clump, "a"));
        EXPECT_EQ(AnimationSet::Find(*clump, "a")->GetTime(), 0.0f);
        EXPECT_EQ(object.StopSequence(2), 0) << "running already";
    }
    for (const char* name : {"a", "b", "c"}) EXPECT_FALSE(Running(*clump, name)) << name;
    // Nothing is expected here except that the call returns: 5 s is past the 1 s end of all three
    // animations, and the object that handled such ends is gone.
    AnimationSet::Advance(*clump, 5.0f);
}
