#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "app/CMainFrame.h"
#include "app/CTavrinoxApp.h"
#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxView.h"
#include "matchdata/CLog3DManager.h"
#include "platform/Profile.h"
#include "tools/DataSet.h"

namespace fs = std::filesystem;

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The monitor as its command line starts it, in a scratch copy of the default data set, on a
// real log that plays round and round.
class Monitor {
public:
    bool Start(std::string& error) {
        if (!std::getenv("DISPLAY")) {
            error = "needs a display (Xvfb)";
            return false;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "scene_bench";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        dir_ = fs::temp_directory_path() / ("tavrinox-bench-view-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        if (!tools::WriteDataSet(dir_.string(), error)) return false;
        former_ = fs::current_path();
        fs::current_path(dir_);
        setenv("TAVRINOX_CONFIG_DIR", (dir_ / "config").c_str(), 1);
        platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
        platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
        const char* log = std::getenv("TAVRINOX_BENCH_LOG");
        app_ = std::make_unique<CTavrinoxApp>();
        if (!app_->InitInstance({log ? log : TAVRINOX_FIXTURES_DIR "/m1_v1_head.rcg"})) {
            error = "the log does not open";
            return false;
        }
        View()->AddFrameShownHandler([this] {
            ++frames_;
            return true;
        });
        // Past the start: the first frames compile shaders and the director picks its camera.
        const QElapsedTimer clock = [] { QElapsedTimer c; c.start(); return c; }();
        while (clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (frames_ == 0) {
            error = "no frame was shown";
            return false;
        }
        return true;
    }

    ~Monitor() {
        app_.reset();
        if (!dir_.empty()) {
            fs::current_path(former_);
            fs::remove_all(dir_);
        }
    }

    CTavrinoxView* View() const { return app_->GetMainFrame()->GetView(); }
    CLog3DManager* Store() const { return app_->GetDocument()->GetLogManager(); }

    // The log plays on from its start once it has played to its end; the player runs (started
    // as the Logplayer menu starts it) only when play says so, else the caller moves the cursor.
    void KeepPlaying(bool play) {
        CLog3DManager* store = Store();
        if (store->m_nCursor >= store->m_nCount - 1) store->GotoCycle(0);
        if (play && !store->m_bPlaying) app_->GetDocument()->OnStartPlayer();
    }

    long frames_ = 0;

private:
    fs::path dir_, former_;
    std::unique_ptr<CTavrinoxApp> app_;
};

// The monitor's full view of a real match (stadium, players, ball, crowd, coronas, flare,
// heads-up display) shown in its window, the presentation included. Argument 0: the player
// plays the log at normal speed, the program runs at its own pace and each iteration waits for
// the next frame shown, so the time is the frame interval; 1: each iteration is a tick of the
// view's own, back to back, with the next cycle of the log in every ten, so the time is what a
// frame costs. Counters: wall, process CPU (every thread) and user-interface thread CPU per
// frame, in ms; operator new calls per frame (every thread); the cycles the cursor moved on
// through while measured.
void BM_MatchView(benchmark::State& state) {
    Monitor monitor;
    std::string error;
    if (!monitor.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool backToBack = state.range(0) == 1;
    CTavrinoxView* view = monitor.View();
    CLog3DManager* store = monitor.Store();
    const long framesBefore = monitor.frames_;
    const double wall = Seconds(CLOCK_MONOTONIC), process = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                 thread = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const long allocations = AllocationCount();
    long ticks = 0, played = 0;
    int seen = store->m_nCursor;
    // The cycles the cursor moved on since it was last seen; a jump back to the start plays none.
    const auto countPlayed = [&] {
        const int now = store->m_nCursor;
        played += now >= seen ? now - seen : now;
        seen = now;
    };
    for (auto _ : state) {
        monitor.KeepPlaying(!backToBack);
        countPlayed();
        const long target = monitor.frames_ + 1;
        if (backToBack) {
            if (++ticks % 10 == 0) store->GotoCycle(store->m_nCursor + 1);
            view->OnTimer(CTavrinoxView::kTimerId);
        }
        while (monitor.frames_ < target) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        countPlayed();
    }
    const double frames = static_cast<double>(monitor.frames_ - framesBefore);
    if (frames <= 0) return;
    state.counters["frames"] = frames;
    state.counters["cycles_played"] = static_cast<double>(played);
    state.counters["wall_ms/frame"] = (Seconds(CLOCK_MONOTONIC) - wall) * 1e3 / frames;
    state.counters["process_cpu_ms/frame"] = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - process) * 1e3 / frames;
    state.counters["ui_cpu_ms/frame"] = (Seconds(CLOCK_THREAD_CPUTIME_ID) - thread) * 1e3 / frames;
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - allocations) / frames;
}
BENCHMARK(BM_MatchView)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(4000);
BENCHMARK(BM_MatchView)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
