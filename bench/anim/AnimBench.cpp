#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "AllocationCounter.h"
#include "engine/scene/Clump.h"
#include "engine/anim/FrameAnimation.h"
#include "engine/anim/Skin.h"
#include "render3d/CBodyAnim3D.h"
#include "render3d/CRwAnimObject.h"

using namespace engine;

namespace {

// A figure of 16 frames in a chain and a skin of `vertices` vertices, each moved by two
// neighbouring frames, with 25 animations that turn every frame.
std::unique_ptr<Clump> MakeFigure(int vertices) {
    auto clump = Clump::Create();
    Frame* parent = clump->GetFrame();
    for (int i = 1; i < 16; ++i) parent = clump->AddFrame(parent);
    auto g = std::make_shared<Geometry>();
    MorphTarget t;
    auto skin = std::make_unique<Skin>();
    for (int i = 0; i < vertices; ++i) {
        t.positions.push_back({std::cos(i * 0.1f), static_cast<float>(i % 16), std::sin(i * 0.1f)});
        t.normals.push_back({0, 0, 1});
        SkinVertex v;
        v.frames = {static_cast<std::uint8_t>(i % 16), static_cast<std::uint8_t>((i + 1) % 16), 0, 0};
        v.weights = {0.7f, 0.3f, 0, 0};
        skin->vertices.push_back(v);
    }
    g->morphTargets.push_back(std::move(t));
    g->skin = std::move(skin);
    clump->AddAtomic(nullptr, g);
    for (int a = 0; a < 25; ++a) {
        char name[8];
        std::snprintf(name, sizeof name, "a%02d", a);
        for (const auto& f : clump->Frames()) {
            FrameAnimation keys{name, 1.0f, {}};
            for (int k = 0; k <= 10; ++k)
                keys.keys.push_back({k * 0.1f, glm::angleAxis(k * 0.05f, glm::vec3(1, 0, 0)), {0, 1, 0}});
            f->animations.push_back(std::move(keys));
        }
    }
    return clump;
}

// One 10 ms tick of a player's body: the sequencer's update, the animation advance and the skin.
void BM_BodyTick(benchmark::State& state) {
    auto clump = MakeFigure(static_cast<int>(state.range(0)));
    CRwAnimObject object(clump.get());
    CBodyAnim3D body(&object, 1);
    body.AddSequence(9, 5, 1000);
    body.PlaySequence(9, -1);
    body.Update(100);
    const long before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(body.Update(100));
    state.counters["allocs/tick"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BodyTick)->Arg(500)->Arg(2000);

}  // namespace
