/*
 * Times one complete overlay frame, and counts its allocations, against a data folder generated
 * for the run. MakeData writes the fonts, bitmaps, flare list and world; the benchmark then makes
 * that folder current, opens the graphics on it and repeats one frame lambda. The first frame runs
 * before the timed loop, so loading is left out of the figures. Afterwards the scene is taken
 * down, the former folder restored and the generated one deleted, in that order.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "AllocationCounter.h"

#include "engine/core/Engine.h"
#include "engine/stream/Stream.h"
#include "engine/scene/World.h"
#include "platform/Profile.h"
#include "render3d/CCoronas.h"
#include "render3d/CGraphics.h"
#include "render3d/LensFlare.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes an image of one flat colour; the buffer holds three bytes per pixel in red, green, blue
// order, without row padding.
void WriteBmp(const fs::path& path, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    stbi_write_bmp(path.c_str(), w, h, 3, rgb.data());
}

// A data folder like the monitor's: fonts, HUD bitmaps, corona and flare images, a world.
fs::path MakeData() {
    // The process id in the name keeps two benchmark processes running at once out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("tavrinox-bench-overlay-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Fonts");
    fs::create_directories(dir / "textures");
    fs::create_directories(dir / "misc");
    fs::create_directories(dir / "config");
    const std::pair<const char*, int> fonts[] = {{"t14", 14}, {"t16", 16}, {"ftext", 12},
                                                 {"gold", 14}, {"fbigtxt", 20}, {"sim24", 24}};
    // Each entry becomes a small text file naming the same typeface at its own height: t14 gives
    // Fonts/t14.met with height 14.
    for (const auto& [name, height] : fonts)
        std::ofstream(dir / "Fonts" / (std::string(name) + ".met"))
            << "tavrinox-font 1\nface /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nheight " << height << "\n";
    WriteBmp(dir / "textures" / "FieldStats01.bmp", 216, 120, 20, 40, 120);
    WriteBmp(dir / "textures" / "FieldStats01Mask.bmp", 216, 120, 160, 160, 160);
    WriteBmp(dir / "textures" / "Replay.bmp", 128, 32, 250, 250, 250);
    WriteBmp(dir / "textures" / "ReplayMask.bmp", 128, 32, 255, 255, 255);
    WriteBmp(dir / "textures" / "corona.bmp", 64, 64, 255, 240, 200);
    WriteBmp(dir / "textures" / "coronam.bmp", 64, 64, 255, 255, 255);
    WriteBmp(dir / "textures" / "flare.bmp", 32, 32, 200, 220, 255);
    WriteBmp(dir / "textures" / "flarem.bmp", 32, 32, 128, 128, 128);
    std::ofstream(dir / "misc" / "flares.dat") << "50\n0.3\n4\n0 3 0.5 flare flarem\n0.3 2 0.4 flare flarem\n"
                                                  "0.6 4 0.3 flare flarem\n-0.4 2 0.4 flare flarem\n";
    auto world = World::Create();
    world->flags = GeoPositions;
    world->materials.push_back(std::make_shared<Material>());
    WorldSector s;
    // A flat square at height 0, 600 units a side, cut into two triangles along the diagonal from
    // corner 0 to corner 2.
    s.positions = {{-300, 0, -300}, {300, 0, -300}, {300, 0, 300}, {-300, 0, 300}};
    s.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    world->sectors.push_back(std::move(s));
    auto out = Stream::Open((dir / "stadium.bsp").string(), Stream::Mode::Write);
    world->StreamWrite(*out);
    out->Close();
    return dir;
}

// One HUD over the frame: a dozen strings in fonts, debug text, two outlines, both bitmaps,
// ten coronas and the lens flare.
void BM_HudCoronasAndFlare(benchmark::State& state) {
    const fs::path dir = MakeData();
    const fs::path formerDir = fs::current_path();
    // The world and flare files are opened below by relative names, so the data folder has to be
    // current first.
    fs::current_path(dir);
    // Set before the two profile writes, so that the settings belong to this run's config folder.
    setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
    platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
    platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
    {
        // The inner block ends the lifetimes of the view and the graphics before the folder is
        // left and removed. The graphics is declared second and so is destroyed first.
        CCamera3D view;
        CGraphics graphics;
        graphics.SetWorldFile("stadium.bsp");
        if (graphics.Open(&view) != 1) {
            state.SkipWithError("the graphics did not open");
        } else {
            view.SetPosition({0, 20, -100});
            CCoronas coronas;
            coronas.Init(graphics.GetWorld());
            // Spaces the coronas 30 units apart in a row: index 0 stands at x -140, index 9 at x
            // 130.
            for (int i = 0; i < CCoronas::kCount; ++i)
                coronas.SetCorona(i, -140.0f + 30.0f * i, 60, 40, 100);
            LensFlareLoad(&g_LensFlare, "misc\\flares.dat");
            g_LensFlare.sunDirection = glm::normalize(glm::vec3(0.2f, 0.1f, 1));
            // The position lies 500 units from the origin along the unit direction, so the two
            // agree.
            g_LensFlare.sunPosition = g_LensFlare.sunDirection * 500.0f;
            graphics.SetFontAlign(1, 3);
            const auto frame = [&] {
                CRwCamera* camera = view.GetCamera();
                Camera* c = camera->GetCamera();
                graphics.BeginRender(camera);
                coronas.Update(c, 10);
                coronas.Render(c);
                LensFlareUpdate(&g_LensFlare, c, 10);
                LensFlareGlare(&g_LensFlare);
                LensFlareRender(&g_LensFlare, c);
                // Spreads the strings over three x offsets and twelve rows, and the last argument
                // runs through 0 to 5 twice. For k = 7 the text starts at x 50, y 310, with 1 as
                // that argument.
                for (int k = 0; k < 12; ++k)
                    graphics.RenderText(c, "Tavrinox 2 : 1 Brenvik FC", 20 + 30 * (k % 3), 30 + 40 * k, 0xfff799, k % 6);
                for (int k = 0; k < 5; ++k) graphics.PrintText("fps 60.0 cycle 1234", 600, 20 + 16 * k, 0x00ffffff);
                graphics.DrawRect(c, 20, 20, 780, 580, 0xfff799);
                graphics.DrawRect(c, 300, 400, 500, 450, 0xffffff);
                graphics.DrawStatsPanel(camera, "Possession", 292, 420);
                graphics.DrawReplayLogo(camera, 600, 500);
                graphics.EndRender(camera);
                EngineFinish();
            };
            frame();  // loads the fonts, the brush and the bitmaps
            // Read after the warm-up frame, so the allocations of first-time loading don't count
            // towards the average.
            const long before = AllocationCount();
            for (auto _ : state) frame();
            // An average over all timed frames: 600 allocations in 200 iterations give 3.
            state.counters["allocations_per_frame"] =
                static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
            // The flare and coronas are released and the camera leaves the world while the
            // graphics that owns the scene is still alive; only then is the camera destroyed.
            LensFlareRelease(&g_LensFlare);
            coronas.Release();
            graphics.RemoveCameraFromWorld(view.GetCamera());
            view.DestroyCamera();
        }
    }
    // Reached after a failed open too, so the working folder is restored and the data removed
    // either way.
    fs::current_path(formerDir);
    fs::remove_all(dir);
}

}  // namespace

// Wall-clock time decides the iteration count and the reported rate, so time the thread spends
// waiting counts as well as its CPU time.
BENCHMARK(BM_HudCoronasAndFlare)->Unit(benchmark::kMillisecond)->UseRealTime();
