/*
 * Draws small scenes through the engine and compares chosen pixels of the resulting picture with
 * colours worked out by hand. The usual path is to place the camera, add models to the fixture,
 * draw between BeginFrame and EndFrame, then grab the picture. The pixel positions rest on an 800
 * x 600 picture and a view window of 0.5, so one world unit covers 800 pixels divided by its
 * distance. Models, render states and the installed host outlast a single drawing, so loops put
 * them back before the next case. The later tests swap in hosts of their own to see what
 * ShowRaster delivers.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "EngineTestKit.h"
#include "engine/twod/CharSet.h"
#include "engine/render/Context.h"
#include "engine/render/Immediate.h"
#include "engine/render/RenderState.h"
#include "engine/scene/World.h"
#include "support/HiddenSystemFonts.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kGreen{0, 255, 0, 255};

// The fixture owns a world that knows the camera, and the models of the running test. Lights join
// the scene through the world, while the clumps are rendered directly and are never added to it.
class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world = World::Create();
        world->AddCamera(camera.get());
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp: the world was handed a plain pointer to
        // the camera, so it goes before the base class cleans up.
        clumps.clear();
        world.reset();
        EngineTest::TearDown();
    }

    // The fixture keeps ownership. The returned pointer survives further AddModel calls, since the
    // vector moves unique_ptrs and not clumps, but it dangles after clumps.clear(). No frame is
    // named for the atomic, so moving the clump's own frame moves the model. The geometry is
    // shared, and several clumps may hold the same one.
    Clump* AddModel(std::shared_ptr<Geometry> g, glm::vec3 at) {
        clumps.push_back(Clump::Create());
        Clump* c = clumps.back().get();
        c->AddAtomic(nullptr, std::move(g));
        c->GetFrame()->Translate(at, Combine::Replace);
        return c;
    }
    // Draws in the order of the AddModel calls, which decides the picture once the depth test is
    // off.
    void RenderAll() {
        for (auto& c : clumps) c->Render();
    }

    std::unique_ptr<World> world;
    std::vector<std::unique_ptr<Clump>> clumps;
};

}  // namespace

TEST_F(RenderTest, DirectionalLightLightsTheFacesTurnedToItAndAmbientTheRest) {
    struct Case {
        // At 0 the visible face gets sun and ambient light together and saturates at 255. At 180
        // the sun shines from behind and ambient light alone remains: 0.3 x 255 = 76.5, expected
        // as 77 with a tolerance of 2.
        float lightTurn;  // about Y; 0 shines along +Z onto the face the camera sees
        int red;
    };
    for (const Case c : {Case{0, 255}, Case{180, 77}}) {
        auto ambient = Light::Create(Light::Type::Ambient);
        ambient->SetColour({0.3f, 0.3f, 0.3f});
        auto sun = Light::Create(Light::Type::Directional);
        auto sunFrame = Frame::Create();
        sunFrame->Rotate({0, 1, 0}, c.lightTurn, Combine::Replace);
        // The light has no direction of its own here: it shines the way its frame points, so
        // turning the frame turns the light.
        sun->SetFrame(sunFrame.get());
        world->AddLight(ambient.get());
        world->AddLight(sun.get());
        cameraFrame->Translate({0, 0, -5}, Combine::Replace);
        AddModel(MakeBox({1, 1, 1}, kRed), {0, 0, 0});
        BeginFrame();
        RenderAll();
        EndFrame();
        const Image picture = Grab("lit_box_" + std::to_string(static_cast<int>(c.lightTurn)));
        const RGBA centre = PixelAt(picture, 400, 300);
        EXPECT_NEAR(centre.r, c.red, 2) << Show(centre);
        // The material has no green, so no amount of light may bring any in.
        EXPECT_EQ(centre.g, 0);
        EXPECT_TRUE(Near(PixelAt(picture, 10, 10), {0, 0, 0, 255})) << "outside the box";
        // Without this the box of the first case would be drawn again in the second.
        clumps.clear();
    }
}

TEST_F(RenderTest, TheCameraSeesWorldXOnTheLeftAndAfterPan180OnTheRight) {
    struct Case {
        float pan;
        float z;
        bool redOnRight;
    };
    // The boxes move to z = -10 for the second case because the camera then looks along -Z. World
    // +X, where the red box stands, changes sides on the screen with the half turn.
    for (const Case c : {Case{0, 10, false}, Case{180, -10, true}}) {
        cameraFrame->Translate({0, 0, 0}, Combine::Replace);
        // Postcat adds the turn to what the frame already holds. The first case turns by 0, so the
        // second ends at exactly 180.
        cameraFrame->Rotate(Up(cameraFrame->GetMatrix()), c.pan, Combine::Postcat);
        // Without any light, lit geometry is black: these boxes are unlit.
        for (const auto& [x, colour] : {std::pair{3.0f, kRed}, std::pair{-3.0f, kBlue}}) {
            auto box = MakeBox({1, 1, 1}, colour);
            box->flags &= ~GeoLight;
            AddModel(box, {x, 0, c.z});
        }
        BeginFrame();
        RenderAll();
        EndFrame();
        const Image picture = Grab("pan_" + std::to_string(static_cast<int>(c.pan)));
        // The boxes stand 3 units aside at distance 10, and 3 / 10 x 800 = 240 pixels from the
        // centre.
        const RGBA right = PixelAt(picture, 400 + 240, 300), left = PixelAt(picture, 400 - 240, 300);
        EXPECT_TRUE(c.redOnRight ? right.r > 0 && left.b > 0 : left.r > 0 && right.b > 0)
            << "left " << Show(left) << " right " << Show(right);
        clumps.clear();
    }
}

// A batch draws the same picture as clumps drawn one by one: boxes of two colours in front
// of each other in either order, a 2D square drawn between them over the first, and one
// moving geometry drawn twice in two poses.
TEST_F(RenderTest, ABatchOfClumpsDrawsWhatTheyDrawOneByOne) {
    auto near = MakeBox({1, 1, 1}, kRed), far = MakeBox({2, 2, 1}, kBlue), moving = MakeBox({0.5f, 0.5f, 0.5f}, kGreen);
    // The test adds no light, so the boxes must show their plain colours.
    for (auto* g : {&near, &far, &moving}) (*g)->flags &= ~GeoLight;
    // Marks the geometry whose positions are rewritten between one Render and the next.
    moving->dynamicVertices = true;
    // A copy of the resting positions. Each pose is computed from it, so the offsets do not pile
    // up over the repeated draws.
    const std::vector<glm::vec3> rest = moving->morphTargets[0].positions;
    cameraFrame->Translate({0, 0, -8}, Combine::Replace);
    Clump* nearClump = AddModel(near, {0, 0, 0});
    Clump* farClump = AddModel(far, {0, 0, 3});
    Clump* movingA = AddModel(moving, {0, 0, 0});
    Clump* movingB = AddModel(moving, {0, 0, 0});
    // Draws the scene once, with the batch as the only difference between two calls of the same
    // order. The picture's name carries both choices, so the four pictures stay apart.
    const auto draw = [&](bool batched, bool nearFirst) {
        BeginFrame();
        if (batched) ClumpBatchBegin();
        (nearFirst ? nearClump : farClump)->Render();
        // The state changes and the immediate drawing fall between two clumps. A batch that holds
        // clumps back must not let them slip past this point, or the blending would apply to the
        // wrong things.
        RenderStateSet(RsVertexAlphaEnable, 1);
        const RGBA half{255, 255, 255, 128};
        const Im2DVertex square[4] = {{100, 100, 0, 1, half, 0, 0}, {200, 100, 0, 1, half, 0, 0},
                                      {200, 200, 0, 1, half, 0, 0}, {100, 200, 0, 1, half, 0, 0}};
        EXPECT_TRUE(Im2DRenderPrimitive(PrimitiveType::TriFan, square, 4));
        RenderStateSet(RsVertexAlphaEnable, 0);
        (nearFirst ? farClump : nearClump)->Render();
        for (const auto& [clump, x] : {std::pair{movingA, -3.0f}, std::pair{movingB, 3.0f}}) {
            // Both moving clumps share this geometry, so the second pose overwrites the first. At
            // ClumpBatchEnd only the second is left in memory, and the batch must have taken the
            // first pose's vertices when that clump was rendered.
            for (std::size_t i = 0; i < rest.size(); ++i) moving->morphTargets[0].positions[i] = rest[i] + glm::vec3(x, 2.5f, 0);
            clump->Render();
        }
        // Closes the batch while the camera's update is still open, so that whatever it held back
        // can reach the picture.
        if (batched) ClumpBatchEnd();
        EndFrame();
        return Grab(std::string("batch_") + (batched ? "on_" : "off_") + (nearFirst ? "near" : "far"));
    };
    for (const bool nearFirst : {true, false}) {
        const Image one = draw(false, nearFirst), batch = draw(true, nearFirst);
        // Compares every byte of the two pictures, with no tolerance.
        EXPECT_EQ(one.rgba, batch.rgba) << (nearFirst ? "near box first" : "far box first");
        // Red shows in both orders, because the depth test and not the drawing order puts the near
        // box in front.
        EXPECT_TRUE(Near(PixelAt(batch, 400, 300), kRed));
        // At distance 8 a world unit covers 800 / 8 = 100 pixels, so the offsets of 3 and 2.5
        // units become 300 and 250 pixels.
        EXPECT_GT(PixelAt(batch, 400 - 300, 300 - 250).g, 200) << "the first pose";
        EXPECT_GT(PixelAt(batch, 400 + 300, 300 - 250).g, 200) << "the second pose";
    }
}

// Moving geometry in a batch is lit and placed by its frame as when drawn alone: a box turned
// half round, whose lit face is then its own back, and a box half beyond the view's left
// edge, whose visible half still shows.
TEST_F(RenderTest, AMovingModelInABatchIsTurnedLitAndPlacedByItsFrame) {
    auto ambient = Light::Create(Light::Type::Ambient);
    ambient->SetColour({0.3f, 0.3f, 0.3f});
    auto sun = Light::Create(Light::Type::Directional);
    auto sunFrame = Frame::Create();
    // The sun's frame stays unturned, so the light runs along +Z, away from the camera and onto
    // the faces it sees.
    sun->SetFrame(sunFrame.get());
    world->AddLight(ambient.get());
    world->AddLight(sun.get());
    cameraFrame->Translate({0, 0, -5}, Combine::Replace);
    auto box = MakeBox({0.5f, 0.5f, 0.5f}, kRed);
    box->dynamicVertices = true;
    Clump* turned = AddModel(box, {0, 0, 0});
    // The half turn brings the box's own back to the camera. It is lit only if the normals are
    // turned by the frame too; left unturned, that face would show ambient light alone, about 77.
    turned->GetFrame()->Rotate({0, 1, 0}, 180, Combine::Postcat);
    // With a view window of 0.5 this is 2.5, on the left since world +X appears there. The box's
    // centre then projects to pixel 400 - 2.5 / 5 x 800 = 0, and half the box falls outside.
    const float edge = camera->GetViewWindow().x * 5.0f;  // world x of the left edge at the box
    AddModel(box, {edge, 0, 0});
    const auto draw = [&](bool batched) {
        BeginFrame();
        if (batched) ClumpBatchBegin();
        RenderAll();
        if (batched) ClumpBatchEnd();
        EndFrame();
        return Grab(std::string("moving_") + (batched ? "batched" : "alone"));
    };
    const Image alone = draw(false), batched = draw(true);
    for (const Image* picture : {&alone, &batched}) {
        EXPECT_NEAR(PixelAt(*picture, 400, 300).r, 255, 2) << "the lit face";
        // Ambient light alone gives about 77, so the limit of 60 asks that the box is drawn here,
        // not that the sun reaches it.
        EXPECT_GT(PixelAt(*picture, 2, 300).r, 60) << "the half in view";
        EXPECT_TRUE(Near(PixelAt(*picture, 200, 300), {0, 0, 0, 255})) << "between the boxes";
    }
    // Each comparison adds 0 or 1. Out of 480,000 pixels fewer than 40 may differ, enough for a
    // few edge pixels but not for a shifted or wrongly lit box.
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) differing += !Near(PixelAt(alone, x, y), PixelAt(batched, x, y));
    EXPECT_LT(differing, 40) << "pixels that differ (edges may round either way)";
}

TEST_F(RenderTest, APositiveTiltLooksDown) {
    // The box lies 3 units down at distance 10, and atan(3 / 10) is about 16.7 degrees. A level
    // camera looks over it, while one tilted down by that angle has it at the centre.
    for (float tilt : {0.0f, 16.7f}) {
        cameraFrame->Translate({0, 0, 0}, Combine::Replace);
        cameraFrame->Rotate(Right(cameraFrame->GetMatrix()), tilt, Combine::Postcat);
        auto g = MakeBox({0.5f, 0.5f, 0.5f}, kGreen);
        g->flags &= ~GeoLight;
        AddModel(g, {0, -3, 10});
        BeginFrame();
        RenderAll();
        EndFrame();
        const Image picture = Grab("tilt_" + std::to_string(static_cast<int>(tilt)));
        const bool centreGreen = PixelAt(picture, 400, 300).g > 200;
        EXPECT_EQ(centreGreen, tilt > 0) << "tilt " << tilt;
        clumps.clear();
    }
}

TEST_F(RenderTest, AMaskedTextureIsTransparentWhereItsMaskIsBlack) {
    const auto dir = ScratchDir("masked");
    WriteBmp((dir / "Cloth.bmp").string(), 16, 16, {255, 255, 255, 255}, {255, 255, 255, 255});
    // The first colour fills the left half and the second the right, so the mask hides the left
    // half of the white cloth. The file names differ in case from the names asked for below, and
    // the lookup must still find them.
    WriteBmp((dir / "clothmask.BMP").string(), 16, 16, {0, 0, 0, 255}, {255, 255, 255, 255});
    // The path ends in both kinds of slash, and the files must be found all the same.
    ImageSetPath(dir.string() + "/\\");
    auto texture = TextureRead("cloth", "ClothMask");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->GetRaster()->HasAlpha());
    // Reading the texture also enters it in the current dictionary, where a name in another case
    // must find the same object.
    EXPECT_EQ(TexDictionary::Current().FindNamedTexture("CLOTH"), texture.get());
    auto g = MakeQuad(1, {255, 255, 255, 255});
    g->materials[0]->SetTexture(texture.get());
    AddModel(g, {0, 0, 4});
    // A blue background tells a transparent texel, which lets the blue through, from one drawn
    // black.
    BeginFrame(kBlue);
    RenderAll();
    EndFrame();
    const Image picture = Grab("masked_texture");
    // The quad spans about 200 pixels either side of the centre.
    EXPECT_TRUE(Near(PixelAt(picture, 400 - 100, 300), kBlue)) << Show(PixelAt(picture, 300, 300));
    EXPECT_TRUE(Near(PixelAt(picture, 400 + 100, 300), {255, 255, 255, 255})) << Show(PixelAt(picture, 500, 300));
}

TEST_F(RenderTest, TextureAddressingWrapsOrClampsBeyondTheEdge) {
    const auto dir = ScratchDir("addressing");
    WriteBmp((dir / "halves.bmp").string(), 16, 16, kRed, kBlue);
    ImageSetPath(dir.string() + "/");
    auto texture = TextureRead("halves", "");
    ASSERT_TRUE(texture);
    struct Case {
        // With 0x1101 the texture must repeat: u = 1.25 reads at 0.25, in the red left half. With
        // 0x3301 it must clamp: u = 1.25 reads at the right edge, which is blue.
        std::uint32_t word;
        RGBA expected;  // at u = 1.25
    };
    for (const Case c : {Case{0x1101, kRed}, Case{0x3301, kBlue}}) {
        texture->SetFilterAddressing(c.word);
        auto g = MakeQuad(1, {255, 255, 255, 255});
        // Lets u run from 0 to 2 over the quad's 400 pixels. Pixel 450 is 250 pixels from its left
        // edge, and 250 / 400 x 2 = 1.25.
        g->texCoords[0] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
        g->materials[0]->SetTexture(texture.get());
        AddModel(g, {0, 0, 4});
        BeginFrame();
        RenderAll();
        EndFrame();
        // The quad spans 200 pixels either side of the centre; u = 1.25 lies at x = 450.
        const RGBA p = PixelAt(Grab("addressing"), 450, 300);
        EXPECT_TRUE(Near(p, c.expected)) << std::hex << c.word << " " << Show(p);
        clumps.clear();
    }
}

TEST_F(RenderTest, RenderStatesChangeWhatIsDrawn) {
    struct Case {
        const char* name;
        // The values are wide enough for a pointer, because the fog table is passed as an address
        // among plain numbers.
        std::vector<std::pair<int, std::uintptr_t>> states;
        RGBA expected;
    };
    // The fog state is given just the table's address. Static storage keeps that address valid
    // after the case and the test are over.
    static const auto fullFog = [] {
        std::array<std::uint8_t, 256> table;
        table.fill(255);  // full fog at every depth
        return table;
    }();
    // The red quad is drawn last but lies behind. With the depth test it is rejected and green
    // stays; without it red overwrites green; added with both factors at one it gives (100, 100,
    // 0). Full fog turns the surviving green quad white.
    const std::vector<Case> cases = {
        {"z_test_on", {}, {0, 100, 0, 255}},
        {"z_test_off", {{RsZTestEnable, 0}}, {100, 0, 0, 255}},
        {"additive", {{RsZTestEnable, 0}, {RsVertexAlphaEnable, 1}, {RsSrcBlend, BlendOne}, {RsDestBlend, BlendOne}},
         {100, 100, 0, 255}},
        {"fog", {{RsFogEnable, 1}, {RsFogColour, PackColour(255, 255, 255, 255)},
                 {RsFogTable, reinterpret_cast<std::uintptr_t>(fullFog.data())}}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // The near green square first, then the far red one behind it.
        auto nearQuad = MakeQuad(1, {0, 100, 0, 255});
        // Twice the size at twice the distance covers the same pixels: 1 / 4 and 2 / 8 both come
        // to 200 pixels either side of the centre.
        auto farQuad = MakeQuad(2, {100, 0, 0, 255});
        AddModel(nearQuad, {0, 0, 4});
        AddModel(farQuad, {0, 0, 8});
        BeginFrame();
        for (const auto& [state, value] : c.states) RenderStateSet(state, value);
        RenderAll();
        EndFrame();
        const Image picture = Grab(std::string("states_") + c.name);
        EXPECT_TRUE(Near(PixelAt(picture, 400, 300), c.expected)) << c.name << " " << Show(PixelAt(picture, 400, 300));
        // Turns the depth test on again and vertex alpha off: the comparison yields 1 for the
        // first state and 0 for the second. If the states were left as they are, the additive case
        // would spill into the fog case.
        for (int state : {RsZTestEnable, RsVertexAlphaEnable}) RenderStateSet(state, state == RsZTestEnable);
        RenderStateSet(RsSrcBlend, BlendSrcAlpha);
        RenderStateSet(RsDestBlend, BlendInvSrcAlpha);
        RenderStateSet(RsFogEnable, 0);
        clumps.clear();
    }
}

TEST_F(RenderTest, Immediate2DFanUsesRasterPixelsWithYDown) {
    BeginFrame();
    const Im2DVertex fan[4] = {{100, 50, 0, 1, kGreen, 0, 0}, {200, 50, 0, 1, kGreen, 0, 0},
                               {200, 150, 0, 1, kGreen, 0, 0}, {100, 150, 0, 1, kGreen, 0, 0}};
    EXPECT_TRUE(Im2DRenderPrimitive(PrimitiveType::TriFan, fan, 4));
    EndFrame();
    // The same call that worked a moment ago must now be refused, since EndFrame has closed the
    // camera's update.
    EXPECT_FALSE(Im2DRenderPrimitive(PrimitiveType::TriFan, fan, 4)) << "no camera in update";
    const Image picture = Grab("im2d_fan");
    EXPECT_TRUE(Near(PixelAt(picture, 150, 100), kGreen));
    // Row 500 is row 100 counted from the bottom. The square would turn up there if y ran upwards.
    EXPECT_TRUE(Near(PixelAt(picture, 150, 500), {0, 0, 0, 255}));
}

TEST_F(RenderTest, Immediate3DReportsScreenPositionsAndDrawsLines) {
    cameraFrame->Translate({0, 0, 0}, Combine::Replace);
    BeginFrame();
    Im3DVertex line[2];
    line[0].position = {-1, 0, 5};
    line[1].position = {1, 0, 5};
    line[0].colour = line[1].colour = {255, 255, 0, 255};
    // No matrix is given, so the positions count as world positions. The last argument asks for
    // the screen positions that are read back below.
    ASSERT_TRUE(Im3DTransform(line, 2, nullptr, Im3DScreenInfo));
    const Im3DTransformed* t = Im3DGetTransformed();
    ASSERT_NE(t, nullptr);
    // x = -1 at distance 5 with a view window of 0.5 lies 0.2 of the half-width to the right.
    EXPECT_NEAR(t[0].screen.x, 400 + 0.4f * 400, 0.5f);
    EXPECT_NEAR(t[0].screen.y, 300, 0.5f);
    // No clip bits are set, since the point lies inside the view.
    EXPECT_EQ(t[0].clip, 0);
    EXPECT_TRUE(Im3DRenderPrimitive(PrimitiveType::LineList));
    Im3DEnd();
    EndFrame();
    const Image picture = Grab("im3d_line");
    // The line runs exactly along the border between rows 299 and 300, and rasterising may put it
    // in either.
    EXPECT_TRUE(Near(PixelAt(picture, 400, 300), {255, 255, 0, 255}) || Near(PixelAt(picture, 400, 299), {255, 255, 0, 255}));
}

TEST_F(RenderTest, DebugCharactersPrintAtTheirTopLeftCorner) {
    auto chars = CharSet::Create({255, 255, 255, 255}, {0, 0, 255, 255});
    ASSERT_TRUE(chars);
    BeginFrame();
    EXPECT_TRUE(chars->Print("##", 20, 30));
    EndFrame();
    const Image picture = Grab("charset");
    int white = 0, blue = 0;
    for (int y = 30; y < 30 + CharSet::kGlyphHeight; ++y)
        for (int x = 20; x < 20 + 2 * CharSet::kGlyphWidth; ++x) {
            const RGBA p = PixelAt(picture, x, y);
            // Counts by red and green, because blue is high in the characters and in their
            // background alike.
            white += p.r > 200 && p.g > 200;
            blue += Near(p, kBlue);
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(blue, 50);
    // One pixel beyond the two character cells, to the right here and below on the next line, the
    // picture must still be black: the background fills the cells and no more.
    EXPECT_TRUE(Near(PixelAt(picture, 20 + 2 * CharSet::kGlyphWidth + 1, 35), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(picture, 25, 30 + CharSet::kGlyphHeight + 1), {0, 0, 0, 255}));
}

TEST_F(RenderTest, TheDebugFaceIsTheDataSetsOwnElseFontconfigsMonospace) {
    // The test copies real faces from this directory, so they have to be installed there.
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu";
    struct Case {
        const char* own;  // copied in as the data set's face; "" for none, "junk" for a damaged file
        bool hideSystem;  // fontconfig sees no fonts
        bool made;
        bool bold;  // the glyphs show the bold face
    };
    // The regular face must come first, because its ink is the measure for the others. The cases
    // then show that the data set's face wins over the system's, that a missing or damaged one
    // falls back to the system's, and that with neither no character set is made.
    const Case cases[] = {
        {"DejaVuSansMono.ttf", true, true, false},
        {"DejaVuSansMono-Bold.ttf", false, true, true},
        {"", false, true, false},
        {"junk", false, true, false},
        {"", true, false, false},
    };
    const std::filesystem::path former = std::filesystem::current_path();
    int regularInk = 0;
    for (const Case& c : cases) {
        const auto dir = ScratchDir("charset-face");
        std::filesystem::create_directories(dir / "Fonts");
        if (std::string(c.own) == "junk")
            std::ofstream(dir / CharSet::kDataSetFace) << "not a font";
        else if (*c.own)
            std::filesystem::copy_file(system / c.own, dir / CharSet::kDataSetFace);
        // The data set's face is looked up relative to the working directory. The former directory
        // is restored straight after Create, before an assertion can leave the test.
        std::filesystem::current_path(dir);
        std::unique_ptr<CharSet> chars;
        {
            // The block limits the hiding to the Create call.
            std::unique_ptr<HiddenSystemFonts> hidden;
            if (c.hideSystem) hidden = std::make_unique<HiddenSystemFonts>();
            chars = CharSet::Create({255, 255, 255, 255}, {0, 0, 0, 255});
        }
        std::filesystem::current_path(former);
        ASSERT_EQ(chars != nullptr, c.made) << c.own << " hidden " << c.hideSystem;
        if (!chars) continue;
        BeginFrame();
        EXPECT_TRUE(chars->Print("WWMM", 20, 30));
        EndFrame();
        const Image picture = Grab("charset_face");
        // Adds up the red of the four cells. The characters are white on black, so heavier strokes
        // give a larger sum.
        int ink = 0;
        for (int y = 30; y < 30 + CharSet::kGlyphHeight; ++y)
            for (int x = 20; x < 20 + 4 * CharSet::kGlyphWidth; ++x) ink += PixelAt(picture, x, y).r;
        if (!regularInk) regularInk = ink;
        // Bold means more than a tenth above the regular face: with a regular sum of 1000, 1101
        // counts as bold and 1100 does not. The first face is measured against itself and passes
        // as regular.
        EXPECT_EQ(ink > regularInk * 11 / 10, c.bold) << c.own << ": ink " << ink << ", regular " << regularInk;
    }
}

TEST_F(RenderTest, ShowRasterBlitsTheCameraImageToTheHost) {
    // Clears the image without opening a frame, then shows it. The host's own pixels are read, not
    // the camera's raster.
    ASSERT_TRUE(camera->Clear({0, 200, 0, 255}, ClearImage | ClearZ));
    ASSERT_TRUE(camera->ShowRaster(nullptr, 0));
    Image host;
    ASSERT_TRUE(ReadHostPixels(host));
    EXPECT_TRUE(Near(PixelAt(host, 10, 10), {0, 200, 0, 255}));
}

// A host of its own size in the engine's context: a framebuffer object.
class FramebufferHost : public Host {
public:
    // Installs itself as the host and remembers the one it replaces. Such hosts must therefore end
    // in the reverse order of their making, which block scope ensures in the test below.
    FramebufferHost(int width, int height) : width_(width), height_(height), former_(SetHost(this)) {
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~FramebufferHost() override {
        // Puts the former host back first, so the engine never holds a host whose framebuffer is
        // already deleted.
        SetHost(former_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colour_);
    }
    unsigned Framebuffer() const override { return fbo_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The framebuffer object belongs to the former host's context, so that is the one to make
    // current.
    void MakeCurrent() override { former_->MakeCurrent(); }

private:
    int width_, height_;
    Host* former_;
    GLuint fbo_ = 0, colour_ = 0;
};

// A host that takes the shown picture into memory of its own, each row padded past its width.
class PixelHost : public Host {
public:
    // A row takes (width + 3) x 4 bytes: 812 for a width of 200, of which the last 12 are padding.
    // The members are initialised as declared, so bits_ can be sized from line_, and SetHost comes
    // last, when the memory is ready to be written.
    PixelHost(int width, int height, bool opaque)
        : width_(width), height_(height), opaque_(opaque), line_((width + 3) * 4),
          bits_(static_cast<std::size_t>(line_) * height, kUntouched), former_(SetHost(this)) {}
    ~PixelHost() override { SetHost(former_); }
    unsigned Framebuffer() const override { return 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void MakeCurrent() override { former_->MakeCurrent(); }
    // Hands out the buffer itself, so the target is valid only as long as this host lives.
    PixelTarget ShowTarget() override { return {bits_.data(), line_, width_, height_, opaque_}; }

    // The picture in the engine's byte order (red, green, blue, alpha), top row first.
    Image Picture() const {
        Image image;
        image.width = width_;
        image.height = height_;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::uint8_t* p = &bits_[static_cast<std::size_t>(y) * line_ + x * 4];
                // The host's memory holds blue, green, red, alpha, so the first and third bytes
                // change places. Rows are found through line_, which skips the padding.
                image.rgba.insert(image.rgba.end(), {p[2], p[1], p[0], p[3]});
            }
        return image;
    }
    // Checks the bytes between the end of each row's pixels and the start of the next row. Code
    // that took the rows for tightly packed would overwrite some of them.
    bool PaddingUntouched() const {
        for (int y = 0; y < height_; ++y)
            for (std::ptrdiff_t i = width_ * 4; i < line_; ++i)
                if (bits_[static_cast<std::size_t>(y) * line_ + i] != kUntouched) return false;
        return true;
    }

private:
    static constexpr std::uint8_t kUntouched = 0x5A;
    int width_, height_;
    bool opaque_;
    std::ptrdiff_t line_;
    std::vector<std::uint8_t> bits_;
    Host* former_;
};

TEST_F(RenderTest, ShowRasterCopiesTheCameraRectangleAtItsSizeAndStretchesItOverOthers) {
    // The camera's raster is a 200 x 100 window onto its 800 x 600 holder, whose four
    // quarters are cleared red, green, blue and white, and a pixel column of grey at its left.
    auto shown = Raster::Create(0, 0, 0, RasterType::Camera);
    ASSERT_TRUE(shown->SubRaster(*imageParent, {300, 200, 200, 100}));
    ASSERT_TRUE(camera->Clear({0, 0, 0, 255}, ClearImage));
    // The rectangles are in the holder's coordinates. The grey column comes last because it covers
    // the left edge of the red and blue quarters. Its alpha of 0 shows whether a host gets the
    // alpha as it is or made opaque.
    const std::pair<Rect, RGBA> quarters[] = {{{300, 200, 100, 50}, kRed},
                                              {{400, 200, 100, 50}, kGreen},
                                              {{300, 250, 100, 50}, kBlue},
                                              {{400, 250, 100, 50}, {255, 255, 255, 255}},
                                              {{300, 200, 1, 100}, {128, 128, 128, 0}}};
    for (const auto& [rect, colour] : quarters) {
        auto part = Raster::Create(0, 0, 0, RasterType::Camera);
        ASSERT_TRUE(part->SubRaster(*imageParent, rect));
        // The part lasts for one pass of the loop, so the camera has to get another raster before
        // it is used again.
        camera->SetRaster(part.get());
        ASSERT_TRUE(camera->Clear(colour, ClearImage));
    }
    camera->SetRaster(shown.get());
    // Drawn into a host's framebuffer, or read into a host's memory (alpha kept or made opaque).
    enum class Kind { Framebuffer, Pixels, OpaquePixels };
    struct Case {
        Kind kind;
        int width, height;
    };
    for (const Case c : {Case{Kind::Framebuffer, 200, 100}, Case{Kind::Framebuffer, 400, 300}, Case{Kind::Pixels, 200, 100},
                         Case{Kind::Pixels, 400, 300}, Case{Kind::OpaquePixels, 200, 100}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Image picture;
        std::uint8_t greyAlpha = 0;
        if (c.kind == Kind::Framebuffer) {
            // ShowRaster and the reading back both need this host installed, so they stay inside
            // its block.
            FramebufferHost host(c.width, c.height);
            ASSERT_TRUE(camera->ShowRaster(nullptr, 0));
            ASSERT_TRUE(ReadHostPixels(picture));
        } else {
            PixelHost host(c.width, c.height, c.kind == Kind::OpaquePixels);
            ASSERT_TRUE(camera->ShowRaster(nullptr, 0));
            picture = host.Picture();
            EXPECT_TRUE(host.PaddingUntouched());
            if (c.kind == Kind::OpaquePixels) greyAlpha = 255;
        }
        const int w = c.width, h = c.height;
        EXPECT_TRUE(Near(PixelAt(picture, w / 4, h / 4), kRed)) << w << ": " << Show(PixelAt(picture, w / 4, h / 4));
        EXPECT_TRUE(Near(PixelAt(picture, 3 * w / 4, h / 4), kGreen)) << w;
        EXPECT_TRUE(Near(PixelAt(picture, w / 4, 3 * h / 4), kBlue)) << w;
        EXPECT_TRUE(Near(PixelAt(picture, 3 * w / 4, 3 * h / 4), {255, 255, 255, 255})) << w;
        // At 200 x 100 the host matches the raster and exact colours are due. At 400 x 300 the
        // picture is stretched twofold across and threefold down.
        if (w == 200) {
            // Pixel for pixel: the grey column and its neighbours unmixed.
            EXPECT_EQ(PixelAt(picture, 0, 10), (RGBA{128, 128, 128, greyAlpha})) << Show(PixelAt(picture, 0, 10));
            EXPECT_EQ(PixelAt(picture, 1, 10), kRed) << Show(PixelAt(picture, 1, 10));
            EXPECT_EQ(PixelAt(picture, 99, 10), kRed);
            EXPECT_EQ(PixelAt(picture, 100, 10), kGreen);
        } else {
            // Filtered: where two quarters meet the colours blend.
            const RGBA edge = PixelAt(picture, w / 2, h / 4);
            EXPECT_TRUE(edge.r > 20 && edge.g > 20) << Show(edge);
        }
    }
}

TEST_F(RenderTest, FlatShadingTakesOneColourPerTriangle) {
    for (int shade : {ShadeGouraud, ShadeFlat}) {
        BeginFrame();
        RenderStateSet(RsShadeMode, static_cast<std::uintptr_t>(shade));
        // At (200, 150) the weights are 0.5 for the red corner and 0.25 for each blue one, so
        // smooth shading shows both colours.
        const Im2DVertex triangle[3] = {{0, 0, 0, 1, kRed, 0, 0}, {800, 0, 0, 1, kBlue, 0, 0}, {0, 600, 0, 1, kBlue, 0, 0}};
        EXPECT_TRUE(Im2DRenderPrimitive(PrimitiveType::TriList, triangle, 3));
        // Back to smooth shading before anything else is drawn, as the state would carry over.
        RenderStateSet(RsShadeMode, ShadeGouraud);
        EndFrame();
        const RGBA p = PixelAt(Grab("shade_" + std::to_string(shade)), 200, 150);
        // The last vertex gives the flat colour; smooth shading mixes red and blue.
        EXPECT_EQ(p.r > 0 && p.b > 0, shade == ShadeGouraud) << Show(p);
    }
}

TEST_F(RenderTest, TextureMipmapsAreTheLevelsTheDriverMakes) {
    // Square, oblong and odd sizes; each level of the texture against the driver's own.
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{256, 32}, std::pair{7, 112}, std::pair{5, 1}}) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        std::uint32_t seed = 12345u * static_cast<std::uint32_t>(w + h);
        // Repeatable noise: the seed depends only on the size, the unsigned arithmetic wraps by
        // definition, and the top byte of each step is taken. Uneven content makes a different way
        // of averaging show up.
        for (std::uint8_t& b : image.rgba) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        auto raster = Raster::FromImage(image);
        ASSERT_TRUE(raster);
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        // Rows are tightly packed, whatever alignment was set before.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int levels = 0;
        // Halves both sides, rounding down but not below 1, until both are 1. For 7 x 112 that
        // gives 3 x 56, 1 x 28, 1 x 14, 1 x 7, 1 x 3 and 1 x 1, so six levels.
        for (int lw = w, lh = h; lw > 1 || lh > 1; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) ++levels;
        for (int level = 1; level <= levels; ++level) {
            // Level 3 of 7 x 112 is 1 x 14, because 7 >> 3 is 0 and is raised to 1, and takes 56
            // bytes.
            const std::size_t bytes = static_cast<std::size_t>(std::max(1, w >> level)) * std::max(1, h >> level) * 4;
            std::vector<std::uint8_t> ours(bytes), theirs(bytes);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_2D, raster->GlName());
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, ours.data());
            glBindTexture(GL_TEXTURE_2D, reference);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
            EXPECT_EQ(ours, theirs) << w << " x " << h << " level " << level;
        }
        glDeleteTextures(1, &reference);
    }
}
