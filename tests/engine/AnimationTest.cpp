/*
 * Checks frame animation and skinning from the keys to the drawn picture. Advancing an animation
 * set moves the clump's frames, and a separate bone update then carries the frames' movement into
 * the vertices, so the tests of the skin must call both in that order. The stream tests write a
 * figure to a file and read it back, and feed the readers damaged chunks that must leave nothing
 * behind. The figure and its frame numbers come from MakeSkinnedQuad.
 */
#include <cmath>
#include <fstream>

#include "AnimatedModels.h"
#include "EngineTestKit.h"
#include "engine/anim/FrameAnimation.h"
#include "engine/scene/Light.h"
#include "engine/anim/Skin.h"
#include "engine/scene/World.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// Collects each reported end as the animation's name and its overrun, in the order of the calls.
struct EndLog {
    std::vector<std::pair<std::string, float>> ends;
};

// The data pointer given to AnimationSet::Create comes back here, so the EndLog must outlive the
// advances.
Clump* RecordEnd(Clump* clump, ClumpAnimation* animation, float overrun, void* data) {
    static_cast<EndLog*>(data)->ends.emplace_back(animation->GetName(), overrun);
    return clump;
}

glm::vec3 PosOf(const Frame* f) { return Pos(f->GetMatrix()); }

}  // namespace

TEST(FrameAnimationTest, AdvancePosesByKeysAndEndsOnlyPastTheDuration) {
    auto clump = MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {{"walk", 1, 1.0f, {0, 2, 0}}, {"idle", 1, 2.0f, {4, 0, 0}}});
    EndLog log;
    ASSERT_TRUE(AnimationSet::Create(*clump, "walk", RecordEnd, &log));
    EXPECT_FALSE(AnimationSet::Create(*clump, "walk", RecordEnd, &log)) << "a second of the name";
    ASSERT_TRUE(AnimationSet::Create(*clump, "idle", RecordEnd, &log));
    EXPECT_EQ(AnimationSet::Start(*clump, "none", true, 0, 0.0f), nullptr);
    // After the name come the looping flag, the priority and the starting time. Start poses the
    // frame by itself: half of the 1 s way to (0, 2, 0) shows before any Advance.
    EXPECT_EQ(AnimationSet::Start(*clump, "walk", true, 1, 0.5f), clump.get());
    ExpectVecNear(PosOf(clump->Frames()[1].get()), {0, 1, 0});
    EXPECT_EQ(AnimationSet::Start(*clump, "walk", true, 1, 0.0f), nullptr) << "already running";

    AnimationSet::Advance(*clump, 0.5f);
    EXPECT_TRUE(log.ends.empty()) << "exactly at the end has not ended";
    ExpectVecNear(PosOf(clump->Frames()[1].get()), {0, 2, 0});
    // The time goes from 1.0 to 4.25; taking off four whole durations leaves an overrun of 0.25.
    AnimationSet::Advance(*clump, 3.25f);
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_EQ(log.ends[0].first, "walk");
    EXPECT_FLOAT_EQ(log.ends[0].second, 0.25f) << "reduced by whole durations";
    // Started as looping, it still stops once its end has gone to this handler.
    EXPECT_FALSE(AnimationSet::Find(*clump, "walk")->IsRunning());
}

TEST(FrameAnimationTest, AnAnimationOfATinyDurationEndsAtOnce) {
    // A player model whose animations last 1e-30 s, every key at time 0.
    auto clump = LoadClump(FixturePath("hostile/model/model-tiny-durations.dff"));
    ASSERT_TRUE(clump);
    const FrameAnimation& tiny = clump->Frames()[1]->animations.at(0);
    // Compared exactly, so that the bounds below rest on the value the file really holds.
    ASSERT_EQ(tiny.duration, 1e-30f);
    EndLog log;
    ASSERT_TRUE(AnimationSet::Create(*clump, tiny.name, RecordEnd, &log));
    ASSERT_TRUE(AnimationSet::Start(*clump, tiny.name, true, 0, 0.0f));
    // The step is about 1e28 durations long. Taking off one duration at a time would never end, as
    // 0.01f - 1e-30f is still 0.01f.
    AnimationSet::Advance(*clump, 0.01f);
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_GT(log.ends[0].second, 0.0f);
    EXPECT_LE(log.ends[0].second, 1e-30f) << "reduced by whole durations";
}

TEST(FrameAnimationTest, TheHigherPriorityPosesASharedFrame) {
    auto clump = MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {{"low", 1, 1.0f, {0, 2, 0}}, {"high", 1, 1.0f, {4, 0, 0}}});
    AnimationSet::Create(*clump, "low", nullptr, nullptr);
    AnimationSet::Create(*clump, "high", nullptr, nullptr);
    // The higher one starts first, so the order of starting cannot be what puts it on top.
    AnimationSet::Start(*clump, "high", true, 1, 0.0f);
    AnimationSet::Start(*clump, "low", true, 0, 0.0f);
    AnimationSet::Advance(*clump, 0.5f);
    // Both move frame 1, but only the higher one shows: half of (4, 0, 0), with nothing of the
    // other mixed in.
    ExpectVecNear(PosOf(clump->Frames()[1].get()), {2, 0, 0});
    AnimationSet::Stop(*clump, "high");
    AnimationSet::Advance(*clump, 0.25f);
    // The lower one kept its time while hidden: 0.5 + 0.25 = 0.75 of the way to (0, 2, 0).
    ExpectVecNear(PosOf(clump->Frames()[1].get()), {0, 1.5f, 0});
    // 0.75 + 0.5 = 1.25 passes the end and wraps to 0.25.
    AnimationSet::Advance(*clump, 0.5f);
    EXPECT_TRUE(AnimationSet::Find(*clump, "low")->IsRunning()) << "without a handler a looping one goes on";
    EXPECT_NEAR(AnimationSet::Find(*clump, "low")->GetTime(), 0.25f, 1e-5f);
}

TEST(FrameAnimationTest, KeysInterpolateRotationAndTranslation) {
    FrameAnimation a;
    a.duration = 2.0f;
    a.keys = {AnimKey{0.0f, glm::quat(1, 0, 0, 0), {0, 0, 0}},
              AnimKey{2.0f, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), {2, 0, 0}}};
    const glm::mat4 half = a.Pose(1.0f);
    ExpectVecNear(Pos(half), {1, 0, 0});
    // Half of the 90 degree turn is 45 degrees, whose cosine and sine are both the root of one
    // half.
    ExpectVecNear(Right(half), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    // Times outside the keys are held at the nearest key instead of being extrapolated.
    ExpectVecNear(Pos(a.Pose(5.0f)), {2, 0, 0});
    ExpectVecNear(Pos(a.Pose(-1.0f)), {0, 0, 0});
}

TEST(SkinTest, VerticesFollowTheirFramesFromTheRestPose) {
    auto clump = MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {});
    clump->GetFrame()->Translate({10, 0, 0}, Combine::Replace);
    // Setup takes the frames as they stand for the rest pose, so it must come before the moves
    // below.
    EXPECT_EQ(BoneSet::Setup(*clump), clump.get());
    clump->Frames()[1]->Translate({0, 3, 0}, Combine::Replace);
    clump->Frames()[2]->Rotate({0, 0, 1}, 180.0f, Combine::Replace);
    // The root's place must not show in the vertices, which are relative to it: neither the 10
    // before Setup nor this 5 appears in the results.
    clump->GetFrame()->Translate({5, 0, 0}, Combine::Postcat);
    BoneSet::Update(*clump);
    const auto& g = *clump->Atomics()[0]->geometry;
    const auto& p = g.morphTargets[0].positions;
    // The top corners go up by 3, from (1, 1) to (1, 4). The bottom corner (-1, -1) turns to (1,
    // 1).
    ExpectVecNear(p[0], {1, 4, 0}, 1e-4f);
    ExpectVecNear(p[1], {-1, 4, 0}, 1e-4f);
    ExpectVecNear(p[2], {1, 1, 0}, 1e-4f);  // turned half round the root
    ExpectVecNear(p[3], {-1, 1, 0}, 1e-4f);
    // A turn about z leaves a normal along z as it was.
    ExpectVecNear(g.morphTargets[0].normals[2], {0, 0, -1}, 1e-4f);

    auto bare = Clump::Create();
    EXPECT_EQ(BoneSet::Setup(*bare), nullptr) << "no atomic";
}

TEST(AnimationStreamTest, AnimationsAndSkinSurviveAModelFile) {
    // Frame 3 gets an animation because its number changes in the file, while the root's stays.
    auto clump = MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {{"run", 0, 1.5f, {0, 1, 0}}, {"kick", 3, 0.5f, {1, 0, 0}}});
    const auto dir = ScratchDir("anim-stream");
    ASSERT_TRUE(SaveClump(*clump, (dir / "a.dff").string()));
    auto back = LoadClump((dir / "a.dff").string());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Frames().size(), 4u);
    EXPECT_EQ(back->Frames()[0]->animations, clump->Frames()[0]->animations);
    // Depth first in the file: root, top, its child, bottom.
    EXPECT_EQ(back->Frames()[2]->animations, clump->Frames()[3]->animations);
    for (const auto& f : back->Frames()) EXPECT_TRUE(f->extension.empty()) << "our chunks are not kept raw";
    const auto& g = *back->Atomics()[0]->geometry;
    ASSERT_TRUE(g.skin);
    ASSERT_EQ(g.skin->vertices.size(), 4u);
    EXPECT_EQ(g.skin->vertices[0].frames[0], 1);
    // The bottom frame was 2 and comes back as 3, after the top's child. The top frame keeps its
    // number 1.
    EXPECT_EQ(g.skin->vertices[2].frames[0], 3) << "renumbered with the file's frame order";
    EXPECT_FLOAT_EQ(g.skin->vertices[3].weights[0], 1.0f);
}

namespace {

// A frame animation chunk of one animation "a" of the duration, with keys at the times.
std::vector<std::uint8_t> AnimationChunk(float duration, const std::vector<float>& times) {
    // Made with the real writer, so the layout is sound and only the duration or the key times can
    // be refused.
    FrameAnimation a;
    a.name = "a";
    a.duration = duration;
    for (float t : times) a.keys.push_back(AnimKey{t, glm::quat(1, 0, 0, 0), glm::vec3(0.0f)});
    return stream::WriteFrameAnimations({a}).data;
}

}  // namespace

TEST(AnimationStreamTest, DamagedChunksAreDroppedWithoutReadingPastThem) {
    struct Case {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    const std::vector<Case> cases = {
        {stream::ChunkFrameAnimation, {1, 0, 0, 0, 200, 0, 0, 0, 'a'}},          // name longer than the chunk
        {stream::ChunkFrameAnimation, {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0}},   // cut inside the duration
        {stream::ChunkFrameAnimation, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}},
        // A duration that is not a number, infinite or negative; one key of time 0 follows.
        {stream::ChunkFrameAnimation, AnimationChunk(std::nanf(""), {0.0f})},
        {stream::ChunkFrameAnimation, AnimationChunk(INFINITY, {0.0f})},
        {stream::ChunkFrameAnimation, AnimationChunk(-1.0f, {0.0f})},
        // The last key at no time: the search for the pose would run past the keys.
        {stream::ChunkFrameAnimation, AnimationChunk(1.0f, {0.0f, 0.5f, std::nanf("")})},
        {stream::ChunkFrameAnimation, AnimationChunk(1.0f, {0.0f, INFINITY})},
        {stream::ChunkSkin, {4, 0, 0, 0, 1, 2}},                                  // cut short
        {stream::ChunkSkin, {9, 0, 0, 0}},                                        // not one per vertex
    };
    for (const Case& c : cases) {
        // The reader must take its chunk out of the list even when it refuses it; otherwise the
        // damaged data would stay among the raw extensions.
        std::vector<RawChunk> ext{RawChunk{c.type, c.data}};
        std::vector<FrameAnimation> animations;
        if (c.type == stream::ChunkFrameAnimation) {
            EXPECT_FALSE(stream::ReadFrameAnimations(ext, animations));
            // A refused chunk leaves no half-read animation behind.
            EXPECT_TRUE(animations.empty());
        } else {
            // The 4 is the number of vertices the skin has to match.
            EXPECT_EQ(stream::ReadSkin(ext, 4), nullptr);
        }
        EXPECT_TRUE(ext.empty());
    }
    // A player model whose pelvis's first animation ends on a key at no time: the pelvis
    // keeps no animation, the other frames keep theirs.
    auto clump = LoadClump(FixturePath("hostile/model/model-nan-key-time.dff"));
    ASSERT_TRUE(clump);
    // The damage costs only the frame that carries it; the model itself still loads.
    EXPECT_TRUE(clump->Frames()[1]->animations.empty());
    EXPECT_FALSE(clump->Frames()[2]->animations.empty());
}

namespace {

class SkinRenderTest : public EngineTest {};

}  // namespace

TEST_F(SkinRenderTest, TheDrawnSkinFollowsAnAnimatedFrame) {
    auto world = World::Create();
    world->AddCamera(camera.get());
    // The square faces -z, so the camera stands on that side to see its front.
    cameraFrame->Translate({0, 0, -5}, Combine::Replace);
    auto clump = MakeSkinnedQuad(1.0f, {255, 0, 0, 255}, {{"lift", 1, 1.0f, {0, 1, 0}}});
    // The rows are found by the material's plain red, so lighting must stay off.
    clump->Atomics()[0]->geometry->flags &= ~static_cast<std::uint32_t>(GeoLight);
    ASSERT_TRUE(BoneSet::Setup(*clump));
    AnimationSet::Create(*clump, "lift", nullptr, nullptr);
    AnimationSet::Start(*clump, "lift", false, 0, 0.0f);
    auto draw = [&](const std::string& name) {
        // Advance moves only the frames; without this update the vertices would be drawn in their
        // former place.
        BoneSet::Update(*clump);
        BeginFrame();
        clump->Render();
        EndFrame();
        return Grab(name);
    };
    // The red rows of the middle column: first and last.
    auto span = [](const Image& picture) {
        // Both stay -1 when the column holds no red.
        int first = -1, last = -1;
        for (int y = 0; y < 600; ++y) {
            if (!Near(PixelAt(picture, 400, y), {255, 0, 0, 255})) continue;
            if (first < 0) first = y;
            last = y;
        }
        return std::pair{first, last};
    };
    const auto rest = span(draw("skin_rest"));
    // Fails for a picture without red (-1) and for a square that reaches the top row, where a rise
    // could not be measured.
    ASSERT_GT(rest.first, 0);
    // Exactly the duration, so the animation stands at its last key, one unit up.
    AnimationSet::Advance(*clump, 1.0f);
    const auto lifted = span(draw("skin_lifted"));
    // Rows count downwards, so a higher edge has a smaller number.
    EXPECT_LT(lifted.first, rest.first - 20) << "the top edge went up";
    // The bottom corners hang on frame 2, which the animation does not move.
    EXPECT_NEAR(lifted.second, rest.second, 1) << "the bottom edge stays";
}
