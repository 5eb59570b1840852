/*
 * Pins down how the world queues messages and hands them out: how many leave in one pass, how ids
 * are given, what cancelling does and when the pool is full. The fixture cases post, run passes by
 * hand and compare what the recording agents received with what is still queued. The two cases at
 * the end leave delivery to the timer thread and check on which thread handlers run and how agents
 * are removed while it works.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/CMAS_World.h"

namespace {

// Every case holds the world's lock, so the 85 ms timer cannot run a pass in between.
class MessageService : public testing::Test {
protected:
    // Taking the lock needs a finished world, so the world is declared first. The agents come last
    // and are therefore destroyed while the lock is still held.
    MessageService() : lock(world.GetLock()) {}

    RecordingAgent* Add(int type) {
        agents.push_back(std::make_unique<RecordingAgent>(type));
        world.AddAgent(agents.back().get());
        return agents.back().get();
    }
    void Pass() { world.GetCommunication().ProcessMessages(); }
    int Queued() { return world.GetQueuedCount(); }

    CMAS_World world;
    std::unique_lock<std::recursive_mutex> lock;
    std::vector<std::unique_ptr<RecordingAgent>> agents;
};

}  // namespace

TEST_F(MessageService, TwelvePostsGoOutAsNineThenThree) {
    RecordingAgent* a = Add(5);
    for (int i = 0; i < 12; ++i) world.PostMsg(a, nullptr, MSG_FORCE_CAMERA, i, 0);
    Pass();
    // Separate posts, each with its own id, leave nine to a pass, while messages sharing an id, as
    // in the next test, leave ten to a pass.
    ASSERT_EQ(a->received.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a->received[i].id, i);
        EXPECT_EQ(a->received[i].p1, i);
    }
    EXPECT_EQ(Queued(), 3);
    Pass();
    EXPECT_EQ(a->received.size(), 12u);
    EXPECT_EQ(Queued(), 0);
    Pass();
    EXPECT_EQ(a->received.size(), 12u);
}

TEST_F(MessageService, RelayToTwentyThreeAgentsTakesPassesOfTenTenThree) {
    std::vector<RecordingAgent*> receivers;
    // Eleven agents each of types 2 and 3 and one of type 6 make the 23 messages.
    for (int type : {2, 3})
        for (int i = 0; i < 11; ++i) receivers.push_back(Add(type));
    receivers.push_back(Add(6));
    RecordingAgent* director = Add(4);
    for (int type : {2, 3, 6}) world.PostMsgToTypeF(type, director, MSG_ACTIVATE, 1, 77);
    EXPECT_EQ(Queued(), 23);
    // The receivers keep what they got, so each pass is measured as the growth of the total.
    std::size_t delivered = 0;
    for (std::size_t expected : {10u, 10u, 3u}) {
        Pass();
        std::size_t now = 0;
        for (auto* r : receivers) now += r->received.size();
        EXPECT_EQ(now - delivered, expected);
        delivered = now;
    }
    for (auto* r : receivers) {
        ASSERT_EQ(r->received.size(), 1u);
        EXPECT_EQ(r->received[0].sender, director);
        EXPECT_EQ(r->received[0].p2, 77);
    }
    // One PostMsgToTypeF takes a single id for its whole group. Receivers 0 and 10 are both of
    // type 2 and share it, while 11 is the first of type 3 and belongs to the next call.
    EXPECT_EQ(receivers[0]->received[0].id, receivers[10]->received[0].id);
    EXPECT_NE(receivers[0]->received[0].id, receivers[11]->received[0].id);
}

TEST_F(MessageService, PostToTypeGivesEveryCopyItsOwnId) {
    RecordingAgent* first = Add(2);
    for (int i = 0; i < 11; ++i) Add(2);
    EXPECT_EQ(world.PostMsgToType(2, nullptr, MSG_SHOW_BOXES, 1, 0), 1);
    Pass();
    // With an id for each copy the twelve behave like separate posts: nine leave and three stay.
    EXPECT_EQ(world.GetQueuedCount(), 3);
    EXPECT_EQ(first->received[0].id + 1, agents[1]->received[0].id);
}

TEST_F(MessageService, CancelledHeadEndsThePass) {
    RecordingAgent* gone = Add(5);
    RecordingAgent* stays = Add(5);
    world.PostMsg(gone, nullptr, MSG_AUTO_CAMERA, 0, 0);
    world.PostMsg(stays, nullptr, MSG_AUTO_CAMERA, 0, 0);
    // Cancelling does not take the message out of the queue. It stays at the head, and the next
    // pass does nothing but remove it, so the message behind it needs a second pass.
    EXPECT_EQ(world.GetCommunication().InvalidateAgentMsgs(gone), 1);
    Pass();
    EXPECT_TRUE(stays->received.empty());
    EXPECT_EQ(Queued(), 1);
    Pass();
    EXPECT_EQ(stays->received.size(), 1u);
}

TEST_F(MessageService, CancelledMessageBehindTheHeadCountsTowardTheTen) {
    RecordingAgent* a = Add(5);
    RecordingAgent* b = Add(5);
    RecordingAgent* c = Add(5);
    RecordingAgent* d = Add(5);
    for (int i = 0; i < 3; ++i) world.PostMsgToTypeF(5, nullptr, MSG_AUTO_ZOOM, i, 0);
    EXPECT_EQ(world.GetCommunication().InvalidateAgentMsgs(b), 3);
    // Three relays to four agents make twelve, and the cancelled ones are still counted by type.
    EXPECT_EQ(world.CountMsgsOfType(MSG_AUTO_ZOOM), 12);
    Pass();
    // Ten taken out (b's two among them), seven delivered.
    EXPECT_EQ(a->received.size() + c->received.size() + d->received.size(), 7u);
    EXPECT_TRUE(b->received.empty());
    EXPECT_EQ(Queued(), 2);
    Pass();
    EXPECT_EQ(c->received.size() + d->received.size(), 6u);
    EXPECT_TRUE(b->received.empty());
}

TEST_F(MessageService, PoolOfTwoHundredLosesTheNextPost) {
    RecordingAgent* a = Add(5);
    // The 201st post returns 1 like the others, so the caller cannot tell from the result that it
    // was lost.
    for (int i = 0; i < 201; ++i) EXPECT_EQ(world.PostMsg(a, nullptr, MSG_AUTO_CAMERA, i, 0), 1);
    EXPECT_EQ(Queued(), 200);
    EXPECT_EQ(world.GetMaxQueued(), 200);
    // At nine a pass, 200 messages need 23 passes, so 30 are more than enough.
    for (int i = 0; i < 30; ++i) Pass();
    ASSERT_EQ(a->received.size(), 200u);
    EXPECT_EQ(a->received.back().p1, 199);
    // The lost post took no id.
    world.PostMsg(a, nullptr, MSG_AUTO_CAMERA, 0, 0);
    Pass();
    // Ids 0 to 199 went to the delivered messages, so the next is 200. It would be 201 had the
    // lost post used one.
    EXPECT_EQ(a->received.back().id, 200);
    EXPECT_EQ(world.GetMaxQueued(), 200);
}

TEST_F(MessageService, RecordsAreTakenInCursorOrderAndReturnedAfterTheHandler) {
    class Reposter : public RecordingAgent {
    public:
        void ProcessMessage(CMAS_Message* m) override {
            RecordingAgent::ProcessMessage(m);
            // The repost carries 2, so it does not set off another one, and the queue can run
            // empty.
            if (m->m_nP1 == 1) m_pWorld->PostMsg(this, this, MSG_AUTO_CAMERA, 2, 0);
        }
    } agent;
    world.AddAgent(&agent);
    world.PostMsg(&agent, nullptr, MSG_AUTO_CAMERA, 1, 0);
    Pass();
    // The handler's post takes the next record, not its own, and goes out in the same pass.
    ASSERT_EQ(agent.received.size(), 2u);
    EXPECT_EQ(Queued(), 0);
    // The first record was still in use while its handler ran. Had it been returned beforehand,
    // the repost could have overwritten the message being handled.
    EXPECT_EQ(agent.received[1].record, agent.received[0].record + 1);
    // The agent is local to this test and dies before the fixture's world, so it has to leave the
    // world here.
    world.RemoveAgent(&agent);
}

TEST_F(MessageService, NullReceiverAndEmptyBroadcastGoNowhere) {
    RecordingAgent* a = Add(5);
    world.PostMsg(nullptr, nullptr, MSG_START, 0, 0);
    world.PostMsgToTypeF(AGENT_DIRECTOR, nullptr, MSG_START, 0, 0);  // no director: takes an id only
    // The post to nobody does occupy the queue. Unlike a cancelled head it does not end the pass,
    // so the message behind it arrives in the same one.
    EXPECT_EQ(Queued(), 1);
    world.PostMsg(a, nullptr, MSG_START, 0, 0);
    Pass();
    EXPECT_EQ(Queued(), 0);
    ASSERT_EQ(a->received.size(), 1u);
    // The null post took id 0 and the empty broadcast id 1.
    EXPECT_EQ(a->received[0].id, 2);
}

TEST_F(MessageService, PostExCarriesRealsAndZeroIntegers) {
    RecordingAgent* a = Add(4);
    world.PostMsgEx(a, nullptr, MSG_PAN_OFFSET, 10.5f, 0.0f);
    Pass();
    ASSERT_EQ(a->received.size(), 1u);
    // The real number arrives in its own field p3, and the integer p1 stays 0.
    EXPECT_EQ(a->received[0].p3, 10.5f);
    EXPECT_EQ(a->received[0].p1, 0);
}

TEST(MessageServiceThread, TheTimerDeliversOnItsOwnThread) {
    class ThreadAgent : public CMAS_Agent {
    public:
        void ProcessMessage(CMAS_Message*) override {
            if (std::this_thread::get_id() == owner) onOwner = true;
            ++count;
        }
        std::thread::id owner = std::this_thread::get_id();
        // Atomic because the timer thread writes these while the test thread reads them.
        std::atomic<int> count{0};
        std::atomic<bool> onOwner{false};
    } agent;
    CMAS_World world;
    world.AddAgent(&agent);
    // Posts and agent work on this thread while the timer delivers.
    for (int i = 0; i < 30; ++i) {
        world.PostMsg(&agent, nullptr, MSG_AUTO_CAMERA, i, 0);
        world.UpdateAgents();
        world.DrawAgents();
    }
    // Waits up to about 4 s. At nine messages per 85 ms pass, 30 need four passes, or some 340 ms.
    for (int i = 0; i < 400 && agent.count.load() < 30; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(agent.count.load(), 30);
    EXPECT_FALSE(agent.onOwner.load());
    world.RemoveAgent(&agent);
}

TEST(MessageServiceThread, RemovedAndDeletedAgentsGetNothingMore) {
    class CountingAgent : public CMAS_Agent {
    public:
        explicit CountingAgent(std::atomic<int>& total) : total_(total) {}
        void ProcessMessage(CMAS_Message*) override { ++total_; }

    private:
        // The count lives outside the agents because they are deleted before it is read.
        std::atomic<int>& total_;
    };
    std::atomic<int> delivered{0};
    CMAS_World world;
    std::vector<std::unique_ptr<CountingAgent>> agents;
    for (int i = 0; i < 20; ++i) {
        agents.push_back(std::make_unique<CountingAgent>(delivered));
        world.AddAgent(agents.back().get());
    }
    for (auto& a : agents) world.PostMsg(a.get(), nullptr, MSG_AUTO_CAMERA, 0, 0);
    // Shut-down order: under the lock, remove (cancelling the queued messages), then delete.
    for (auto& a : agents) {
        // The lock is taken anew for each agent and covers both removal and deletion, so no pass
        // can reach an agent between the two. Between agents the timer may still deliver.
        std::lock_guard lock(world.GetLock());
        world.RemoveAgent(a.get());
        a.reset();
    }
    // A cancelled head takes a pass of its own.
    for (int i = 0; i < 600 && world.GetQueuedCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(world.GetQueuedCount(), 0);
    // Some deliveries may come before the removals, but at least one message must have been
    // cancelled in time.
    EXPECT_LT(delivered.load(), 20);
}
