/*
 * Builds the scene's fixed models and the ball as meshes, paints their textures pixel by pixel and
 * writes both to disk. WriteModels pairs each file name with a build function and its painters,
 * and WriteModelFile runs one entry: the folder first, then the pictures, then the clump. Models
 * and pictures meet only through texture names, so a name given to TexturedMaterial must also
 * stand in that file's entry. Material numbers passed to the mesh are positions in the list handed
 * to ToGeometry.
 */
#include "tools/Models.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/stream/Stream.h"
#include "tools/Layout.h"
#include "tools/Mesh.h"
#include "tools/Picture.h"

namespace tools {
namespace {

using namespace layout;
namespace fs = std::filesystem;

constexpr float kPi = 3.14159265f;
constexpr std::uint32_t kLit = engine::GeoLight;
constexpr std::uint32_t kUnlit = 0;

std::unique_ptr<engine::Clump> OneAtomic(std::shared_ptr<engine::Geometry> geometry) {
    auto clump = engine::Clump::Create();
    clump->AddAtomic(clump->GetFrame(), std::move(geometry));
    return clump;
}

// Value noise that repeats every `cells` cells across and down.
float TileNoise(float x, float y, int cells, std::uint32_t seed) {
    // The value at a lattice corner depends on the seed and the wrapped corner alone, so cells
    // that share a corner agree on it. The double modulo also handles negative input: with 8
    // cells, -1 becomes 7 and 8 becomes 0, which makes the noise tile.
    const auto at = [&](int i, int j) {
        Random r(seed ^ (static_cast<std::uint32_t>((i % cells + cells) % cells) * 73856093u) ^
                 (static_cast<std::uint32_t>((j % cells + cells) % cells) * 19349663u));
        r.Next();
        return r.Unit();
    };
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const float fx = x - i, fy = y - j;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * sx;
    const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The sky from the zenith (top row) down past the horizon, with clouds that repeat across.
Picture SkyPicture() {
    constexpr int kW = 128, kH = 128;
    Picture p(kW, kH);
    for (int y = 0; y < kH; ++y) {
        const float t = static_cast<float>(y) / (kH - 1);  // 0 zenith .. 1 below the horizon
        const Colour sky{static_cast<int>(40 + 150 * t), static_cast<int>(90 + 125 * t), static_cast<int>(200 + 50 * t)};
        for (int x = 0; x < kW; ++x) {
            // Both layers repeat exactly over the picture's width: 128 / 16 gives 8 cells and 128
            // / 8 gives 16. A new width or divisor needs a new cell count, or a seam shows where
            // the texture repeats.
            float n = 0.6f * TileNoise(x / 16.0f, y / 16.0f, 8, 5) + 0.4f * TileNoise(x / 8.0f, y / 8.0f, 16, 9);
            // Noise up to 0.52 leaves plain sky, and from about 0.81 it is full cloud. Rows from
            // 108 down carry none, since 108 / 127 passes 0.85.
            const float cloud = std::clamp((n - 0.52f) * 3.5f, 0.0f, 1.0f) * (t < 0.85f ? 1.0f : 0.0f);
            const int white = static_cast<int>(255 - 25 * (1 - n));
            p.Set(x, y, {static_cast<int>(sky.r + (white - sky.r) * cloud), static_cast<int>(sky.g + (white - sky.g) * cloud),
                         static_cast<int>(sky.b + (white - sky.b) * cloud)});
        }
    }
    return p;
}

Picture GrassPicture(int variant) {
    constexpr int kSize = 64;
    Picture p(kSize, kSize);
    Random r(100 + static_cast<std::uint32_t>(variant));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool light = false;
            // Variant 2 is a chequerboard, light at top right and bottom left, and variant 3 has
            // upright stripes; variant 1 keeps the dark base.
            if (variant == 2) light = (x < kSize / 2) != (y < kSize / 2);
            if (variant == 3) light = x < kSize / 2;
            const int n = static_cast<int>(r.Signed() * 9);
            const Colour base = light ? Colour{78, 150, 62} : Colour{62, 128, 50};
            p.Set(x, y, {base.r + n, base.g + n, base.b + n / 2});
        }
    return p;
}

Picture NetPicture() {
    Picture p(32, 32, {205, 205, 210});
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 32; k += 8) {
            p.Set(i, k, {250, 250, 250});
            p.Set(k, i, {250, 250, 250});
        }
    return p;
}

// White with black patches, wrapped round the ball.
Picture BallPicture() {
    constexpr int kW = 64, kH = 32;
    Picture p(kW, kH, {245, 245, 245});
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 5; ++k) {
            // The last patch of the middle row is centred at 4 * 13 + 6 + 3 = 61, so its right
            // edge reaches 64 and wraps to column 0. Rows need no wrapping: centres at 5, 16 and
            // 27 keep the patches within 2..30.
            const int cx = k * 13 + (row % 2) * 6 + 3, cy = 5 + row * 11;
            for (int y = -3; y <= 3; ++y)
                for (int x = -3; x <= 3; ++x)
                    if (x * x + y * y <= 10) p.Set((cx + x + kW) % kW, cy + y, {25, 25, 25});
        }
    return p;
}

// A band across the ring: bright in the middle, darker at its edges.
Picture MarkerPicture(Colour c) {
    Picture p(16, 16);
    for (int y = 0; y < 16; ++y) {
        const float edge = 1.0f - std::abs(y - 7.5f) / 8.0f;
        for (int x = 0; x < 16; ++x)
            p.Set(x, y, {static_cast<int>(c.r * (0.55f + 0.45f * edge)), static_cast<int>(c.g * (0.55f + 0.45f * edge)),
                         static_cast<int>(c.b * (0.55f + 0.45f * edge))});
    }
    return p;
}

// The marker's masks: opaque across the ring, fading out at its inner and outer edges.
Picture MarkerMask() {
    Picture p(16, 16);
    for (int y = 0; y < 16; ++y) {
        // Row 0 is clear, rows 1 and 2 are about a third and two thirds opaque, and rows 3 to 12
        // are full; the other edge mirrors this.
        const int a = static_cast<int>(std::clamp((7.5f - std::abs(y - 7.5f)) / 3.0f, 0.0f, 1.0f) * 255);
        for (int x = 0; x < 16; ++x) p.Set(x, y, {a, a, a});
    }
    return p;
}

// Draws lines given in field metres as thin faces in world units. They lie just above the grass so
// that the two do not share a plane, and use the second material of BuildGrass's list.
struct Marking {
    Mesh& mesh;
    float height = kGrass + 0.08f;
    float half = 0.12f;  // half the line width, in metres: wide enough to show from the cameras
    int material = 1;

    // Both ends run on by half a line width, so lines that meet fill their corner: one from -52.5
    // starts at -52.62, the outer edge of the line across it. The ends must come in rising order,
    // or the line is shortened instead.
    void Along(float x0, float x1, float z) {  // field metres
        const float a = FieldX(x0) - half * kMetreX, b = FieldX(x1) + half * kMetreX;
        const float z0 = FieldZ(z - half), z1 = FieldZ(z + half);
        mesh.Quad({a, height, z0}, {b, height, z0}, {b, height, z1}, {a, height, z1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, material);
    }
    void Across(float x, float z0, float z1) {
        const float a = FieldZ(z0) - half * kMetreZ, b = FieldZ(z1) + half * kMetreZ;
        const float x0 = FieldX(x - half), x1 = FieldX(x + half);
        mesh.Quad({x0, height, a}, {x1, height, a}, {x1, height, b}, {x0, height, b}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, material);
    }
    // The axes have slightly different scales but a ring takes one radius, so their mean is used;
    // the 9.15 m circle runs from about 27.5 to 28.2 units.
    void Arc(float x, float z, float radius, float a0, float a1, int steps) {
        const float scale = (kMetreX + kMetreZ) * 0.5f;
        mesh.Ring(FieldX(x), FieldZ(z), height, (radius - half) * scale, (radius + half) * scale, a0, a1, steps, material);
    }
    void Spot(float x, float z) { mesh.Ring(FieldX(x), FieldZ(z), height, 0.0f, 0.2f * kMetreX, 0, 360, 12, material); }
};

void AddPitchMarkings(Mesh& mesh) {
    Marking m{mesh};
    m.Along(-52.5f, 52.5f, -34.0f);
    m.Along(-52.5f, 52.5f, 34.0f);
    m.Across(-52.5f, -34.0f, 34.0f);
    m.Across(52.5f, -34.0f, 34.0f);
    m.Across(0.0f, -34.0f, 34.0f);
    m.Arc(0, 0, 9.15f, 0, 360, 64);
    m.Spot(0, 0);
    // Half the angle of the arc that shows outside the penalty box. The box edge is 16.5 - 11 =
    // 5.5 m from the spot, so a circle of 9.15 m crosses it about 53 degrees either side of
    // straight ahead.
    const float arc = std::acos(5.5f / 9.15f) * 180.0f / kPi;
    for (const float side : {-1.0f, 1.0f}) {
        const float line = 52.5f * side;
        // Subtracting along side moves from either goal line towards the centre: -52.5 gives -36
        // and -47, and 52.5 gives 36 and 47. Which end is smaller depends on the side, hence the
        // min and max below.
        const float box = line - 16.5f * side, small = line - 5.5f * side;
        m.Across(box, -20.16f, 20.16f);
        m.Along(std::min(line, box), std::max(line, box), -20.16f);
        m.Along(std::min(line, box), std::max(line, box), 20.16f);
        m.Across(small, -9.16f, 9.16f);
        m.Along(std::min(line, small), std::max(line, small), -9.16f);
        m.Along(std::min(line, small), std::max(line, small), 9.16f);
        const float spot = line - 11.0f * side;
        m.Spot(spot, 0);
        const float facing = side < 0 ? 0.0f : 180.0f;
        m.Arc(spot, 0, 9.15f, facing - arc, facing + arc, 24);
        // Corner arcs, each a quarter turn into the pitch.
        m.Arc(line, -34.0f, 1.0f, side < 0 ? 0.0f : 90.0f, side < 0 ? 90.0f : 180.0f, 6);
        m.Arc(line, 34.0f, 1.0f, side < 0 ? 270.0f : 180.0f, side < 0 ? 360.0f : 270.0f, 6);
    }
}

bool SaveClump(const engine::Clump& clump, const fs::path& file) {
    auto out = engine::Stream::Open(file.string(), engine::Stream::Mode::Write);
    return out && clump.StreamWrite(*out) && out->Close();
}

}  // namespace

bool WriteModelFile(const std::string& folder, const ModelFile& f) {
    const fs::path models = fs::path(folder) / "models";
    const fs::path file = models / f.file;
    // The file's name without its extension, so Bola.DFF has its pictures in models/Bola. Creating
    // this folder also creates models/, which the later writes need.
    const fs::path textures = models / file.stem();
    std::error_code ec;
    fs::create_directories(textures, ec);
    if (ec) return false;
    for (const auto& [name, paint] : f.textures)
        if (!paint().WriteBmp((textures / (name + ".bmp")).string())) return false;
    return SaveClump(*f.build(), file);
}

std::unique_ptr<engine::Clump> BuildSky() {
    constexpr float kRadius = 620.0f;
    constexpr int kAround = 24, kUp = 10;
    constexpr float kLowest = -20.0f, kSpan = 110.0f;  // degrees of elevation
    Mesh mesh;
    const auto point = [&](int a, int e) {
        const float az = 2 * kPi * a / kAround, el = (kLowest + kSpan * e / kUp) * kPi / 180.0f;
        return glm::vec3(kRadius * std::cos(el) * std::cos(az), kRadius * std::cos(el) * std::sin(az), kRadius * std::sin(el));
    };
    // The picture goes four times round the sky, and v is 0 at the zenith, the picture's top row.
    const auto uv = [&](int a, int e) { return glm::vec2(4.0f * a / kAround, 1.0f - static_cast<float>(e) / kUp); };
    // Bands that lie wholly below the ground are left out: the ground hides them from every
    // camera, and through the ground's hole under the pitch they would only be drawn for the
    // grass to cover.
    const float centreHeight = kGrass - 60.0f;
    // The centre is at 61.3 and the ground at 120.8. The first two bands reach up to about -36 and
    // 83 and are dropped; the third, from 2 to 13 degrees, reaches about 201 and is the lowest one
    // drawn, with its foot still below the ground.
    for (int a = 0; a < kAround; ++a)
        for (int e = 0; e < kUp; ++e)
            if (centreHeight + point(0, e + 1).z >= kGround)
                mesh.Quad(point(a, e), point(a + 1, e), point(a + 1, e + 1), point(a, e + 1), uv(a, e), uv(a + 1, e),
                          uv(a + 1, e + 1), uv(a, e + 1), 0);
    auto clump = OneAtomic(mesh.ToGeometry(kUnlit, {TexturedMaterial("sky")}));
    // Edited in place: local z becomes world y and local y becomes world -z, a turn without
    // mirroring. The dome's top at local z = 620 lands at height 681.3.
    glm::mat4& m = clump->GetFrame()->GetMatrix();
    m[0] = {1, 0, 0, 0};
    m[1] = {0, 0, -1, 0};
    m[2] = {0, 1, 0, 0};
    m[3] = {kCentreX, centreHeight, kCentreZ, 1};
    return clump;
}

std::unique_ptr<engine::Clump> BuildGrass(int variant) {
    Mesh mesh;
    const float x0 = FieldX(-60.5f), x1 = FieldX(60.5f), z0 = FieldZ(-42.0f), z1 = FieldZ(42.0f);
    // One light and one dark stripe per texture repeat, 18 stripes over the pitch's length.
    const float tile = 2.0f * 2.0f * kHalfLength / 18.0f;
    // Texture coordinates count from the pitch's corner, not the grass's, so a stripe begins on
    // the goal line. u runs from about -0.69 to 9.69, with exactly 9 repeats over the pitch, and
    // needs a texture that repeats outside 0..1.
    const float u0 = (x0 - FieldX(-52.5f)) / tile, u1 = (x1 - FieldX(-52.5f)) / tile;
    const float v0 = (z0 - FieldZ(-34.0f)) / tile, v1 = (z1 - FieldZ(-34.0f)) / tile;
    mesh.Quad({x0, kGrass, z0}, {x1, kGrass, z0}, {x1, kGrass, z1}, {x0, kGrass, z1}, {u0, v0}, {u1, v0}, {u1, v1},
              {u0, v1}, 0);
    AddPitchMarkings(mesh);
    const std::string name = "relva0" + std::to_string(variant);
    return OneAtomic(mesh.ToGeometry(kLit, {TexturedMaterial(name), TexturedMaterial("linhas")}));
}

// The goal's mouth lies on the goal line (local x = 0) and its net reaches back along -x;
// the base is at local height 0.
std::unique_ptr<engine::Clump> BuildGoal() {
    // The posts and the bar lie outside half and high, so the opening keeps its full 7.32 m by
    // 2.44 m.
    const float half = 3.66f * kMetreZ, high = 2.44f * kMetreX, post = 0.45f;
    const float deepLow = -2.0f * kMetreX, deepHigh = -1.0f * kMetreX;
    Mesh mesh;
    mesh.Box({-post, 0, -half - post}, {0, high + post, -half}, 1.0f, 0);
    mesh.Box({-post, 0, half}, {0, high + post, half + post}, 1.0f, 0);
    mesh.Box({-post, high, -half}, {0, high + post, half}, 1.0f, 0);
    const float tile = 1.5f;
    mesh.TiledQuad({deepLow, 0, -half}, {deepLow, 0, half}, {deepHigh, high, half}, {deepHigh, high, -half}, tile, 1);
    mesh.TiledQuad({-post, high, -half}, {-post, high, half}, {deepHigh, high, half}, {deepHigh, high, -half}, tile, 1);
    // The fixed texture corners agree with the tile of the other nets: the foot is 6.1 units long,
    // about 4 tiles, and the height 7.4, about 5.
    for (const float z : {-half, half})
        mesh.Quad({0, 0, z}, {deepLow, 0, z}, {deepHigh, high, z}, {-post, high, z}, {0, 0}, {4, 0}, {2, 5}, {0, 5}, 1);
    return OneAtomic(mesh.ToGeometry(kLit, {TexturedMaterial("baliza"), TexturedMaterial("rede", {255, 255, 255, 110})}));
}

// Centred 0.3 above the model's origin, so that resting 6.6 below its agent it touches the
// grass.
std::unique_ptr<engine::Clump> BuildBall() {
    // With the agent at 128.5 the origin is at 121.9, the ball's centre at 122.2 and its lowest
    // point at 121.3.
    constexpr float kRadius = 0.9f, kLift = 0.3f;
    constexpr int kAround = 16, kUp = 10;
    Mesh mesh;
    const auto point = [&](int a, int e) {
        const float az = 2 * kPi * a / kAround, el = kPi * e / kUp - kPi / 2;
        return glm::vec3(kRadius * std::cos(el) * std::cos(az), kLift + kRadius * std::sin(el),
                         kRadius * std::cos(el) * std::sin(az));
    };
    const auto uv = [&](int a, int e) { return glm::vec2(static_cast<float>(a) / kAround, 1.0f - static_cast<float>(e) / kUp); };
    for (int a = 0; a < kAround; ++a)
        for (int e = 0; e < kUp; ++e)
            mesh.Quad(point(a, e), point(a + 1, e), point(a + 1, e + 1), point(a, e + 1), uv(a, e), uv(a + 1, e),
                      uv(a + 1, e + 1), uv(a, e + 1), 0);
    return OneAtomic(mesh.ToGeometry(kLit, {TexturedMaterial("bola")}));
}

// A ring round the followed player's feet, just above the grass (the marker stands at 122.3).
std::unique_ptr<engine::Clump> BuildMarker() {
    Mesh mesh;
    // In local height this is -0.8, which puts the ring at 121.5 in the world: 0.2 over the grass
    // and 0.12 over the pitch lines.
    mesh.Ring(0, 0, kGrass + 0.2f - 122.3f, 2.2f, 3.4f, 0, 360, 32, 0, {8, 1});
    return OneAtomic(mesh.ToGeometry(kLit, {TexturedMaterial("Select")}));
}

bool WriteModels(const std::string& folder) {
    // The entry's file is still null; the loop below must set it before WriteModelFile makes a
    // path from it. The variant is captured by value because the functions run after this call has
    // returned.
    const auto grass = [](int v) {
        return ModelFile{nullptr, [v] { return BuildGrass(v); },
                         {{"relva0" + std::to_string(v), [v] { return GrassPicture(v); }},
                          {"linhas", [] { return NoisePicture(8, 8, {240, 240, 236}, 4, 3); }}}};
    };
    std::vector<ModelFile> files = {
        {"sky.dff", BuildSky, {{"sky", SkyPicture}}},
        {"Baliza.Dff", BuildGoal,
         {{"baliza", [] { return NoisePicture(8, 8, {245, 245, 245}, 3, 4); }}, {"rede", NetPicture}}},
        {"Bola.DFF", BuildBall, {{"bola", BallPicture}}},
        {"select.dff", BuildMarker,
         {{"Select", [] { return MarkerPicture({255, 230, 60}); }},
          {"SelectWhite", [] { return MarkerPicture({255, 255, 255}); }},
          {"SelectRed", [] { return MarkerPicture({240, 40, 40}); }},
          {"SelectGreen", [] { return MarkerPicture({50, 230, 70}); }},
          {"SelectBlue", [] { return MarkerPicture({60, 110, 255}); }},
          {"SelectWhiteMask", MarkerMask}, {"SelectRedMask", MarkerMask}, {"SelectGreenMask", MarkerMask},
          {"SelectBlueMask", MarkerMask}}},
    };
    for (int v = 1; v <= 3; ++v) {
        ModelFile f = grass(v);
        f.file = v == 1 ? "Relvado01.Dff" : v == 2 ? "Relvado02.Dff" : "Relvado03.Dff";
        files.push_back(std::move(f));
    }
    // Stops at the first failure and leaves what was written before it.
    for (const ModelFile& f : files)
        if (!WriteModelFile(folder, f)) return false;
    return true;
}

}  // namespace tools
