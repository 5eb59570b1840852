#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LogBuilder.h"
#include "LongLogs.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"

using namespace logbuilder;

namespace {

constexpr int kLongMatch = 6000;
constexpr int kMessagesPerCycle = 33;  // as many as the server logs in a real match

// The short real match of the fixtures, or (argument 1) a long real match when it is there.
std::string RealLogPath(int which) {
    return which == 0 ? std::string(TAVRINOX_FIXTURES_DIR) + "/s3_v3.rcg" : LongLogPath("m3_v3.rcg");
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A "ULG" version-3 match of 6000 cycles shaped like a real one: parameter records, play
// modes, team records on each goal, messages, and 22 players on the field in every show.
const std::vector<std::uint8_t>& LongMatch() {
    static const std::vector<std::uint8_t> bytes = [] {
        LogWriter w;
        w.UlgHeader(3);
        const std::vector<std::uint8_t> zeros(396);
        w.Mode(kModeServerParams).Bytes(zeros.data(), sizeof(ServerParamRecord));
        w.Mode(kModePlayerParams).Bytes(zeros.data(), sizeof(PlayerParamRecord));
        for (int i = 0; i < 18; ++i) w.Mode(kModePlayerType).Bytes(zeros.data(), sizeof(PlayerTypeRecord));
        const std::string text(100, 'm');
        int goals = 0;
        for (int t = 1; t <= kLongMatch; ++t) {
            if (t % 500 == 1) w.V3PlayMode(t == 1 ? 2 : 3).V3Teams("HELIOS_base", "HELIOS_opp", goals++, 0);
            for (int m = 0; m < kMessagesPerCycle; ++m) w.UlgMessage(2, text);
            UlgShowPayload s = V3Show(static_cast<unsigned>(t));
            SetV3Ball(s, std::sin(t * 0.01) * 50, std::cos(t * 0.01) * 30);
            for (int k = 0; k < kPlayers; ++k) SetV3Player(s, k, 1, k - 11.0, t % 68 - 34.0, t * 0.001);
            w.V3Show(s);
        }
        return w.bytes();
    }();
    return bytes;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The numbers matchdata_first_load prints for these arguments, in a fresh process of its own:
// the memory a first open holds, whatever pages this process has left committed for reuse.
std::vector<double> FirstLoadInFreshProcess(const std::string& arguments) {
    std::vector<double> values;
    FILE* out = ::popen((std::string("'") + TAVRINOX_FIRST_LOAD + "' " + arguments).c_str(), "r");
    if (!out) return values;
    double v = 0;
    while (std::fscanf(out, "%lf", &v) == 1) values.push_back(v);
    ::pclose(out);
    return values;
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ParseFromMemory(benchmark::State& state) {
    const std::string path = RealLogPath(static_cast<int>(state.range(0)));
    const auto bytes = ReadAll(path);
    if (bytes.empty()) return state.SkipWithError(("needs " + path).c_str());
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ar = platform::Archive::FromMemory(bytes, "match.rcg");
        state.ResumeTiming();
        TLogPlayerV2 player(nullptr);
        player.Serialize(*ar);
        count = player.GetCount();
    }
    state.counters["cycles"] = count;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ParseFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ParseFromDisk(benchmark::State& state) {
    const std::string path = RealLogPath(static_cast<int>(state.range(0)));
    const auto size = ReadAll(path).size();
    if (size == 0) return state.SkipWithError(("needs " + path).c_str());
    for (auto _ : state) {
        auto ar = platform::Archive::Open(path, platform::Archive::Mode::Load);
        TLogPlayerV2 player(nullptr);
        player.Serialize(*ar);
        benchmark::DoNotOptimize(player.GetCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(ParseFromDisk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs load(archive) on the long match once per iteration, the loaded object released
// untimed before the next one. held_MB: what a fresh process holds after the same load of the
// match written to a file (matchdata_first_load MODE FILE), heap and page blocks.
template <typename Load>
void RunOnLongMatch(benchmark::State& state, const char* mode, Load load) {
    const auto& bytes = LongMatch();
    const std::string file = std::string(P_tmpdir) + "/tavrinox-long-match-" + std::to_string(::getpid()) + ".rcg";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::vector<double> fresh = FirstLoadInFreshProcess(std::string(mode) + " '" + file + "'");
    std::remove(file.c_str());
    if (fresh.size() < 4) return state.SkipWithError("matchdata_first_load did not load the long match");
    const double heldMB = fresh[2] / (1024.0 * 1024.0);
    for (auto _ : state) {
        state.PauseTiming();
        auto ar = platform::Archive::FromMemory(bytes, "match.rcg");
        state.ResumeTiming();
        auto loaded = load(*ar);
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["held_MB"] = heldMB;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["log_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The parsed 6000-cycle match held by its log player: the memory a loaded match takes.
void ParseLongMatch(benchmark::State& state) {
    RunOnLongMatch(state, "parse", [](platform::Archive& ar) {
        auto player = std::make_unique<TLogPlayerV2>(nullptr);
        player->Serialize(ar);
        return player;
    });
}
BENCHMARK(ParseLongMatch)->Unit(benchmark::kMillisecond);

// What opening the file and playing it through does: load through the store, then fill
// every cycle in order.
void LoadAndFillLongMatch(benchmark::State& state) {
    RunOnLongMatch(state, "load", [](platform::Archive& ar) {
        auto store = std::make_unique<CLog3DManager>(nullptr);
        store->Serialize(ar);
        for (int i = 1; i < store->m_nCount; ++i) store->GotoCycle(i);
        return store;
    });
}
BENCHMARK(LoadAndFillLongMatch)->Unit(benchmark::kMillisecond);

// Opening a long real log in the document's store and playing it through, interleaved with a
// plain read of the same file: load_ms and plain_read_ms are medians of the iterations, ratio
// their quotient; the _cpu counters are the same in CPU time of the thread. The memory
// counters come from one first open in a fresh process (matchdata_first_load, as first-load.sh
// runs it): the heap bytes and page blocks the loaded, fully played log holds, with and without
// its message text.
void LoadAndFillRealLog(benchmark::State& state, const std::string& path) {
    const std::vector<double> fresh = FirstLoadInFreshProcess("load '" + path + "'");
    if (fresh.size() != 5) return state.SkipWithError(("matchdata_first_load did not load " + path).c_str());
    LoadFootprint footprint;
    footprint.held = fresh[2];
    footprint.cycles = fresh[3];
    footprint.text = fresh[4];
    CLog3DManager store(nullptr);
    std::vector<double> loads, reads, loadsCpu, readsCpu;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(PlainRead(path));
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadCpuSeconds();
        OpenAndPlay(store, path);
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = ThreadCpuSeconds();
        reads.push_back(std::chrono::duration<double>(t1 - t0).count());
        loads.push_back(std::chrono::duration<double>(t2 - t1).count());
        readsCpu.push_back(c1 - c0);
        loadsCpu.push_back(c2 - c1);
        state.SetIterationTime(loads.back());
    }
    const double load = Median(loads), read = Median(reads);
    state.counters["load_ms"] = load * 1e3;
    state.counters["plain_read_ms"] = read * 1e3;
    state.counters["ratio"] = load / read;
    state.counters["load_cpu_ms"] = Median(loadsCpu) * 1e3;
    state.counters["plain_read_cpu_ms"] = Median(readsCpu) * 1e3;
    state.counters["ratio_cpu"] = Median(loadsCpu) / Median(readsCpu);
    state.counters["cycles"] = footprint.cycles;
    state.counters["held_B_per_cycle"] = footprint.PerCycle(footprint.held);
    state.counters["held_B_per_cycle_no_text"] = footprint.PerCycle(footprint.held - footprint.text);
    state.counters["text_B_per_cycle"] = footprint.PerCycle(footprint.text);
}

// What an empty store and a log without cycles hold (live heap bytes and page blocks), the
// fixed costs, as a fresh process measures them (matchdata_first_load fixed); the time is
// that of making a store and opening both empty logs in this process.
void FixedCost(benchmark::State& state) {
    const std::vector<double> fresh = FirstLoadInFreshProcess("fixed");
    if (fresh.size() != 3) return state.SkipWithError("matchdata_first_load did not measure the fixed costs");
    for (auto _ : state) benchmark::DoNotOptimize(MeasureFixedCosts());
    state.counters["store_KB"] = fresh[0] / 1024.0;
    state.counters["empty_v1_log_KB"] = fresh[1] / 1024.0;
    state.counters["empty_v3_log_KB"] = fresh[2] / 1024.0;
}
BENCHMARK(FixedCost)->Iterations(3);

// One benchmark per long log found on this machine; the others are left out with a note.
const bool kLongLogsRegistered = [] {
    for (const char* name : kLongLogs) {
        const std::string path = LongLogPath(name);
        if (!std::ifstream(path).good()) {
            std::fprintf(stderr, "LoadAndFillRealLog/%s left out: needs %s\n", name, path.c_str());
            continue;
        }
        benchmark::RegisterBenchmark((std::string("LoadAndFillRealLog/") + name).c_str(), LoadAndFillRealLog, path)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    return true;
}();

}  // namespace
