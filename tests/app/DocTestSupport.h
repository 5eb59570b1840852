#pragma once
#include <memory>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MonitorCapture.h"
#include "QtWidgetsApp.h"
#include "agents/AgentTestSupport.h"
#include "agents/CMAS_World.h"
#include "app/CServerConnectionDlg.h"
#include "app/CTavrinoxDoc.h"
#include "matchdata/DisplayRecords.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"
#include "scene/GlobalPointers.h"
#include "support/TestPaths.h"

// A document whose connection dialog answers from a script instead of waiting for a user.
class ScriptedDoc : public CTavrinoxDoc {
public:
    struct Answer {
        int result;
        std::string server;
        int channel;
        int timeout = 0;  // 0 leaves the dialog's
    };
    struct Shown {
        std::string server;
        int channel;
        int timeout;
    };

    std::deque<Answer> answers;
    std::vector<Shown> shown;
    int showsTaken = 0;  // shows the link has handed over

    void OnShowInfo(ShowInfo2* record) override {
        ++showsTaken;
        CTavrinoxDoc::OnShowInfo(record);
    }

protected:
    int RunConnectionDialog(CServerConnectionDlg& dialog) override {
        shown.push_back({dialog.m_strServer, dialog.m_nChannel, dialog.m_nTimeout});
        if (answers.empty()) return platform::IdCancel;
        const Answer a = answers.front();
        answers.pop_front();
        if (a.result == platform::IdOk) {
            dialog.m_strServer = a.server;
            dialog.m_nChannel = a.channel;
            if (a.timeout) dialog.m_nTimeout = a.timeout;
        }
        return a.result;
    }
};

// A published agent world with a statistics agent and a director that record what reaches them.
class WatchedWorld {
public:
    WatchedWorld() : WatchedWorld(nullptr) {}
    // Watches in a world that lives elsewhere (only one message service runs at a time).
    explicit WatchedWorld(CMAS_World* shared)
        : own_(shared ? nullptr : std::make_unique<CMAS_World>()), world_(shared ? *shared : *own_) {
        world_.AddAgent(&stats_);
        world_.AddAgent(&director_);
        SetWorld(&world_);
    }
    ~WatchedWorld() {
        SetWorld(nullptr);
        if (own_) return;
        std::lock_guard lock(world_.GetLock());
        world_.RemoveAgent(&stats_);
        world_.RemoveAgent(&director_);
    }
    WatchedWorld(const WatchedWorld&) = delete;
    WatchedWorld& operator=(const WatchedWorld&) = delete;

    // Waits for count messages to the agent; the message types in arrival order.
    std::vector<int> TypesTo(const RecordingAgent& agent, std::size_t count) {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard lock(world_.GetLock());
                if (agent.received.size() >= count) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(world_.GetLock());
        std::vector<int> types;
        for (const auto& r : agent.received) types.push_back(r.type);
        return types;
    }
    std::vector<int> StatsTypes(std::size_t count) { return TypesTo(stats_, count); }
    std::vector<int> DirectorTypes(std::size_t count) { return TypesTo(director_, count); }

private:
    // An own world goes first, and its delivery thread with it.
    RecordingAgent stats_{AGENT_STATES};
    RecordingAgent director_{AGENT_DIRECTOR};
    std::unique_ptr<CMAS_World> own_;
    CMAS_World& world_;
};

// The show datagrams of the live capture of match s1_v1 (times 1 to 23), whole.
inline std::vector<std::string> CapturedShows() {
    std::vector<std::string> shows;
    for (const std::string& d : ReadCapture(FixturePath("s1_v1_live.mon_v2.bin"))) {
        if (ModeOf(d) == kModeShow) shows.push_back(d);
    }
    return shows;
}

// A show record in network order, as the link hands it over.
struct NetShow {
    alignas(ShowInfo2) unsigned char bytes[sizeof(ShowInfo2)];
    ShowInfo2* get() { return reinterpret_cast<ShowInfo2*>(bytes); }
};

inline NetShow ShowOf(const std::string& datagram) {
    NetShow s{};
    std::memcpy(s.bytes, datagram.data() + 4, sizeof(ShowInfo2));
    return s;
}

inline NetShow ShowAtTime(const std::string& datagram, unsigned time) {
    NetShow s = ShowOf(datagram);
    s.get()->time = platform::HostToNet16(static_cast<std::uint16_t>(time));
    return s;
}

// The application comes first, before any widget of a derived fixture.
class DocTest : public testing::Test {
protected:
    DocTest() { WidgetsApp(); }
    void TearDown() override {
        SetWorld(nullptr);
        SetView(nullptr);
    }
};
