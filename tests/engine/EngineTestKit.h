#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "engine/scene/Clump.h"
#include "engine/core/Engine.h"

// A started engine with an 800 x 600 camera raster and Z raster, and helpers to build
// scenes and look at what was rendered.
class EngineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears to black and begins the camera update.
    void BeginFrame(engine::RGBA clear = {0, 0, 0, 255});
    void EndFrame();
    // The camera raster's pixels; also saved as <name>.png in the test output folder.
    engine::Image Grab(const std::string& name);

    std::unique_ptr<engine::Camera> camera;
    std::unique_ptr<engine::Frame> cameraFrame;
    std::unique_ptr<engine::Raster> image, imageParent, z, zParent;
};

// A screen of a fixed size, installed for as long as it lives.
struct FixedScreen : engine::Screen {
    explicit FixedScreen(engine::ScreenSize s) : size(s), former(engine::SetScreen(this)) {}
    ~FixedScreen() override { engine::SetScreen(former); }
    FixedScreen(const FixedScreen&) = delete;
    FixedScreen& operator=(const FixedScreen&) = delete;
    int Width() const override { return size.width; }
    int Height() const override { return size.height; }
    int Depth() const override { return size.depth; }
    engine::ScreenSize size;
    engine::Screen* former;
};

engine::RGBA PixelAt(const engine::Image& image, int x, int y);
bool Near(engine::RGBA a, engine::RGBA b, int tolerance = 2);
std::string Show(engine::RGBA c);
void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-5f);

// Writes a 24-bit BMP of one colour (or of two halves, left and right) for texture tests.
void WriteBmp(const std::string& path, int width, int height, engine::RGBA left, engine::RGBA right);

// The TrueType face the test fonts use.
inline const char* kTestFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Writes the font metrics file "<name>.met" into the folder: the test face at the height,
// followed by any further lines.
void WriteTestFont(const std::string& folder, const std::string& name, float height, const std::string& more = "");

// An axis-aligned box of the given half size, 24 vertices with outward normals, one
// material of the colour; textured with u, v over each face.
std::shared_ptr<engine::Geometry> MakeBox(glm::vec3 half, engine::RGBA colour);
// A square in the plane z = 0 facing -z, of half size h.
std::shared_ptr<engine::Geometry> MakeQuad(float h, engine::RGBA colour);
