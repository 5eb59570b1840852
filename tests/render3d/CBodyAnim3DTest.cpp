/*
 * Tests how CBodyAnim3D queues requested sequences, puts transitions between them and advances the
 * one in front. PlaySequence fills the queue; each Update takes a frame rate, moves the front
 * entry on by one step and returns its id, or 0 when nothing is queued. The fixture gives the
 * sequencer a model with long animations, so that both its own clock and the animation's time can
 * be read. The cache of transitions is global and shared by all sequencers.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "AnimatedModels.h"
#include "engine/anim/FrameAnimation.h"
#include "render3d/CBodyAnim3D.h"
#include "render3d/CRwAnimObject.h"

using namespace engine;

namespace {

// One table entry: the id to request, the index of the animation it plays and the length of one
// pass in milliseconds.
struct Row {
    int id, anim;
    float ms;
};
// The players' table of sequences and transitions.
const Row kSequences[] = {{1, 0, 100},   {9, 5, 1000},  {11, 8, 766},  {12, 9, 766},  {6, 10, 500}, {15, 11, 6966},
                          {13, 12, 12900}, {14, 13, 9900}, {5, 14, 3333}, {4, 15, 3333}, {3, 16, 3333}, {7, 17, 200},
                          {8, 19, 200},  {16, 22, 200},  {17, 23, 200},  {18, 24, 766}};
const Row kTransitions[] = {{21, 1, 266}, {23, 2, 266}, {25, 3, 766}, {24, 4, 266},
                            {28, 6, 766}, {22, 7, 266}, {29, 20, 500}, {30, 21, 500}};

std::string AnimName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "s%02d", i);
    return name;
}

// A model with 25 animations of 100 s on its root, so that the time fed in adds up.
std::unique_ptr<Clump> LongAnimations() {
    std::vector<AnimSpec> specs;
    for (int i = 0; i < 25; ++i) specs.push_back({AnimName(i), 0, 100.0f, {0, 1, 0}});
    return MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, specs);
}

class BodyAnimTest : public testing::Test {
protected:
    void SetUp() override {
        clump = LongAnimations();
        object = std::make_unique<CRwAnimObject>(clump.get());
        body = Make(1);
    }
    // Builds a sequencer with the full tables. Mode 1 counts passes and ends requests; mode 0
    // never ends them.
    std::unique_ptr<CBodyAnim3D> Make(int mode) {
        auto b = std::make_unique<CBodyAnim3D>(object.get(), mode);
        for (const Row& r : kSequences) b->AddSequence(r.id, r.anim, r.ms);
        for (const Row& r : kTransitions) EXPECT_EQ(b->AddTransition(r.id, r.anim, r.ms), 1) << r.id;
        return b;
    }
    // Copies the queue from front to back as pairs of id and repeat count; the entry at index 0 is
    // the one playing.
    std::vector<std::pair<int, int>> Queue() const {
        std::vector<std::pair<int, int>> q;
        for (int i = 0; i < body->GetQueuedCount(); ++i) q.emplace_back(body->GetQueued(i)->nId, body->GetQueued(i)->nRepeat);
        return q;
    }
    float AnimTime(int index) { return AnimationSet::Find(*clump, AnimName(index))->GetTime(); }

    // Each of these is built on a raw pointer to the one before. Members are destroyed in reverse
    // order, so body goes first and clump last.
    std::unique_ptr<Clump> clump;
    std::unique_ptr<CRwAnimObject> object;
    std::unique_ptr<CBodyAnim3D> body;
};

using Queued = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(BodyAnimTest, RequestsQueueWithTheirTransitions) {
    body->PlaySequence(1, 1);
    body->PlaySequence(2, 5);
    EXPECT_EQ(body->GetQueuedCount(), 0) << "standing is not queued on an empty queue";
    EXPECT_EQ(body->Update(25), 0);

    body->PlaySequence(9, -1);
    EXPECT_EQ(Queue(), (Queued{{9, -1}}));
    EXPECT_EQ(body->m_nActionCount, 1);
    body->PlaySequence(11, -1);
    // The new request turns the endless 9 into one that ends with its current pass (-1 becomes 0)
    // and puts transition 25 in between. Transitions are not counted as actions, so the count is 2
    // with three entries queued.
    EXPECT_EQ(Queue(), (Queued{{9, 0}, {25, 1}, {11, -1}}));
    EXPECT_EQ(body->m_nActionCount, 2);
    body->PlaySequence(11, 3);
    body->PlayIfIdle(7, -1);
    // Asking again for the id that is already last changes nothing, not even its repeat count, and
    // PlayIfIdle does nothing while the queue holds entries.
    EXPECT_EQ(Queue(), (Queued{{9, 0}, {25, 1}, {11, -1}}));
    body->PlaySequence(1, 1);
    EXPECT_EQ(Queue(), (Queued{{9, 0}, {25, 1}, {11, 0}, {22, 1}, {1, 1}}));
}

TEST_F(BodyAnimTest, TransitionsAreFoundByTheirEndsAndCached) {
    struct Case {
        int newId, currentId, transition;
    };
    for (const Case c : {Case{11, 9, 25}, Case{1, 11, 22}, Case{9, 1, 23}, Case{6, 1, 29}, Case{1, 6, 30}, Case{6, 9, 0}})
        EXPECT_EQ(body->getValidSeqTrans(c.newId, c.currentId), c.transition) << c.newId << " after " << c.currentId;
    // The index is the current id shifted by 6, plus the new id. A stored 0 means searched and
    // none found, while -1 means not cached.
    EXPECT_EQ(g_TransitionCache[(9 << 6) | 6], 0) << "no transition is cached as 0";
    EXPECT_EQ(g_TransitionCache[(1 << 6) | 9], 23);
    EXPECT_EQ(body->getValidSeqTrans(9, 9), 0);
    EXPECT_EQ(g_TransitionCache[(9 << 6) | 9], -1) << "a sequence after itself is not cached";
    // This sequencer has no sequences of its own, so its 25 can only come from the cache. The 0
    // for a missing sequence must not be stored, or it would hide a transition from sequencers
    // that do have the sequence.
    CBodyAnim3D empty(nullptr, 1);
    EXPECT_EQ(empty.getValidSeqTrans(11, 9), 25) << "the cache serves every sequencer";
    EXPECT_EQ(empty.getValidSeqTrans(7, 9), 0) << "missing sequences";
    EXPECT_EQ(g_TransitionCache[(9 << 6) | 7], -1);
}

// Three passes of 200 ms make 600 ms. The first update only starts the clock at 0, and 15 more of
// 1000 / 25 = 40 ms reach 600 at update 16. From there the repeat count falls by one per update, 2
// then 1 then 0, while the pose is held; update 19 removes the entry.
TEST_F(BodyAnimTest, APassCountHoldsTheLastPoseThenEnds) {
    body->PlaySequence(16, 3);
    std::vector<int> results;
    for (int i = 1; i <= 19; ++i) {
        results.push_back(body->Update(25));
        if (i == 1) {
            EXPECT_EQ(object->m_nCurrent, 22) << "the first update starts the animation";
            EXPECT_EQ(AnimTime(22), 0.0f);
        }
        if (i == 16) {
            EXPECT_FLOAT_EQ(body->GetSequence(16)->m_fTime, 600.0f);
            EXPECT_NEAR(AnimTime(22), 0.56f, 1e-4f) << "updates 2 to 15 pass 40 ms each, the 16th nothing";
            EXPECT_EQ(body->GetQueued(0)->nRepeat, 2);
        }
        if (i == 18) {
            EXPECT_EQ(body->GetQueued(0)->nRepeat, 0);
        }
    }
    EXPECT_EQ(results, std::vector<int>(19, 16));
    EXPECT_NEAR(AnimTime(22), 0.56f, 1e-4f);
    EXPECT_EQ(body->GetQueuedCount(), 0);
    EXPECT_EQ(body->m_nActionCount, 0);
    EXPECT_EQ(body->GetSequence(16)->m_fTime, -1.0f) << "stopped";
    EXPECT_EQ(body->Update(25), 0);
    // Stopping with an empty queue must do no harm.
    body->StopCurrent();
}

// At 10 frames a second and speed 2 a step would be 200 ms, but it is capped at 40. One update
// starts the clock, 24 bring it to 960, and the next reaches 1000 and wraps to 0.
TEST_F(BodyAnimTest, ALoopingRequestWrapsAtTheEndOfItsPass) {
    body->m_fSpeed = 2.0f;
    body->PlaySequence(9, -1);
    body->Update(10);
    CAnimSeq* run = body->GetSequence(9);
    EXPECT_EQ(run->m_fSpeed, 2.0f);
    for (int i = 0; i < 24; ++i) body->Update(10);
    EXPECT_FLOAT_EQ(run->m_fTime, 960.0f) << "40 ms a step, 100 ms x 2 capped";
    EXPECT_EQ(body->Update(10), 9);
    EXPECT_FLOAT_EQ(run->m_fTime, 0.0f);
    EXPECT_EQ(body->Update(10), 9);
    EXPECT_FLOAT_EQ(run->m_fTime, 40.0f);
    body->PlaySequence(1, 1);
    // The clock stands at 40, and 23 steps of 40 bring it to 960. The next update completes the
    // pass, still returns 9 and leaves transition 24 in front.
    for (int i = 0; i < 23; ++i) EXPECT_EQ(body->Update(10), 9);
    EXPECT_EQ(body->GetQueuedCount(), 3);
    EXPECT_EQ(body->Update(10), 9) << "the pass ends";
    EXPECT_EQ(Queue(), (Queued{{24, 1}, {1, 1}}));
}

TEST_F(BodyAnimTest, ZeroRepeatsAndZeroFramesPlayNothing) {
    body->PlaySequence(7, 0);
    // A rate of 0 gives no step, so the entry is reported but its clock stays at -1. The next
    // update starts it, and as 0 passes last 0 ms it ends at once.
    EXPECT_EQ(body->Update(0), 7);
    EXPECT_EQ(body->GetSequence(7)->m_fTime, -1.0f) << "no step, no start";
    EXPECT_EQ(body->Update(25), 7);
    EXPECT_EQ(body->GetQueuedCount(), 0) << "ends in the update that starts it";
    EXPECT_EQ(body->Update(25), 0);
    body->StopCurrent();
    EXPECT_EQ(body->m_nCurrentId, 0);
}

TEST_F(BodyAnimTest, AFullQueueDropsTheNewRequest) {
    // The two ids alternate because a repeat of the last one would be ignored. No transition joins
    // them, so 200 requests fill exactly 200 entries.
    for (int i = 0; i < 200; ++i) body->PlaySequence(i % 2 ? 16 : 17, 1);
    EXPECT_EQ(body->GetQueuedCount(), 200);
    EXPECT_EQ(body->m_nActionCount, 200);
    body->PlaySequence(9, 1);
    EXPECT_EQ(body->GetQueuedCount(), 200);
    EXPECT_EQ(body->m_nActionCount, 200);
    EXPECT_EQ(body->GetQueued(199)->nId, 16);
    EXPECT_EQ(body->Update(25), 17);
}

TEST_F(BodyAnimTest, RequestsKeepTheirOrderAsTheQueueWrapsAround) {
    // Two requests queued behind the one playing, over more requests than the queue holds:
    // each new one must land behind the others, never over the one playing.
    std::vector<int> pushed, played;
    int next = 0;
    const auto push = [&] {
        const int id = next++ % 2 ? 16 : 17;
        body->PlaySequence(id, 0);
        pushed.push_back(id);
    };
    // With 0 passes a request ends in its first update. Each one that ends is replaced until 450
    // have been pushed, which takes a queue of 200 past its end more than once.
    for (int i = 0; i < 3; ++i) push();
    // The limit on steps makes a queue that never empties fail the test instead of hanging it.
    for (int step = 0; step < 5000 && body->GetQueuedCount() > 0; ++step) {
        const int count = body->GetQueuedCount();
        const int id = body->Update(25);
        if (body->GetQueuedCount() < count) {
            played.push_back(id);
            if (next < 450) push();
        }
    }
    EXPECT_EQ(played, pushed);
    EXPECT_EQ(body->m_nActionCount, 0);
}

TEST_F(BodyAnimTest, PlainSequencesNeverEnd) {
    auto plain = Make(0);
    plain->PlaySequence(7, 0);
    // In mode 1 the same request ended in the update that started it; here it stays in front and
    // its clock is not started.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plain->Update(25), 7);
    EXPECT_EQ(plain->GetSequence(7)->m_fTime, -1.0f);
}

TEST(AnimSeqTest, ListsAndNamesKeepTheirLimits) {
    CAnimSeq seq;
    EXPECT_STREQ(seq.m_szName, "");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(seq.AddInTransition(i), 1);
        EXPECT_EQ(seq.AddOutTransition(i), 1);
    }
    EXPECT_EQ(seq.AddInTransition(99), 0);
    EXPECT_EQ(seq.AddOutTransition(99), 0);
    EXPECT_EQ(seq.m_nInCount, 10);
    EXPECT_EQ(seq.m_nOutTrans[9], 9);
    seq.SetName(std::string(100, 'x').c_str());
    // The name is cut to 63 characters, followed by its terminator.
    EXPECT_EQ(std::string(seq.m_szName), std::string(63, 'x'));
    CRwAnimSeq unbound(nullptr);
    unbound.m_nAnimIndex = 3;
    // Without an animation object the update must leave the clock at its stopped value.
    unbound.Update(40);
    EXPECT_EQ(unbound.m_fTime, -1.0f);

    CBodyAnim3D body(nullptr, 1);
    EXPECT_EQ(body.AddSequence(31, 0, 100), 0);
    EXPECT_EQ(body.AddTransition(26, 0, 100), 0) << "joins nothing";
    body.PlaySequence(40, -1);
    // An id with no sequence behind it is dropped rather than queued.
    EXPECT_EQ(body.GetQueuedCount(), 0);
}
