#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "agents/CAgentBall.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentPlayer.h"
#include "agents/CMAS_World.h"
#include "app/CAgentSocket.h"
#include "app/CServerConnectionDlg.h"
#include "app/CTavrinoxDoc.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CycleState.h"
#include "matchdata/DisplayRecords.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "scene/CStadiumScene.h"
#include "tools/DataSet.h"
#include "MonitorCapture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSeconds = 10;
constexpr int kPlayers = 22;
// What a stock system grants a socket's receive buffer (net.core.rmem_max), in the bytes a
// program asks for: about 97 shows.
constexpr int kStockReceiveBuffer = 212992;

// The first show datagram of the live capture, whole; empty when the capture holds none.
std::string CapturedShowDatagram() {
    // Only a datagram of exactly the receive buffer's size counts as whole; shorter or longer ones
    // are passed over.
    for (const std::string& datagram : ReadCapture(std::string(TAVRINOX_FIXTURES_DIR) + "/s1_v1_live.mon_v2.bin"))
        if (ModeOf(datagram) == kModeShow && datagram.size() == CAgentSocket::kBufferSize) return datagram;
    return {};
}

// A datagram socket on a free port of 127.0.0.1; -1 when the system gives none.
int LocalSocket(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port in the address is still zero here, so the system picks a free one; getsockname then
    // reads back which it chose.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// The descriptor of this process's datagram socket bound to the port; -1 when there is none.
int SocketOnPort(int port) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in a{};
        socklen_t size = sizeof a;
        int type = 0;
        socklen_t typeSize = sizeof type;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == port && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == SOCK_DGRAM)
            return fd;
    }
    return -1;
}

// A soccer server on 127.0.0.1: takes the monitor's first command on one port, then sends it
// numbered shows from another at a steady rate, on a thread of its own.
class FloodServer {
public:
    // The ports are declared before the sockets, so their zero initialisers run first and
    // LocalSocket then fills them in. With the members the other way round, the zeros would
    // overwrite the ports just found.
    FloodServer() : init_(LocalSocket(initPort_)), answer_(LocalSocket(answerPort_)) {}
    ~FloodServer() {
        // The thread uses this object and both sockets, so it must end before they are closed. The
        // wait can last the 5 s poll or the rest of the sending.
        if (thread_.joinable()) thread_.join();
        if (init_ >= 0) ::close(init_);
        if (answer_ >= 0) ::close(answer_);
    }
    bool Ready() const { return init_ >= 0 && answer_ >= 0; }
    std::uint16_t InitPort() const { return initPort_; }

    void Start(const std::string& show, int perSecond, int count) {
        // The show is captured by value, so the thread doesn't depend on the caller's string. Call
        // this once per server: assigning to a thread that is still joinable ends the program.
        thread_ = std::thread([this, show, perSecond, count] { Run(show, perSecond, count); });
    }
    bool Done() const { return done_.load(); }
    int Sent() const { return sent_.load(); }

private:
    void Run(std::string show, int perSecond, int count) {
        char command[64];
        sockaddr_in monitor{};
        socklen_t size = sizeof monitor;
        pollfd wait{init_, POLLIN, 0};
        // Gives the monitor 5 s to send its command. Its sender address becomes the target of
        // every show; on a timeout nothing is sent.
        if (::poll(&wait, 1, 5000) == 1 &&
            ::recvfrom(init_, command, sizeof command, 0, reinterpret_cast<sockaddr*>(&monitor), &size) > 0) {
            using clock = std::chrono::steady_clock;
            const auto start = clock::now();
            const auto step = std::chrono::nanoseconds(1000000000 / perSecond);
            for (int i = 0; i < count; ++i) {
                // Each deadline is counted from the start, not from the previous send, so delays
                // don't add up. At 500 per second the step is 2 ms and show 250 is due at 500 ms;
                // a late thread sends the overdue shows at once until it has caught up.
                std::this_thread::sleep_until(start + step * i);
                // Times start at 1 and must fit 16 bits: the highest rate here, 1000 per second
                // for 10 s, ends at 10000.
                const std::uint16_t time = platform::HostToNet16(static_cast<std::uint16_t>(i + 1));
                // The show record begins after the datagram's first 4 bytes, so the field's offset
                // is counted from there.
                std::memcpy(show.data() + 4 + offsetof(ShowInfo2, time), &time, sizeof time);
                if (::sendto(answer_, show.data(), show.size(), 0, reinterpret_cast<sockaddr*>(&monitor), size) ==
                    static_cast<ssize_t>(show.size()))
                    sent_.fetch_add(1);
            }
        }
        // Set even when no command came, or the main loop waiting on Done would never end.
        done_.store(true);
    }

    std::uint16_t initPort_ = 0;
    std::uint16_t answerPort_ = 0;
    int init_;
    int answer_;
    std::thread thread_;
    std::atomic<int> sent_{0};
    std::atomic<bool> done_{false};
};

// A document connected to the flood server, counting the shows its link hands over.
class FloodDoc : public CTavrinoxDoc {
public:
    explicit FloodDoc(std::uint16_t port) : port_(port) {}
    void OnShowInfo(ShowInfo2* record) override {
        ++received;
        CTavrinoxDoc::OnShowInfo(record);
    }
    long received = 0;

protected:
    int RunConnectionDialog(CServerConnectionDlg& dialog) override {
        // Fills in the server's address and port and reports OK without showing the dialog, so
        // that connecting needs no user.
        dialog.m_strServer = "127.0.0.1";
        dialog.m_nChannel = port_;
        return platform::IdOk;
    }

private:
    std::uint16_t port_;
};

// The view's work on each tick, headless: the agents update, the store's current cycle goes
// into the players and the ball, and the stadium renders a whole frame.
class HeadlessMonitor {
public:
    explicit HeadlessMonitor(CLog3DManager* store) : store_(store) {
        m_Scene.LoadModels();
        m_World.SetEnvironment(&m_Scene);
        std::lock_guard lock(m_World.GetLock());
        camera_.SetPositionXYZ(950, 205, 950);
        camera_.m_fBase[CAgentCameraman::AXIS_PAN] = 180;
        camera_.m_fBase[CAgentCameraman::AXIS_TILT] = 17.5f;
        camera_.m_fBase[CAgentCameraman::AXIS_ZOOM] = 0.55f;
        m_World.AddAgent(&camera_);
        for (int k = 0; k < kPlayers; ++k) {
            // Indices 0 to 10 are team A with numbers 1 to 11; 11 to 21 are team B, where k - 10
            // gives 1 to 11 again.
            const bool teamA = k <= 10;
            players_[k].m_nType = teamA ? AGENT_TEAM_A : AGENT_TEAM_B;
            players_[k].Init(teamA ? "models/PlayerA.DFF" : "models/PlayerB.DFF", teamA ? k + 1 : k - 10);
            players_[k].SetActive(1);
            m_World.AddAgent(&players_[k]);
        }
        ball_.LoadModel("models/Bola.DFF");
        ball_.SetActive(1);
        m_World.AddAgent(&ball_);
        m_Scene.m_pLogManager = store_;
        m_Scene.SetCameraFromAgent(&camera_);
        // Switched on last, once the store and camera are set.
        m_Scene.m_bEnabled = 1;
    }
    ~HeadlessMonitor() {
        // The agents are members declared after the world and are destroyed before it, so the
        // world must let go of their pointers here, under its lock.
        std::lock_guard lock(m_World.GetLock());
        m_Scene.m_bEnabled = 0;
        m_World.RemoveAgent(&camera_);
        for (CAgentPlayer& p : players_) m_World.RemoveAgent(&p);
        m_World.RemoveAgent(&ball_);
    }

    void Tick() {
        const auto start = std::chrono::steady_clock::now();
        Update();
        const auto t0 = std::chrono::steady_clock::now();
        m_Scene.RenderFrame();
        const auto end = std::chrono::steady_clock::now();
        busy += end - t0;
        longestTick = std::max(longestTick, end - start);
        ++frames;
    }

    long frames = 0;
    std::chrono::steady_clock::duration busy{};         // spent rendering
    std::chrono::steady_clock::duration longestTick{};  // the longest whole tick

private:
    void Update() {
        std::lock_guard lock(m_World.GetLock());
        m_World.UpdateAgents();
        const int n = store_->m_nCursor;
        if (store_->m_bLoaded && n != lastCycle_) {
            if (const CBallState* b = store_->GetBallState(n)) ball_.SetNewPosition(b->m_WorldPos, 0.0f);
            for (int k = 0; k < kPlayers; ++k) {
                const CPlayerState* s = store_->GetPlayerState(k, n);
                if (!s) continue;
                players_[k].SetNewPosition(s->m_WorldPos, s->m_fDirection, s->m_nState);
                players_[k].m_nState = s->m_nState & 0xFFFF;
            }
            lastCycle_ = n;
        }
    }

    CMAS_World m_World;
    CStadiumScene m_Scene;
    CLog3DManager* store_;
    CAgentCameraman camera_;
    std::array<CAgentPlayer, kPlayers> players_;
    CAgentBall ball_;
    int lastCycle_ = -1;
};

// The monitor's folder: the default data set and a stored video mode, made once and removed
// when the program ends.
class DataFolder {
public:
    ~DataFolder() {
        if (!made_) return;
        // Step out of the folder before deleting it, so the process isn't left in a directory that
        // no longer exists.
        fs::current_path(former_);
        fs::remove_all(dir_);
    }
    bool Enter(std::string& error) {
        if (made_) return true;
        fs::remove_all(dir_);
        if (!tools::WriteDataSet(dir_.string(), error)) return false;
        // Set before the profile writes below, and overriding any value from the caller's
        // environment.
        setenv("TAVRINOX_CONFIG_DIR", (dir_ / "config").c_str(), 1);
        former_ = fs::current_path();
        fs::current_path(dir_);
        made_ = true;
        platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
        platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
        return true;
    }

private:
    // The process id in the name keeps benchmarks running side by side out of each other's folder.
    fs::path dir_ = fs::temp_directory_path() / ("tavrinox-bench-flood-" + std::to_string(::getpid()));
    fs::path former_;
    bool made_ = false;
};

// Makes the one QApplication on first use and never deletes it. Qt keeps references to argc and
// argv, so they are static too, and the platform must be chosen before the constructor runs.
QApplication& App() {
    static int argc = 1;
    static char name[] = "app_flood_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Show datagrams at the first argument's rate for 10 s into a connected document, through real
// UDP on 127.0.0.1, while the main loop renders a whole frame on every 10 ms tick. Counts what
// the document never got. A second argument other than 0 holds the link's receive buffer at
// that many bytes, as a system with a lower limit would grant it.
void BM_LiveFlood(benchmark::State& state) {
    App();
    static DataFolder folder;
    std::string error;
    if (!folder.Enter(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string show = CapturedShowDatagram();
    if (show.empty()) {
        state.SkipWithError("the live capture holds no show datagram");
        return;
    }
    const int perSecond = static_cast<int>(state.range(0));
    const int heldBuffer = static_cast<int>(state.range(1));
    const int count = perSecond * kSeconds;
    long sent = 0, lost = 0, frames = 0, granted = 0;
    double frameMs = 0.0, longestTickMs = 0.0;
    for (auto _ : state) {
        FloodServer server;
        if (!server.Ready()) {
            state.SkipWithError("no datagram socket on 127.0.0.1");
            return;
        }
        FloodDoc doc(server.InitPort());
        HeadlessMonitor monitor(doc.GetLogManager());
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { monitor.Tick(); });
        tick.start(10);
        server.Start(show, perSecond, count);
        doc.OnConnectServer();
        if (!g_pSocket) {
            state.SkipWithError("the document did not connect");
            return;
        }
        if (heldBuffer > 0) {
            const int fd = SocketOnPort(g_pSocket->LocalPort());
            if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &heldBuffer, sizeof heldBuffer) != 0) {
                state.SkipWithError("the link's receive buffer cannot be set");
                return;
            }
        }
        granted = g_pSocket->ReceiveBufferBytes();
        while (!server.Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What is still on its way or queued is taken for a moment more.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        sent = server.Sent();
        lost = sent - doc.received;
        frames = monitor.frames;
        frameMs = frames ? std::chrono::duration<double, std::milli>(monitor.busy).count() / static_cast<double>(frames) : 0.0;
        longestTickMs = std::chrono::duration<double, std::milli>(monitor.longestTick).count();
        doc.OnDisconnect();
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frame_ms"] = frameMs;
    state.counters["max_tick_ms"] = longestTickMs;
    state.counters["rcvbuf_B"] = static_cast<double>(granted);
}
BENCHMARK(BM_LiveFlood)
    ->ArgNames({"per_s", "held_B"})
    ->ArgsProduct({{100, 500, 1000}, {0, kStockReceiveBuffer}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
