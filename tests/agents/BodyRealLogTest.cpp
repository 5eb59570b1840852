/*
 * Replays a recorded match through the ball and player agents and collects what they do in a
 * Watched record, which the single test then judges. Each cycle hands the stored positions and
 * states to the agents, moves the fake clock, updates the world, and only then looks at the ball's
 * place and the players' animation queues. The world's lock is held throughout, and the agents
 * leave the world before they are destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>

#include "AgentTestSupport.h"
#include "RealLog.h"
#include "agents/CAgentBall.h"
#include "agents/CAgentPlayer.h"
#include "agents/CMAS_World.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CycleState.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

namespace {

struct Watched {
    std::set<int> requested;  // every sequence id that reached a player's queue
    int kickCycles = 0;
    int kickRequests = 0;
    int ballBetween = 0;  // cycles where the glide kept the ball between two cycles' positions
    int ballCycles = 0;
};

bool IsKick(int id) { return id == 12 || id == 16 || id == 17 || id == 18; }

// Plays a real log into the ball and 22 players, one cycle every 100 ms, as the view does.
Watched Play(const std::string& fixture) {
    Watched w;
    FakeClock clock;
    CMAS_World world;
    std::lock_guard lock(world.GetLock());
    CLog3DManager store(nullptr);
    // A log that fails to load returns empty counts, which the test's check for kick cycles turns
    // into a failure.
    if (!LoadRealLog(store, fixture)) return w;
    CAgentBall ball;
    std::vector<std::unique_ptr<CAgentPlayer>> players;
    for (int k = 0; k < 22; ++k) {
        players.push_back(std::make_unique<CAgentPlayer>());
        players.back()->m_nType = k < 11 ? AGENT_TEAM_A : AGENT_TEAM_B;
        // Shirt numbers run from 1 to 11 in each team: k = 10 gives 11, and k = 11 starts again at
        // 1.
        players.back()->Init("models/none.dff", k % 11 + 1);
        world.AddAgent(players.back().get());
    }
    world.AddAgent(&ball);
    world.PostMsgToType(AGENT_TEAM_A, nullptr, MSG_ACTIVATE, 1, 0);
    world.PostMsgToType(AGENT_TEAM_B, nullptr, MSG_ACTIVATE, 1, 0);
    // Activation is only queued by the posts above, so it is delivered here before the first
    // cycle.
    world.GetCommunication().ProcessMessages();
    CPoint3D lastBall = ball.GetPosition();
    for (int cycle = 0; cycle < store.m_nCount; ++cycle) {
        clock.Advance(100);
        store.GotoCycle(cycle);
        const CBallState* b = store.GetBallState(cycle);
        // Without a ball record the whole cycle is skipped, players included, and lastBall keeps
        // its value.
        if (!b) continue;
        ball.SetNewPosition(b->m_WorldPos, 0);
        for (int k = 0; k < 22; ++k) {
            const CPlayerState* s = store.GetPlayerState(k, cycle);
            if (!s) continue;
            players[k]->SetNewPosition(s->m_WorldPos, s->m_fDirection, 0);
            players[k]->m_nState = s->m_nState;
            if (s->m_nState & CMAS_Agent::kStateKick) ++w.kickCycles;
        }
        // The update comes 50 ms after the positions were set, to catch the ball between the old
        // place and the new.
        clock.Advance(50);
        world.UpdateAgents();
        const double span = CPoint3D::Distance(lastBall, b->m_WorldPos);
        // A ball at rest says nothing about gliding, so only cycles in which it moved are counted.
        if (span > 0.0) {
            ++w.ballCycles;
            // Neither distance may exceed the stretch. From 100 to 110 the span is 10: a ball at
            // 104 is 6 and 4 away and passes, one at 112 is 12 from the start and fails.
            if (CPoint3D::Distance(ball.GetPosition(), b->m_WorldPos) <= span + 1e-3 &&
                CPoint3D::Distance(ball.GetPosition(), lastBall) <= span + 1e-3)
                ++w.ballBetween;
        }
        lastBall = b->m_WorldPos;
        for (auto& p : players) {
            // Queues are sampled once per cycle, so an entry that waits for several cycles adds to
            // kickRequests each time.
            for (int i = 0; i < p->m_pBodyAnim->GetQueuedCount(); ++i) {
                const int id = p->m_pBodyAnim->GetQueued(i)->nId;
                w.requested.insert(id);
                if (IsKick(id)) ++w.kickRequests;
            }
        }
    }
    // As the view does at shut-down: agents leave the world (their messages are cancelled)
    // before they are deleted, while the timer thread may still be delivering.
    for (auto& p : players) world.RemoveAgent(p.get());
    world.RemoveAgent(&ball);
    return w;
}

}  // namespace

TEST(BodyRealLogTest, PlayersOfARealMatchWalkRunAndKickAndTheBallGlidesBetweenCycles) {
    const Watched w = Play("m1_v1_head.rcg");
    EXPECT_TRUE(w.requested.count(7) || w.requested.count(9)) << "someone walks or runs";
    EXPECT_TRUE(w.requested.count(1)) << "someone stands after moving";
    ASSERT_GT(w.kickCycles, 0);
    EXPECT_GT(w.kickRequests, 0) << "kicks become kick sequences";
    for (int id : w.requested) EXPECT_TRUE(id >= 1 && id <= 30) << id;
    ASSERT_GT(w.ballCycles, 10);
    EXPECT_EQ(w.ballBetween, w.ballCycles);
}
