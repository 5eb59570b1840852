/*
 * Brings up a started engine with a camera for each fixture test, and supplies the helpers that
 * read pixels, compare values, and write small assets or build geometry. A test calls BeginFrame,
 * renders, calls EndFrame, then looks at the picture through Grab and PixelAt. The camera draws
 * into a colour and a Z raster, each set as a window onto an 800 x 600 parent that the fixture
 * also keeps.
 */
#include "EngineTestKit.h"

#include <fstream>

#include <stb_image_write.h>

#include "support/TestPaths.h"

using namespace engine;

// A failed ASSERT returns from here; googletest then skips the test body but still runs TearDown,
// which therefore has to cope with members that are still null.
void EngineTest::SetUp() {
    ASSERT_TRUE(EngineInit());
    ASSERT_TRUE(EngineOpen(nullptr));
    ASSERT_TRUE(EngineStart());
    camera = Camera::Create();
    cameraFrame = Frame::Create();
    camera->SetFrame(cameraFrame.get());
    image = Raster::Create(0, 0, 0, RasterType::Camera);
    imageParent = Raster::Create(800, 600, 0, RasterType::Camera);
    z = Raster::Create(0, 0, 0, RasterType::ZBuffer);
    zParent = Raster::Create(800, 600, 0, RasterType::ZBuffer);
    ASSERT_TRUE(image && imageParent && z && zParent);
    // The window covers the whole parent, so both use the same pixel coordinates.
    image->SubRaster(*imageParent, {0, 0, 800, 600});
    z->SubRaster(*zParent, {0, 0, 800, 600});
    camera->SetRaster(image.get());
    camera->SetZRaster(z.get());
    // 0.5 to 0.375 is the 800 to 600 ratio, so pixels are square. At distance d the view reaches
    // 0.5 d to each side: at 4 that is 2 units over 400 pixels, or 200 pixels a unit.
    camera->SetViewWindow({0.5f, 0.375f});
    camera->SetNearClipPlane(0.1f);
    camera->SetFarClipPlane(100.0f);
}

// The camera goes before the rasters it draws into, each window before its parent, and all of them
// before the engine stops.
void EngineTest::TearDown() {
    camera.reset();
    image.reset();
    imageParent.reset();
    z.reset();
    zParent.reset();
    EngineStop();
    EngineClose();
    EngineTerm();
}

// A failed ASSERT ends only this helper; the calling test carries on.
void EngineTest::BeginFrame(RGBA clear) {
    ASSERT_TRUE(camera->Clear(clear, ClearImage | ClearZ));
    ASSERT_TRUE(camera->BeginUpdate());
}

void EngineTest::EndFrame() { camera->EndUpdate(); }

// Reads the camera's raster, not the host, so no ShowRaster is needed. Using a name twice writes
// to the same path.
Image EngineTest::Grab(const std::string& name) {
    Image picture;
    EXPECT_TRUE(camera->GetRaster()->ReadPixels(picture));
    WritePng((TestOutputDir() / (name + ".png")).string(), picture);
    return picture;
}

// Four bytes a pixel, row after row: (10, 2) in a picture 800 wide is pixel 1610, byte 6440.
// Nothing checks the range, so x and y must lie inside the image.
RGBA PixelAt(const Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Alpha is not compared, so a match says nothing about it.
bool Near(RGBA a, RGBA b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Show(RGBA c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void WriteBmp(const std::string& path, int width, int height, RGBA left, RGBA right) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd width the middle column goes to the right: at width 5, columns 0 and 1
            // are left, 2 to 4 right.
            const RGBA c = x < width / 2 ? left : right;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    stbi_write_bmp(path.c_str(), width, height, 3, rgb.data());
}

// The folder must already exist, since opening the stream doesn't create it.
void WriteTestFont(const std::string& folder, const std::string& name, float height, const std::string& more) {
    std::ofstream out(folder + "/" + name + ".met");
    out << "tavrinox-font 1\nface " << kTestFace << "\nheight " << height << "\n" << more;
}

std::shared_ptr<Geometry> MakeBox(glm::vec3 h, RGBA colour) {
    auto g = std::make_shared<Geometry>();
    g->flags = GeoPositions | GeoNormals | GeoLight | GeoTextured | GeoModulateMaterialColour;
    MorphTarget t;
    std::vector<glm::vec2> uv;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0.0f);
            n[axis] = static_cast<float>(sign);
            // The face's other two axes in cyclic order: for axis 1, a is 2 and b is 0. u then
            // follows a, and v follows b.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const auto base = static_cast<std::uint16_t>(t.positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                glm::vec3 p(0.0f);
                p[axis] = sign * h[axis];
                p[a] = c[0] * h[a];
                p[b] = c[1] * h[b];
                t.positions.push_back(p);
                t.normals.push_back(n);
                uv.emplace_back((c[0] + 1) / 2, (c[1] + 1) / 2);
            }
            // Faces share no vertices, so each keeps its own normal and u, v. base is the count
            // before this face: the third face has 8 and gives triangles 8, 9, 10 and 8, 10, 11.
            g->triangles.push_back({{base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)}, 0});
            g->triangles.push_back({{base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)}, 0});
        }
    }
    g->morphTargets.push_back(std::move(t));
    g->texCoords.push_back(std::move(uv));
    auto m = std::make_shared<Material>();
    m->colour = colour;
    g->materials.push_back(m);
    return g;
}

// Has no normals and no GeoLight flag, so tests can draw it without setting up lights.
std::shared_ptr<Geometry> MakeQuad(float h, RGBA colour) {
    auto g = std::make_shared<Geometry>();
    g->flags = GeoPositions | GeoTextured | GeoModulateMaterialColour;
    MorphTarget t;
    // Seen from -z looking along +z, u runs to the picture's right (towards -x) and v down.
    t.positions = {{h, h, 0}, {-h, h, 0}, {-h, -h, 0}, {h, -h, 0}};
    g->morphTargets.push_back(std::move(t));
    g->texCoords.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    g->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    auto m = std::make_shared<Material>();
    m->colour = colour;
    g->materials.push_back(m);
    return g;
}
