/*
 * Times two jobs of the agent world: delivering nine posted messages to one agent, and a camera
 * tick with ten cameramen, a director and a ball. Both benchmarks hold the world's lock for their
 * whole run and hand agents over by raw pointer. The agents are declared after the world and so
 * destroyed before it, which is why each is removed at the end.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CMAS_World.h"

namespace {

class Sink : public CMAS_Agent {
public:
    // Reading one field through DoNotOptimize keeps the handler from being compiled away, yet adds
    // almost nothing to the delivery being timed.
    void ProcessMessage(CMAS_Message* m) override { benchmark::DoNotOptimize(m->m_nP1); }
};

// Nine posts and the delivery pass that takes them: the message service's whole job.
void BM_PostNineAndDeliver(benchmark::State& state) {
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    Sink sink;
    world.AddAgent(&sink);
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) world.PostMsg(&sink, nullptr, MSG_AUTO_CAMERA, i, 0);
        world.GetCommunication().ProcessMessages();
    }
    world.RemoveAgent(&sink);
}
BENCHMARK(BM_PostNineAndDeliver);

// One 10 ms tick of the ten cameramen and the director, with a ball to look at.
void BM_CameraTick(benchmark::State& state) {
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    std::vector<std::unique_ptr<CAgentCameraman>> cameras;
    for (int i = 0; i < 10; ++i) {
        cameras.push_back(std::make_unique<CAgentCameraman>());
        cameras.back()->m_nCamera = i;
        world.AddAgent(cameras.back().get());
    }
    CAgentDirector director;
    world.AddAgent(&director);
    Sink ball;
    ball.m_nType = AGENT_BALL;
    ball.SetPositionXYZ(900, 128.5f, 700);
    world.AddAgent(&ball);
    director.SetupCameras();
    // These passes run before the timing, so what they deliver isn't charged to the first tick.
    for (int i = 0; i < 3; ++i) world.GetCommunication().ProcessMessages();
    director.m_pAutoCamera = cameras[3].get();
    for (auto _ : state) {
        world.UpdateAgents();
        while (world.GetQueuedCount() > 0) world.GetCommunication().ProcessMessages();
    }
    for (auto& c : cameras) world.RemoveAgent(c.get());
    world.RemoveAgent(&director);
    world.RemoveAgent(&ball);
}
BENCHMARK(BM_CameraTick);

}  // namespace
