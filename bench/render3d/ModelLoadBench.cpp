#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "render3d/EngineUtility.h"
#include "tools/DataSet.h"

namespace fs = std::filesystem;

namespace {

// One load of the default data set's player model, as each of the eleven players makes it:
// /0 finds the model kept from the load before (the file read and compared with the kept
// bytes, then the clump copied), /1 reads the model anew every time.
void BM_LoadPlayerModel(benchmark::State& state) {
    const bool kept = state.range(0) == 0;
    const fs::path dir = fs::temp_directory_path() / ("tavrinox-bench-model-" + std::to_string(::getpid()));
    std::string error;
    if (!tools::WriteDataSet(dir.string(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path formerDir = fs::current_path();
    fs::current_path(dir);
    if (!engine::EngineInit() || !engine::EngineOpen(nullptr) || !engine::EngineStart()) {
        state.SkipWithError("the engine did not start");
    } else {
        const char* model = "models/PlayerA.DFF";
        state.counters["file_KB"] = static_cast<double>(fs::file_size(model)) / 1024.0;
        bool loaded = LoadClump(model) != nullptr;
        for (auto _ : state) {
            if (!kept) ForgetLoadedClump();
            loaded = LoadClump(model) != nullptr && loaded;
        }
        if (!loaded) state.SkipWithError("the model did not load");
        ForgetLoadedClump();
        engine::EngineStop();
        engine::EngineClose();
        engine::EngineTerm();
    }
    fs::current_path(formerDir);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_LoadPlayerModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
