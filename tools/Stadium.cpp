#include "tools/Stadium.h"

#include <filesystem>

#include "engine/stream/Stream.h"
#include "tools/Layout.h"
#include "tools/Mesh.h"
#include "tools/Picture.h"

namespace tools {
namespace {

using namespace layout;

// The ground's material comes last: the world draws its materials in order, and the stands
// drawn before it hide what lies behind them, which is then not drawn at all.
enum WorldMaterial { MatCrowd, MatBoards, MatConcrete, MatRoof, MatLamps, MatApron, MatCount };
const char* const kTextures[MatCount] = {"crowd2", "boards", "concrete", "roof", "lamps", "apron"};

// World units a texture covers before it repeats.
constexpr float kApronTile = 16.0f;
constexpr float kCrowdTileU = 24.0f, kCrowdTileV = 12.0f;
constexpr float kBoardHeight = 3.5f, kBoardTile = 28.0f, kBoardThickness = 0.4f;
constexpr float kConcreteTile = 12.0f;

// Stand fronts and backs: the long stands along z, the end stands along x.
constexpr float kSouthFront = 605.0f, kSouthBack = 534.0f;
constexpr float kNorthFront = 869.0f, kNorthBack = 940.0f;
constexpr float kWestFront = 750.0f, kWestBack = 680.0f;
constexpr float kEastFront = 1150.0f, kEastBack = 1220.0f;
constexpr float kSeatLow = kGrass + 6.0f, kSeatHigh = kGrass + 62.0f;
constexpr float kCornerTop = kGrass + 20.0f;
// The roofs' front edges carry the floodlights, where the coronas shine.
constexpr float kLightHeight = 234.0f;
constexpr float kSouthLights = 597.0f, kNorthLights = 877.0f;

struct Stand {
    glm::vec3 a, b;  // the front edge at grass level, left to right as seen from the pitch
    glm::vec3 out;   // unit direction away from the pitch
    float depth;
};

void AddStand(Mesh& mesh, const Stand& s) {
    const glm::vec3 up{0, 1, 0};
    const glm::vec3 back = s.out * s.depth;
    const glm::vec3 f0 = s.a + up * (kSeatLow - kGrass), f1 = s.b + up * (kSeatLow - kGrass);
    const glm::vec3 b0 = s.a + back + up * (kSeatHigh - kGrass), b1 = s.b + back + up * (kSeatHigh - kGrass);
    const glm::vec3 ga = s.a - up * 0.5f, gb = s.b - up * 0.5f;
    mesh.TiledQuad(ga, gb, f1, f0, kConcreteTile, MatConcrete);
    // Seats: the top of the crowd picture towards the back row.
    const float u = glm::length(s.b - s.a) / kCrowdTileU, v = glm::length(b0 - f0) / kCrowdTileV;
    mesh.Quad(b0, b1, f1, f0, {0, 0}, {u, 0}, {u, v}, {0, v}, MatCrowd);
    mesh.TiledQuad(ga + back, gb + back, b1, b0, kConcreteTile, MatConcrete);
    mesh.TiledQuad(ga, ga + back, b0, f0, kConcreteTile, MatConcrete);
    mesh.TiledQuad(gb, gb + back, b1, f1, kConcreteTile, MatConcrete);
}

// A roof over a long stand from the floodlight line back over its last row, with a bank of
// floodlights at each corona position.
void AddRoof(Mesh& mesh, float lightsZ, float backZ) {
    const float x0 = kWestFront, x1 = kEastFront, backHeight = kLightHeight - 10.0f;
    mesh.TiledQuad({x0, kLightHeight - 2, lightsZ}, {x1, kLightHeight - 2, lightsZ}, {x1, backHeight, backZ},
                   {x0, backHeight, backZ}, 20.0f, MatRoof);
    for (float x = 809.0f; x <= 1090.0f; x += 70.0f)
        mesh.Box({x - 10, kLightHeight - 3, lightsZ - 2}, {x + 10, kLightHeight + 1, lightsZ + 2}, 20.0f, MatLamps);
}

// Boards a few metres outside the pitch's lines; a is on the left as seen from the pitch.
// Each board has a front towards the pitch and a back a little further out, and each face
// carries the picture left to right as seen from its own side, so that the cameras behind
// and above a board read it forwards too. The top edge shows the picture's white border.
void AddBoard(Mesh& mesh, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 up{0, kBoardHeight, 0};
    const glm::vec3 out = glm::normalize(glm::cross(up, b - a)) * kBoardThickness;
    const float u = glm::length(b - a) / kBoardTile, border = 2.0f / 32.0f;
    mesh.Quad(a + up, b + up, b, a, {0, 0}, {u, 0}, {u, 1}, {0, 1}, MatBoards);
    mesh.Quad(b + out + up, a + out + up, a + out, b + out, {0, 0}, {u, 0}, {u, 1}, {0, 1}, MatBoards);
    mesh.Quad(a + out + up, b + out + up, b + up, a + up, {0, 0}, {u, 0}, {u, border}, {0, border}, MatBoards);
}

Picture Boards() {
    Picture p(256, 32, {20, 60, 170});
    p.FillRect(128, 0, 128, 32, {200, 30, 40});
    p.FillRect(0, 0, 256, 2, {230, 230, 230});
    p.FillRect(0, 30, 256, 2, {230, 230, 230});
    const auto centred = [&](const std::string& text, int left) {
        p.DrawText(text, left + (128 - Picture::TextWidth(text, 2)) / 2, 9, 2, {255, 255, 255});
    };
    centred("TAVRINOX", 0);
    centred("ROBOCUP 2D", 128);
    return p;
}

Picture Roof() {
    Picture p = NoisePicture(64, 64, {175, 178, 182}, 6, 31);
    for (int i = 0; i < 64; ++i) {
        p.Set(i, 0, {120, 122, 126});
        p.Set(0, i, {120, 122, 126});
    }
    return p;
}

Picture Lamps() {
    Picture p(32, 16, {60, 60, 64});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) p.FillRect(1 + x * 8, 1 + y * 8, 6, 6, {255, 252, 225});
    return p;
}

// Seat rows with spectators in shirts of many colours; each picture moves some of them, so
// that swapping the pictures makes the crowd stir.
Picture CrowdPicture(int frame) {
    constexpr int kW = 128, kH = 64, kRow = 16, kSeat = 8;
    Picture p(kW, kH, {45, 50, 70});
    const Colour shirts[] = {{200, 30, 30}, {30, 70, 200}, {230, 230, 230}, {240, 200, 40},
                             {40, 150, 60}, {250, 130, 30}, {20, 20, 25},   {150, 40, 160}};
    const Colour skins[] = {{235, 190, 150}, {200, 150, 110}, {140, 95, 60}, {90, 60, 40}};
    Random seats(7);
    for (int row = 0; row < kH / kRow; ++row) {
        const int top = row * kRow;
        p.FillRect(0, top + kRow - 3, kW, 3, {80, 85, 100});  // the step in front of the row
        for (int seat = 0; seat < kW / kSeat; ++seat) {
            const std::uint32_t who = seats.Next();
            if (who % 7 == 0) continue;  // an empty seat
            Random now(who ^ (static_cast<std::uint32_t>(frame) * 2654435761u));
            const int lift = static_cast<int>(now.Next() % 3);
            const bool cheering = now.Next() % 4 == 0;
            const Colour shirt = shirts[who % 8], skin = skins[(who >> 4) % 4];
            const int x = seat * kSeat + 1, y = top + 4 - lift;
            p.FillRect(x, y + 4, 6, kRow - 7 - (4 - lift), shirt);
            p.FillRect(x + 1, y, 4, 4, skin);
            if (cheering) {
                p.FillRect(x - 1, y - 3, 1, 5, skin);
                p.FillRect(x + 6, y - 3, 1, 5, skin);
            }
        }
    }
    return p;
}

// The ground around the pitch, as four trapezoids between its outer edges and a hole under
// the field of play: under the grass, which hides it from every camera, it would only be
// drawn to be drawn over. The hole stays well inside the grass, so that no view past the
// grass's edge reaches it; the outer edges and the corners where the pieces meet are each
// one edge, so that no seam opens.
void AddGround(Mesh& mesh) {
    const float reach = 620.0f;
    const glm::vec3 outer[4] = {{kCentreX - reach, kGround, kCentreZ - reach}, {kCentreX - reach, kGround, kCentreZ + reach},
                                {kCentreX + reach, kGround, kCentreZ + reach}, {kCentreX + reach, kGround, kCentreZ - reach}};
    const glm::vec3 hole[4] = {{kCentreX - kHalfLength, kGround, kCentreZ - kHalfWidth},
                               {kCentreX - kHalfLength, kGround, kCentreZ + kHalfWidth},
                               {kCentreX + kHalfLength, kGround, kCentreZ + kHalfWidth},
                               {kCentreX + kHalfLength, kGround, kCentreZ - kHalfWidth}};
    // One tiling over the whole ground, as if it were one quad: u along z, v along x.
    const auto uv = [&](const glm::vec3& p) {
        return glm::vec2((p.z - outer[0].z) / kApronTile, (p.x - outer[0].x) / kApronTile);
    };
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        mesh.Quad(outer[i], outer[j], hole[j], hole[i], uv(outer[i]), uv(outer[j]), uv(hole[j]), uv(hole[i]), MatApron);
    }
}

}  // namespace

std::unique_ptr<engine::World> BuildStadiumWorld() {
    auto world = engine::World::Create();
    world->flags = engine::GeoPositions | engine::GeoTextured | engine::GeoNormals | engine::GeoLight;
    for (const char* name : kTextures) world->materials.push_back(TexturedMaterial(name));

    Mesh mesh;
    AddGround(mesh);

    const float boardX = kHalfLength + 5.0f * kMetreX, boardZ = kHalfWidth + 5.0f * kMetreZ;
    const glm::vec3 sw{kCentreX - boardX, kGrass, kCentreZ - boardZ}, se{kCentreX + boardX, kGrass, kCentreZ - boardZ};
    const glm::vec3 nw{kCentreX - boardX, kGrass, kCentreZ + boardZ}, ne{kCentreX + boardX, kGrass, kCentreZ + boardZ};
    AddBoard(mesh, sw, se);
    AddBoard(mesh, ne, nw);
    AddBoard(mesh, nw, sw);
    AddBoard(mesh, se, ne);

    AddStand(mesh, {{kWestFront, kGrass, kSouthFront}, {kEastFront, kGrass, kSouthFront}, {0, 0, -1},
                    kSouthFront - kSouthBack});
    AddStand(mesh, {{kEastFront, kGrass, kNorthFront}, {kWestFront, kGrass, kNorthFront}, {0, 0, 1},
                    kNorthBack - kNorthFront});
    AddStand(mesh, {{kWestFront, kGrass, kNorthFront}, {kWestFront, kGrass, kSouthFront}, {-1, 0, 0},
                    kWestFront - kWestBack});
    AddStand(mesh, {{kEastFront, kGrass, kSouthFront}, {kEastFront, kGrass, kNorthFront}, {1, 0, 0},
                    kEastBack - kEastFront});
    AddRoof(mesh, kSouthLights, kSouthBack);
    AddRoof(mesh, kNorthLights, kNorthBack);
    // The south stand is closed up to its roof; the north one stays open under its roof for
    // the cameras standing behind it.
    mesh.TiledQuad({kWestFront, kSeatHigh, kSouthBack}, {kEastFront, kSeatHigh, kSouthBack},
                   {kEastFront, kLightHeight - 10.0f, kSouthBack}, {kWestFront, kLightHeight - 10.0f, kSouthBack},
                   kConcreteTile, MatConcrete);
    for (const auto& [x0, x1] : {std::pair{kWestBack, kWestFront}, std::pair{kEastFront, kEastBack}})
        for (const auto& [z0, z1] : {std::pair{kSouthBack, kSouthFront}, std::pair{kNorthFront, kNorthBack}})
            mesh.Box({x0, kGround, z0}, {x1, kCornerTop, z1}, kConcreteTile, MatConcrete);

    world->sectors.push_back(mesh.ToSector());
    return world;
}

bool WriteStadium(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path models = fs::path(folder) / "models";
    const fs::path textures = models / "stadium";
    std::error_code ec;
    fs::create_directories(textures, ec);
    if (ec) return false;
    const auto bmp = [&](const Picture& p, const std::string& name) { return p.WriteBmp((textures / (name + ".bmp")).string()); };
    bool ok = bmp(NoisePicture(64, 64, {52, 96, 48}, 10, 11), "apron") && bmp(CrowdPicture(2), "crowd2") && bmp(Boards(), "boards") &&
              bmp(NoisePicture(64, 64, {150, 148, 142}, 12, 21), "concrete") && bmp(Roof(), "roof") && bmp(Lamps(), "lamps");
    for (int i = 0; i < 5 && ok; ++i) ok = bmp(CrowdPicture(i), "public_0" + std::to_string(i));
    if (!ok) return false;
    auto world = BuildStadiumWorld();
    auto out = engine::Stream::Open((models / "stadium.bsp").string(), engine::Stream::Mode::Write);
    return out && world->StreamWrite(*out) && out->Close();
}

}  // namespace tools
