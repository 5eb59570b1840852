#pragma once
#include <cstdint>
#include <vector>

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_Message.h"
#include "platform/TickCount.h"

// An agent that records what reaches it.
class RecordingAgent : public CMAS_Agent {
public:
    struct Received {
        int type;
        int id;
        CMAS_Agent* sender;
        MsgParam p1;
        MsgParam p2;
        float p3;
        // Address of the delivered message, while the fields above are copies that outlast it.
        const CMAS_Message* record;
    };

    explicit RecordingAgent(int type = 0) { m_nType = type; }
    void ProcessMessage(CMAS_Message* m) override {
        received.push_back({m->m_nType, m->m_nId, m->m_pSender, m->m_nP1, m->m_nP2, m->m_fP3, m});
    }
    void Update() override { ++updates; }
    void Draw() override { ++draws; }

    std::vector<Received> received;
    int updates = 0;
    int draws = 0;
};

// A hand-driven millisecond clock for one test.
class FakeClock {
public:
    explicit FakeClock(std::uint32_t start = 100000) {
        // Set before the source is installed, so the first reading is already the start time.
        now_ = start;
        previous_ = platform::SetTickSource(&Now);
    }
    ~FakeClock() { platform::SetTickSource(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(std::uint32_t ms) { now_ = ms; }
    void Advance(std::uint32_t ms) { now_ += ms; }
    std::uint32_t Get() const { return now_; }

private:
    static std::uint32_t Now() { return now_; }
    static inline std::uint32_t now_ = 0;
    platform::TickSource previous_;
};
