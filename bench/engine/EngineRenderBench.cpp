/*
 * Measures the time and heap allocations of drawing one textured, lit scene through the engine.
 * Checker paints the textures and Grid produces the mesh data, which the benchmark function turns
 * into flat world sectors and domed clumps seen by one camera. The scene is built once after the
 * engine has started, then a single lambda draws it, first untimed and then once per benchmark
 * iteration. Scene objects live in an inner block so that they are gone before the engine stops.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCounter.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Clump.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderState.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

std::shared_ptr<Texture> Checker(const std::string& name, RGBA a, RGBA b) {
    Image image;
    image.width = image.height = 64;
    image.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Integer division makes 8-pixel cells: pixel (0, 0) sums to 0 and takes b, pixel (8,
            // 0) sums to 1 and takes a.
            const RGBA c = ((x / 8 + y / 8) & 1) ? a : b;
            std::uint8_t* p = &image.rgba[(y * 64 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return Texture::Create(name, Raster::FromImage(image));
}

// A grid of n x n quads (2 n^2 triangles) over [-1, 1]^2, bent into a dome of height h.
void Grid(int n, float h, std::vector<glm::vec3>& pos, std::vector<glm::vec3>& normals, std::vector<glm::vec2>& uv,
          std::vector<Triangle>& tris, std::uint16_t material) {
    // Both bounds are inclusive because n quads need n + 1 vertices per side. The indices made
    // below count from 0, so pos, normals and uv must be empty on entry.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -1 + 2.0f * i / n, z = -1 + 2.0f * j / n;
            pos.emplace_back(x, h * (1 - 0.5f * (x * x + z * z)), z);
            // The height falls with slope -h * x and -h * z, so (h * x, 1, h * z) is perpendicular
            // to the surface; h = 0 gives straight up.
            normals.push_back(glm::normalize(glm::vec3(h * x, 1, h * z)));
            uv.emplace_back(static_cast<float>(i) / n * 4, static_cast<float>(j) / n * 4);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // For n = 22, j = 1, i = 0 the corners are a = 23, b = 24, c = 46, d = 47. Indices are
            // 16 bits wide, so n may not exceed 255.
            const auto a = static_cast<std::uint16_t>(j * (n + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + n + 1);
            const auto d = static_cast<std::uint16_t>(c + 1);
            tris.push_back({{a, b, d}, material});
            tris.push_back({{a, d, c}, material});
        }
}

// Headless 800 x 600: a world of 20 sectors of 1000 triangles and 25 clumps of 2000
// triangles, textured, under an ambient and a directional light.
void BM_RenderStadiumSizedScene(benchmark::State& state) {
    EngineInit();
    EngineOpen(nullptr);
    if (!EngineStart()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    {
        auto camera = Camera::Create();
        auto frame = Frame::Create();
        auto image = Raster::Create(0, 0, 0, RasterType::Camera);
        auto imageParent = Raster::Create(800, 600, 0, RasterType::Camera);
        auto z = Raster::Create(0, 0, 0, RasterType::ZBuffer);
        auto zParent = Raster::Create(800, 600, 0, RasterType::ZBuffer);
        image->SubRaster(*imageParent, {0, 0, 800, 600});
        z->SubRaster(*zParent, {0, 0, 800, 600});
        camera->SetFrame(frame.get());
        camera->SetRaster(image.get());
        camera->SetZRaster(z.get());
        // 0.7 to 0.525 is 4:3, the same ratio as 800 x 600, so the picture is not stretched.
        camera->SetViewWindow({0.7f, 0.525f});
        camera->SetNearClipPlane(2);
        camera->SetFarClipPlane(1000);
        frame->Translate({0, 40, -90}, Combine::Replace);
        frame->Rotate({1, 0, 0}, 25, Combine::Precat);

        auto grass = Checker("grass", {40, 160, 40, 255}, {30, 120, 30, 255});
        auto skin = Checker("skin", {220, 200, 50, 255}, {200, 60, 40, 255});
        auto world = World::Create();
        world->flags = GeoPositions | GeoNormals | GeoTextured | GeoLight;
        auto m = std::make_shared<Material>();
        m->SetTexture(grass.get());
        world->materials.push_back(m);
        for (int s = 0; s < 20; ++s) {
            WorldSector sector;
            std::vector<glm::vec2> uv;
            // 22 x 22 quads = 968 triangles, plus a strip of 32 to make 1000.
            Grid(22, 0.0f, sector.positions, sector.normals, uv, sector.triangles, 0);
            sector.triangles.resize(968);
            // Repeats the first 32 triangles in place, adding load without new vertices.
            for (int k = 0; k < 32; ++k) sector.triangles.push_back(sector.triangles[k]);
            // Scaling by 12 makes each tile 24 wide, equal to the spacing, so the tiles meet edge
            // to edge. Sector 7 is column 2, row 1, centred on (-2, 0, -16).
            for (glm::vec3& p : sector.positions) p = p * 12.0f + glm::vec3(-50 + 24.0f * (s % 5), 0, -40 + 24.0f * (s / 5));
            sector.texCoords.push_back(std::move(uv));
            sector.ComputeBox();
            world->sectors.push_back(std::move(sector));
        }
        auto ambient = Light::Create(Light::Type::Ambient);
        ambient->SetColour({0.6f, 0.6f, 0.6f});
        auto sun = Light::Create(Light::Type::Directional);
        auto sunFrame = Frame::Create();
        sunFrame->Rotate({-1, 0, 0}, 160, Combine::Precat);
        sun->SetFrame(sunFrame.get());
        world->AddLight(ambient.get());
        world->AddLight(sun.get());
        world->AddCamera(camera.get());

        std::vector<std::unique_ptr<Clump>> clumps;
        for (int k = 0; k < 25; ++k) {
            auto g = std::make_shared<Geometry>();
            g->flags = GeoPositions | GeoNormals | GeoTextured | GeoLight;
            MorphTarget t;
            std::vector<glm::vec2> uv;
            Grid(31, 1.0f, t.positions, t.normals, uv, g->triangles, 0);  // 1922 triangles
            // Appends copies of the first 78 triangles to reach 2000.
            for (int extra = 0; g->triangles.size() < 2000; ++extra) g->triangles.push_back(g->triangles[extra]);
            g->morphTargets.push_back(std::move(t));
            g->texCoords.push_back(std::move(uv));
            auto cm = std::make_shared<Material>();
            cm->SetTexture(skin.get());
            g->materials.push_back(cm);
            clumps.push_back(Clump::Create());
            clumps.back()->AddAtomic(nullptr, g);
            clumps.back()->GetFrame()->Translate({-40 + 20.0f * (k % 5), 2, -30 + 15.0f * (k / 5)}, Combine::Replace);
        }

        const auto renderFrame = [&] {
            camera->Clear({203, 219, 232, 0}, ClearImage | ClearZ);
            camera->BeginUpdate();
            RenderStateSet(RsVertexAlphaEnable, 1);
            world->Render();
            for (int k = 0; k < 25; ++k) {
                // The turn accumulates from frame to frame, so clump transforms keep changing
                // during the run.
                clumps[k]->GetFrame()->Rotate({0, 1, 0}, 1.0f, Combine::Precat);
                clumps[k]->Render();
            }
            camera->EndUpdate();
            EngineFinish();
        };
        renderFrame();  // the first frame sends the geometry and textures to the GPU
        // Read after the warm-up frame, so that its one-time allocations stay out of the per-frame
        // average.
        const long before = AllocationCount();
        for (auto _ : state) renderFrame();
        state.counters["allocations_per_frame"] =
            static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
        // Worked out by hand as 70000, not counted from the scene; it must follow any change to
        // the loops above.
        state.counters["triangles"] = 20 * 1000 + 25 * 2000;
        // The world was given plain pointers to the lights, which are declared after it and would
        // otherwise be destroyed first.
        clumps.clear();
        world.reset();
    }
    EngineStop();
    EngineClose();
    EngineTerm();
}

}  // namespace

// Wall-clock time also covers waiting that the thread's CPU time would miss.
BENCHMARK(BM_RenderStadiumSizedScene)->Unit(benchmark::kMillisecond)->UseRealTime();
