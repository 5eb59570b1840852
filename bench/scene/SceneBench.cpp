/*
 * Times whole scene frames from a fixed camera and reports allocations per frame. The data set is
 * written to a scratch folder that becomes the current one before the scene is built, and a first
 * frame is drawn outside the timing.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "agents/CAgentCameraman.h"
#include "platform/Profile.h"
#include "scene/CStadiumScene.h"
#include "tools/DataSet.h"

namespace fs = std::filesystem;

namespace {

// One whole scene frame of the default stadium from the main camera, with every effect on
// and the marker following a player.
void BM_SceneFrame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("tavrinox-bench-scene-" + std::to_string(::getpid()));
    // Clears anything left by an earlier process that had the same id.
    fs::remove_all(dir);
    std::string error;
    // Fails before the working folder changes, so this early return has nothing to restore.
    if (!tools::WriteDataSet(dir.string(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path former = fs::current_path();
    fs::current_path(dir);
    setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
    platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
    platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
    {
        CStadiumScene scene;
        scene.LoadModels();
        CAgentCameraman cameraman;
        cameraman.SetPosition(CPoint3D(950, 205, 950));
        cameraman.m_fBase[CAgentCameraman::AXIS_PAN] = 180;
        cameraman.m_fBase[CAgentCameraman::AXIS_TILT] = 17.5f;
        cameraman.m_fBase[CAgentCameraman::AXIS_ZOOM] = 0.55f;
        scene.SetCameraFromAgent(&cameraman);
        scene.m_bEnabled = 1;
        scene.m_Marker.m_nFollowedPlayer = 0;
        scene.m_Marker.SetPosition(CPoint3D(950, 122.3f, 737));
        // Drawn before the count is taken, so first-frame work distorts neither the time nor the
        // allocations.
        scene.RenderFrame();
        long frames = 0;
        const long before = AllocationCount();
        for (auto _ : state) {
            scene.RenderFrame();
            ++frames;
        }
        state.counters["allocations/frame"] =
            frames ? static_cast<double>(AllocationCount() - before) / static_cast<double>(frames) : 0.0;
    }
    fs::current_path(former);
    fs::remove_all(dir);
}
// CPU time covers every thread of the process, not just the one running the loop.
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
