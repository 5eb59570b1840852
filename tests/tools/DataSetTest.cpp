/*
 * Checks the generated data set through the code that consumes it: models, textures, masked
 * images, sounds, fonts, light effects and player animations. DataSetTest writes the set to a
 * scratch folder, makes that the working folder and opens the engine there, which is why the tests
 * can use relative paths. StadiumPictureTest adds the sky, the grass and the goals and renders
 * them, and PlayerPictureTest adds four players to that scene. The picture tests judge areas and
 * single pixels by colour instead of comparing with stored images, and save what they rendered as
 * PNG files in the test output folder.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentPlayer.h"
#include "engine/render/Context.h"
#include "engine/core/Engine.h"
#include "platform/Profile.h"
#include "render3d/CCoronas.h"
#include "render3d/CGraphics.h"
#include "render3d/CModel3D.h"
#include "render3d/CSkyModel3D.h"
#include "render3d/LensFlare.h"
#include "sound/SWave.h"
#include "support/DataSetFolder.h"
#include "support/HiddenSystemFonts.h"
#include "support/TestPaths.h"
#include "tools/DataSet.h"
#include "tools/Players.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes the data set into a scratch folder and works inside it, as the monitor works in
// its data folder; the engine is started through the graphics frame as the scene starts it.
class DataSetTest : public testing::Test {
protected:
    // The data set comes first, because its constructor also changes the working folder, and the
    // world file is opened by a relative path.
    void SetUp() override {
        data = std::make_unique<DataSetFolder>("dataset");
        ASSERT_TRUE(data->written) << data->error;
        dir = data->dir;
        graphics = std::make_unique<CGraphics>();
        graphics->SetWorldFile("models/stadium.bsp");
        ASSERT_EQ(graphics->Open(&view), 1);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the tests for graphics and the
    // camera. The camera leaves the world before it is destroyed, the textures are dropped after
    // the graphics, and the data set goes last, which brings back the former working folder.
    void TearDown() override {
        if (graphics && view.GetCamera()) graphics->RemoveCameraFromWorld(view.GetCamera());
        view.DestroyCamera();
        graphics.reset();
        TexDictionary::Current().Clear();
        data.reset();
    }

    std::unique_ptr<DataSetFolder> data;
    fs::path dir;
    CCamera3D view;
    std::unique_ptr<CGraphics> graphics;
};

// Leaves out a material whose texture has no raster, so an image that was not found shows up as a
// missing name. Materials that share a texture give one entry.
std::set<std::string> TextureNames(const std::vector<std::shared_ptr<Material>>& materials) {
    std::set<std::string> names;
    for (const auto& m : materials)
        if (m->GetTexture() && m->GetTexture()->GetRaster()) names.insert(m->GetTexture()->GetName());
    return names;
}

// The union over the clump's atomics; one without geometry adds nothing.
std::set<std::string> ClumpTextureNames(const Clump& clump) {
    std::set<std::string> names;
    for (const auto& a : clump.Atomics())
        if (a->geometry) names.merge(TextureNames(a->geometry->materials));
    return names;
}

bool HasTexture(const World& world, const std::string& name) { return TextureNames(world.materials).count(name) > 0; }

}  // namespace

TEST(DataSetWriter, AFolderThatCannotBeMadeIsReportedAsAFailure) {
    const fs::path dir = ScratchDir("dataset-blocked");
    // No folder can be created below a regular file, whatever the user's permissions, so the
    // failure does not depend on who runs the test.
    std::ofstream(dir / "blocker") << "a file where the data folder should go";
    std::string error;
    EXPECT_FALSE(tools::WriteDataSet((dir / "blocker" / "data").string(), error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

TEST(DataSetFonts, TheEngineOpensWithTheSystemFontsHidden) {
    DataSetFolder data("dataset-fonts");
    ASSERT_TRUE(data.written) << data.error;
    // Made after the data set is written, so the fonts are hidden while the engine opens but not
    // while the files are generated.
    const HiddenSystemFonts hidden;
    CCamera3D view;
    {
        CGraphics graphics;
        graphics.SetWorldFile("models/stadium.bsp");
        EXPECT_EQ(graphics.Open(&view), 1);
        EXPECT_TRUE(view.GetCamera());
        if (view.GetCamera()) graphics.RemoveCameraFromWorld(view.GetCamera());
        view.DestroyCamera();
    }
    // This test has no fixture to empty the shared dictionary, so it does so itself once the
    // graphics are gone.
    TexDictionary::Current().Clear();
}

TEST_F(DataSetTest, TheWorldLoadsWithItsTexturesAndTheCrowdPicturesSwapIn) {
    const World* world = graphics->GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetOrigin(), glm::vec3(0.0f));
    ASSERT_FALSE(world->sectors.empty());
    EXPECT_EQ(TextureNames(world->materials),
              (std::set<std::string>{"apron", "boards", "concrete", "crowd2", "lamps", "roof"}))
        << "every material's image was found";
    // The crowd agent's animation: "crowd2" first, then public_00 .. public_04 in turn.
    std::string shown = "crowd2";
    // Six steps over five pictures: i = 5 asks for public_00 again, so the return from public_04
    // to the first picture is covered as well.
    for (int i = 0; i < 6; ++i) {
        const std::string next = "public_0" + std::to_string(i % 5);
        // The texture to replace is named by what is showing now, so shown has to follow each
        // swap.
        graphics->ReplaceTexture("Models\\stadium\\", shown, next);
        EXPECT_TRUE(HasTexture(*world, next)) << next;
        EXPECT_FALSE(HasTexture(*world, shown)) << shown;
        shown = next;
    }
}

TEST_F(DataSetTest, EveryModelLoadsWithItsTexturesAndStandsWhereTheSceneExpects) {
    struct Case {
        const char* file;
        std::set<std::string> textures;
        float placedAt;           // the height the system places the model at
        float lowest, highest;    // expected world heights of its box, within 0.05
    };
    // Marks a model without a height to check. It is copied into the table unchanged, so the exact
    // comparison below is reliable.
    const float none = -1.0f;
    const Case cases[] = {
        {"models/Baliza.Dff", {"baliza", "rede"}, 121.3f, 121.3f, 121.3f + 2.44f * 3.0441177f + 0.45f},
        {"models/Bola.DFF", {"bola"}, 128.5f - 6.6f, 121.3f, 121.3f + 1.8f},
        {"models/select.dff", {"Select"}, 122.3f, 121.5f, 121.5f},
        {"models/Relvado01.Dff", {"relva01", "linhas"}, 0.0f, 121.3f, 121.38f},
        {"models/Relvado02.Dff", {"relva02", "linhas"}, 0.0f, 121.3f, 121.38f},
        {"models/Relvado03.Dff", {"relva03", "linhas"}, 0.0f, 121.3f, 121.38f},
        {"models/sky.dff", {"sky"}, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CModel3D model;
        ASSERT_NE(model.Load(c.file), nullptr);
        // Compared as whole sets: a missing image and an unexpected extra texture both fail.
        EXPECT_EQ(ClumpTextureNames(*model.GetClump()), c.textures);
        if (c.placedAt == none) continue;
        CBox3D box;
        ASSERT_EQ(model.GetBoundingBox(box), 1);
        // The model has not been moved since loading, so its placing height is added here. The
        // ball is placed at 128.5 - 6.6 = 121.9, so its box must run from about -0.6 to 1.2 to
        // rest at 121.3 and reach 123.1.
        EXPECT_NEAR(box.min.y + c.placedAt, c.lowest, 0.05f);
        EXPECT_NEAR(box.max.y + c.placedAt, c.highest, 0.05f);
    }
}

TEST_F(DataSetTest, TheGrassCoversThePitchAndTheGoalFitsItsMouth) {
    CModel3D grass, goal;
    ASSERT_NE(grass.Load("models/Relvado03.Dff"), nullptr);
    ASSERT_NE(goal.Load("models/Baliza.Dff"), nullptr);
    CBox3D g, b;
    grass.GetBoundingBox(g);
    goal.GetBoundingBox(b);
    // The pitch is 105 by 68 metres around (950, 737), with a scale of its own for each axis. Half
    // its length is 52.5 * 3.0441177, about 159.8, so the grass must reach beyond x = 790.2 and x
    // = 1109.8. Across, 34 * 3.047619 is about 103.6, which gives z = 633.4 and z = 840.6.
    EXPECT_LT(g.min.x, 950 - 52.5f * 3.0441177f);
    EXPECT_GT(g.max.x, 950 + 52.5f * 3.0441177f);
    EXPECT_LT(g.min.z, 737 - 34 * 3.047619f);
    EXPECT_GT(g.max.z, 737 + 34 * 3.047619f);
    // The world's ground leaves the field of play to the grass, and reaches under the grass
    // far enough that no view past the grass's edge finds the gap.
    const World* world = graphics->GetWorld();
    ASSERT_NE(world, nullptr);
    // Sends a line straight down from y = 200 to y = 100 and looks for a surface at the ground's
    // height, 120.8. The result is accumulated over the intersections, so a surface crossed at
    // another height neither counts nor cancels a hit.
    const auto groundAt = [&](float x, float z) {
        bool hit = false;
        world->ForAllIntersections({{x, 200, z}, {x, 100, z}}, [&](const Intersection& i) {
            hit = hit || std::abs(i.point.y - 120.8f) < 0.01f;
            return true;
        });
        return hit;
    };
    EXPECT_FALSE(groundAt(950, 737));
    // Half a metre inside the corner of the pitch, where the ground must still be absent.
    EXPECT_FALSE(groundAt(950 - 52 * 3.0441177f, 737 + 33.5f * 3.047619f));
    // Seven metres in from the edge of the grass the ground must already be there, so the two
    // overlap by at least that much at this point.
    EXPECT_TRUE(groundAt(g.max.x - 7 * 3.0441177f, 737));
    EXPECT_TRUE(groundAt(950, g.min.z + 7 * 3.047619f));
    EXPECT_TRUE(groundAt(g.max.x + 1, g.max.z + 1));
    // The posts stand on the goal line, 7.32 m apart inside; the net reaches back along -x.
    EXPECT_NEAR(b.max.x, 0.0f, 1e-4f);
    // The box is measured over the outside of the posts: 7.32 * 3.047619 is about 22.31, and 0.9
    // more makes about 23.21.
    EXPECT_NEAR(b.max.z - b.min.z, 7.32f * 3.047619f + 0.9f, 0.01f);
    EXPECT_LT(b.min.x, -5.0f);
}

TEST_F(DataSetTest, EveryTriangleOfTheSkyReachesAboveTheGround) {
    // What lay wholly under the ground was only ever drawn to be hidden or drawn over.
    CSkyModel3D sky;
    ASSERT_NE(sky.Load("models/sky.dff"), nullptr);
    Clump& clump = *sky.GetClump();
    int triangles = 0, under = 0;
    for (const auto& atomic : clump.Atomics()) {
        // Vertices are stored in the atomic's own space, so heights can be compared with the
        // ground only after this matrix is applied.
        const glm::mat4 ltm = atomic->frame ? atomic->frame->GetLTM() : glm::mat4(1.0f);
        const auto& positions = atomic->geometry->morphTargets[0].positions;
        for (const Triangle& t : atomic->geometry->triangles) {
            float top = -1e9f;
            // The highest corner decides: a triangle that crosses the ground is fine, and one
            // counts as under only when its three corners are below 120.8.
            for (const std::uint16_t v : t.v) top = std::max(top, (ltm * glm::vec4(positions[v], 1.0f)).y);
            under += top < 120.8f;
            ++triangles;
        }
    }
    // Without this, a sky with no triangles would pass, since nothing would be counted as under.
    EXPECT_GT(triangles, 300);
    EXPECT_EQ(under, 0);
}

TEST_F(DataSetTest, TheMarkerTakesEachColourWithItsMask) {
    CModel3D marker;
    ASSERT_NE(marker.Load("models/select.dff"), nullptr);
    std::string shown = "Select";
    for (const char* colour : {"SelectWhite", "SelectRed", "SelectGreen", "SelectBlue"}) {
        marker.ReplaceTexture(shown, colour, std::string(colour) + "Mask", 0);
        const auto names = ClumpTextureNames(*marker.GetClump());
        // One name in the set means that the previous colour is gone from the clump and that the
        // new image was found.
        EXPECT_EQ(names, std::set<std::string>{colour});
        const Texture* t = TexDictionary::Current().FindNamedTexture(colour);
        ASSERT_TRUE(t && t->GetRaster());
        EXPECT_TRUE(t->GetRaster()->HasAlpha()) << colour << " fades at the ring's edges";
        shown = colour;
    }
}

TEST_F(DataSetTest, EveryBitmapReadsThroughTheMaskedReader) {
    struct Case {
        const char* folder;
        const char* name;
        const char* mask;
        int width, height;
        int opaqueX, opaqueY;  // a pixel the mask keeps
        int clearX, clearY;    // a pixel the mask hides
    };
    // The folders are written with either kind of slash, and the reader has to take both. For
    // flare2 and flare4 the centre is the clear pixel and the opaque one lies nearer the top, so a
    // filled disc would fail there.
    const Case cases[] = {
        {"./textures/", "FieldStats01", "FieldStats01Mask", 216, 120, 108, 60, 0, 0},
        {"./textures/", "Replay", "ReplayMask", 124, 36, 62, 18, 0, 35},
        {"./textures/", "corona", "coronam", 64, 64, 32, 32, 0, 0},
        {"textures\\", "flare1", "flare1m", 64, 64, 32, 32, 0, 63},
        {"textures\\", "flare2", "flare2m", 64, 64, 32, 8, 32, 32},
        {"textures\\", "flare3", "flare3m", 32, 32, 16, 16, 0, 0},
        {"textures\\", "flare4", "flare4m", 64, 64, 32, 13, 32, 32},
        {"models/select/", "SelectRed", "SelectRedMask", 16, 16, 3, 8, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_TRUE(ReadMaskedImage(c.folder, c.name, c.mask, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // The limits leave room for soft mask edges: a kept pixel may fall to 201 and a hidden one
        // may rise to 39.
        EXPECT_GT(PixelAt(image, c.opaqueX, c.opaqueY).a, 200);
        EXPECT_LT(PixelAt(image, c.clearX, c.clearY).a, 40);
    }
    for (int i = 0; i < 5; ++i) {
        Image crowd;
        EXPECT_TRUE(ReadMaskedImage("models/stadium/", "public_0" + std::to_string(i), "", crowd));
        EXPECT_EQ(PixelAt(crowd, 5, 5).a, 255);
    }
}

// The flare is alpha blended: its sprites fade by their masks alone, so a half-clear rim
// still has the sprite's full colour and tints the sky instead of darkening it.
TEST_F(DataSetTest, FlareSpritesKeepTheirColourOutToTheirRims) {
    for (const char* name : {"flare1", "flare2", "flare3", "flare4"}) {
        SCOPED_TRACE(name);
        Image image;
        ASSERT_TRUE(ReadMaskedImage("textures\\", name, std::string(name) + "m", image));
        int rim = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const RGBA p = PixelAt(image, x, y);
                // Keeps the half-clear pixels, alpha 16 to 128. Fainter ones hardly show, and
                // stronger ones belong to the body of the sprite.
                if (p.a < 16 || p.a > 128) continue;
                ++rim;
                // The strongest channel must stay high at any alpha. A sprite already darkened by
                // its mask would fail: 255 at alpha 64 would be stored as 64.
                EXPECT_GE(std::max({p.r, p.g, p.b}), 200) << x << ", " << y;
            }
        // Guards against a sprite with a hard edge, for which the loop above would check nothing.
        EXPECT_GT(rim, 0);
    }
}

TEST_F(DataSetTest, EverySoundOpensThroughTheWaveReader) {
    const char* names[] = {"Kick04.wav",      "Whistle 03.wav",  "Reaction 15.wav", "Reaction 08.wav",
                           "Reaction 10.wav", "Reaction 09.wav", "Loop 35.wav",     "Loop 09.wav",
                           "Loop 10.wav",     "Loop 36.wav",     "Music01.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SWave wave;
        ASSERT_EQ(wave.Open(std::string("Sounds\\Match\\") + name, 1), 1);
        const audio::WaveFormat& f = wave.GetFormat();
        // Format tag 1 is plain PCM, which the 16-bit sample reading below relies on.
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.bitsPerSample, 16);
        EXPECT_EQ(f.blockAlign, f.channels * 2);
        // Bytes divided by bytes per second: 44100 mono frames of 2 bytes give 88200 / 88200 = 1
        // second.
        const double seconds = static_cast<double>(wave.GetDataSize()) / f.avgBytesPerSec;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 10.0);
        ASSERT_NE(wave.GetData(), nullptr);
        // Not silent: some sample reaches a quarter of full scale.
        int loudest = 0;
        // Asking for i + 1 inside the data keeps an odd last byte from being read as half a
        // sample.
        for (std::uint32_t i = 0; i + 1 < wave.GetDataSize(); i += 2) {
            std::int16_t s;
            // Copied byte by byte because the data pointer is not known to be aligned for 16-bit
            // access.
            std::memcpy(&s, wave.GetData() + i, 2);
            // Widened to int, in which the magnitude of -32768 can be held.
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        }
        EXPECT_GT(loudest, 8000);
    }
}

// The light effects' images and definition, through their own readers.
TEST_F(DataSetTest, TheCoronaAndTheLensFlareLoad) {
    CCoronas coronas;
    coronas.SetPath("./textures/");
    EXPECT_EQ(coronas.Init(graphics->GetWorld()), 1);
    // Both effects are released inside the test, while the graphics that TearDown closes are still
    // open.
    coronas.Release();

    // Zeroed first, so the values checked below cannot be leftovers from the stack.
    LensFlare flare{};
    ASSERT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1);
    EXPECT_EQ(flare.enabled, 1);
    EXPECT_EQ(flare.count, 6);
    EXPECT_GT(flare.rate, 0.0f);
    for (int i = 0; i < flare.count; ++i) {
        const LensFlareElement& e = flare.elements[i];
        ASSERT_TRUE(e.texture && e.texture->GetRaster()) << "element " << i;
        EXPECT_TRUE(e.texture->GetRaster()->HasAlpha()) << "element " << i << " has its mask";
        EXPECT_GT(e.alpha, 0.0f);
    }
    LensFlareRelease(&flare);
}

// The stadium as the scene draws it, from the director's cameras: the world, the sky, the
// third grass and both goals.
class StadiumPictureTest : public DataSetTest {
protected:
    // The models are loaded after the base SetUp, which provides both the working folder and the
    // engine they need.
    void SetUp() override {
        DataSetTest::SetUp();
        director.SetupCameras();
        ASSERT_NE(sky.Load("models/sky.dff"), nullptr);
        ASSERT_NE(grass.Load("models/Relvado03.Dff"), nullptr);
        for (CModel3D& goal : goals) ASSERT_NE(goal.Load("models/Baliza.Dff"), nullptr);
        goals[0].SetPosition(790.18384f, 121.3f, 737);
        goals[1].SetPosition(1110.72937f, 121.3f, 737);
        // The net of the loaded goal reaches back along -x, which suits the goal at the low end.
        // The other one is turned round so that its net also points away from the pitch.
        goals[1].RotateY(180);
        // Done after the goals are placed, so the offset applies to the positions set above.
        for (CModel3D* m : Models()) graphics->OffsetClumpByWorldOrigin(m);
    }

    // The order is also the drawing order in Picture and Shot: the goals come after the grass,
    // which has to be seen through their nets.
    std::vector<CModel3D*> Models() { return {&sky, &grass, &goals[0], &goals[1]}; }

    // The frame seen from the preset, as the scene sets its camera from a cameraman; hud
    // adds the statistics panel and the replay sign.
    Image Picture(int preset, bool hud = false) {
        // The preset is used as an index without a check, so callers must pass a valid one.
        const CameraPreset& p = g_CameraPresets[preset];
        view.SetPosition({p.x, p.y, p.z});
        view.Pan(p.pan);
        view.Tilt(p.tilt);
        view.SetViewWindow(p.zoom);
        graphics->BeginRender(view.GetCamera());
        for (CModel3D* m : Models()) m->GetClump()->Render();
        // Drawn after the models and before EndRender, so that the panel and the sign lie over the
        // finished scene.
        if (hud) {
            graphics->DrawStatsPanel(view.GetCamera(), "Ball Localization", kPanelX, kPanelY);
            graphics->DrawReplayLogo(view.GetCamera(), kReplayX, kReplayY);
        }
        graphics->EndRender(view.GetCamera());
        Image picture;
        EXPECT_TRUE(ReadHostPixels(picture));
        WritePng((TestOutputDir() / ("stadium_camera" + std::to_string(preset) + ".png")).string(), picture);
        return picture;
    }

    // Used both to draw the panel and the sign and to find the pixels that are checked, so the two
    // stay in step.
    static constexpr int kPanelX = 544, kPanelY = 36, kReplayX = 662, kReplayY = 15;
    CAgentDirector director;
    CSkyModel3D sky;
    CModel3D grass, goals[2];
};

// The share of the pixels in the rectangle that pass the test.
template <typename Test>
double Share(const Image& picture, int x0, int y0, int x1, int y1, Test test) {
    // Samples every fourth pixel in both directions, with x1 and y1 excluded: 800 by 300 pixels
    // give 200 * 75 = 15000 samples. An empty rectangle gives 0 rather than a division by zero.
    int hits = 0, all = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++all) hits += test(PixelAt(picture, x, y)) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0.0;
}

// Compares channels with each other instead of with fixed values, so light and dark grass both
// pass: (60, 100, 50) does, a grey of (100, 100, 100) does not.
bool Grass(RGBA c) { return c.g > c.r + 20 && c.g > c.b + 20; }
// Blue may equal green, so a pale cyan such as (100, 160, 160) still counts as sky.
bool Sky(RGBA c) { return c.b > c.r + 20 && c.b >= c.g; }
// The goal: white posts, and the grass seen through its net.
bool Pale(RGBA c) { return c.r > 110 && c.b > 90; }

TEST_F(StadiumPictureTest, TheMainCameraSeesThePitchBeforeTheFarStandUnderTheHud) {
    const Image picture = Picture(3, true);
    EXPECT_GT(Share(picture, 0, 300, 800, 600, Grass), 0.8) << "the pitch fills the lower half";
    EXPECT_LT(Share(picture, 0, 120, 800, 230, Grass), 0.1) << "the far stand rises behind the pitch";
    // The panel's pitch and the replay sign's red, each cut to its rounded mask.
    EXPECT_TRUE(Near(PixelAt(picture, kPanelX + 50, kPanelY + 60), {40, 110, 50, 255}, 3));
    EXPECT_TRUE(Near(PixelAt(picture, kReplayX + 4, kReplayY + 18), {190, 20, 30, 255}, 3));
    // The same colour must be absent at the sign's own corner; without this check a sign drawn as
    // a full rectangle would pass.
    EXPECT_FALSE(Near(PixelAt(picture, kReplayX, kReplayY), {190, 20, 30, 255}, 3)) << "outside the mask";
}

TEST_F(StadiumPictureTest, TheCameraBehindAGoalSeesTheGoalThePitchAndTheSky) {
    const Image picture = Picture(6);
    EXPECT_GT(Share(picture, 340, 475, 440, 520, Pale), 0.8) << "the near goal";
    EXPECT_GT(Share(picture, 100, 380, 700, 470, Grass), 0.8) << "the pitch";
    EXPECT_GT(Share(picture, 300, 0, 500, 100, Sky), 0.5) << "the sky";
}

TEST_F(StadiumPictureTest, EveryOtherCameraLooksOntoThePitch) {
    // Presets 3 and 6 are left out because the two tests above look through them.
    for (int preset : {0, 1, 2, 4, 5, 7, 8, 9}) {
        const Image picture = Picture(preset);
        EXPECT_GT(Share(picture, 300, 250, 500, 350, Grass), 0.5) << "camera " << preset;
    }
}

// How the letters on a board's blue half ("TAVRINOX") stand in the picture: the T's stem
// fills the letters' height, the X has no such column. Looks at the middle rows of the
// tallest band of board rows, in the widest run of blue columns that touches neither side
// of the picture.
struct BoardText {
    // While this is false the two shares below stay 0 and say nothing, so callers have to look at
    // it first.
    bool found = false;
    // The fullest column of the leftmost and of the rightmost letter, as a share of the
    // fullest column of them all.
    double firstStem = 0, lastStem = 0;
};

// Works in four steps: find the band of board rows, sort its columns into blue and red, choose the
// blue run to read, then split that run into letters and measure their fullest columns. A step
// that finds nothing returns a result with found still false.
BoardText ReadBoard(const Image& picture) {
    const auto blue = [](RGBA c) { return c.b > c.r + 50 && c.b > c.g + 30; };
    const auto red = [](RGBA c) { return c.r > c.g + 60 && c.r > c.b + 60; };
    const auto white = [](RGBA c) { return c.r > 140 && c.g > 140 && c.b > 140; };
    int bestTop = 0, bestRows = 0;
    // Counts consecutive board rows in run, which falls back to 0 at the first row that does not
    // qualify. In a picture 800 pixels wide a row needs more than 720 board-coloured pixels and
    // more than 40 blue ones.
    for (int y = 0, run = 0; y < picture.height; ++y) {
        int board = 0, blues = 0;
        for (int x = 0; x < picture.width; ++x) {
            const RGBA c = PixelAt(picture, x, y);
            board += blue(c) || red(c) || white(c);
            blues += blue(c);
        }
        // A board row is mostly board colours and holds some blue: empty white background is not a board.
        run = board > picture.width * 9 / 10 && blues > picture.width / 20 ? run + 1 : 0;
        // The first of two equally tall bands wins. The top follows from the run's length: 30 rows
        // ending at y = 129 start at 129 - 30 + 1 = 100.
        if (run > bestRows) bestRows = run, bestTop = y - run + 1;
    }
    BoardText text;
    // In fewer than 20 rows a stem and a slanted stroke would differ by only a few pixels, so the
    // board counts as unreadable.
    if (bestRows < 20) return text;
    // Keeps the middle half of the band: a top of 100 and 80 rows give rows 120 to 159, away from
    // the board's upper and lower edges.
    const int y0 = bestTop + bestRows / 4, y1 = bestTop + bestRows * 3 / 4;
    std::vector<int> kind(picture.width), ink(picture.width);  // kind: 1 blue, 2 red, 0 all letter
    for (int x = 0; x < picture.width; ++x) {
        int b = 0, r = 0;
        for (int y = y0; y < y1; ++y) {
            const RGBA c = PixelAt(picture, x, y);
            // White pixels are counted apart from the background, so a column keeps its blue or
            // red kind even where a letter crosses it.
            ink[x] += white(c);
            b += blue(c);
            r += red(c);
        }
        kind[x] = b > r ? 1 : r > b ? 2 : 0;
    }
    // A column filled by a letter has no colour of its own and takes the one on its left.
    // Otherwise a full stem like the T's would cut the blue run in two.
    for (int x = 1; x < picture.width; ++x)
        if (kind[x] == 0) kind[x] = kind[x - 1];
    int from = 0, to = 0;
    for (int x = 0; x < picture.width;) {
        int end = x;
        while (end < picture.width && kind[end] == kind[x]) ++end;
        // A run that touches a side of the picture may have lost letters there, so it is not
        // considered. If none remains, from and to stay 0 and no letter is found.
        if (kind[x] == 1 && x > 0 && end < picture.width && end - x > to - from) from = x, to = end;
        x = end;
    }
    std::vector<double> stems;
    // Letters are separated by columns without any white. Each stretch of inked columns leaves one
    // number, the white pixels in its fullest column.
    for (int x = from; x < to;) {
        if (!ink[x]) {
            ++x;
            continue;
        }
        int fullest = 0;
        for (; x < to && ink[x]; ++x) fullest = std::max(fullest, ink[x]);
        stems.push_back(fullest);
    }
    if (stems.empty()) return text;
    // Each stored stem has at least one white pixel, so the divisions below cannot be by zero.
    // With fullest columns of 40 for the T and 22 for the X the shares are 1.0 and 0.55; mirrored
    // text would swap them.
    const double tallest = *std::max_element(stems.begin(), stems.end());
    text.found = true;
    text.firstStem = stems.front() / tallest;
    text.lastStem = stems.back() / tallest;
    return text;
}

TEST_F(StadiumPictureTest, EveryBoardReadsForwardsFromTheCamerasThatSeeIt) {
    // Cameras behind and above a board see its back; those across the pitch see its front.
    struct Case {
        int preset;
        glm::vec3 board;  // the point of the board straight ahead of the camera
        const char* name;
    };
    const Case cases[] = {
        {3, {950, 123, 856}, "near"},
        {3, {950, 123, 618}, "far"},
        {6, {775, 123, 740}, "west"},
        {7, {1125, 123, 740}, "east"},
    };
    for (const Case& c : cases) {
        const CameraPreset& p = g_CameraPresets[c.preset];
        const glm::vec3 to = c.board - glm::vec3(p.x, p.y, p.z);
        const float across = std::sqrt(to.x * to.x + to.z * to.z);
        view.SetPosition({p.x, p.y, p.z});
        // Pan is measured from the +z axis towards +x, so a board straight along +x gives 90
        // degrees.
        view.Pan(glm::degrees(std::atan2(to.x, to.z)));
        // Tilt is positive downwards: y is negated because the boards lie below the cameras, and
        // the horizontal distance is the other side of the angle.
        view.Tilt(glm::degrees(std::atan2(-to.y, across)));
        // The window is a half width at distance 1, so it shrinks as the board gets farther away:
        // at 100 units it is 0.22, and 2 * 0.22 * 100 gives the 44 units.
        view.SetViewWindow(22.0f / glm::length(to));  // 44 units of the board across the picture
        // No models are drawn in between, because the boards belong to the world and nothing else
        // is needed in the picture.
        graphics->BeginRender(view.GetCamera());
        graphics->EndRender(view.GetCamera());
        Image picture;
        ASSERT_TRUE(ReadHostPixels(picture));
        WritePng((TestOutputDir() / ("board_" + std::string(c.name) + ".png")).string(), picture);
        const BoardText text = ReadBoard(picture);
        ASSERT_TRUE(text.found) << c.name;
        EXPECT_GT(text.firstStem, 0.9) << c.name << ": the T comes first";
        EXPECT_LT(text.lastStem, 0.75) << c.name << ": the X comes last";
    }
}

TEST_F(DataSetTest, EveryFontLoadsAndDrawsItsText) {
    CRwCamera* camera = view.GetCamera();
    graphics->BeginRender(camera);
    // Slots 0 to 5 hold t14, t16, ftext, gold, fbigtxt and sim24; each draws on its own row.
    for (int slot = 0; slot < 6; ++slot)
        graphics->RenderText(camera->GetCamera(), "Tavrinox 2:1", 20, 60 + 80 * slot, 0xffffff, slot);
    graphics->EndRender(camera);
    Image picture;
    ASSERT_TRUE(camera->GetCamera()->GetRaster()->ReadPixels(picture));
    WritePng((TestOutputDir() / "dataset_fonts.png").string(), picture);
    // Nominal heights in slot order; the width limits and the scanned rows below are derived from
    // them.
    const int heights[6] = {14, 16, 12, 20, 32, 24};
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        const int width = graphics->GetTextWidth(slot, "Tavrinox 2:1");
        // The text has 12 characters, so these limits allow an average advance of a third to three
        // quarters of the height. For the 14-pixel font that means a width between 56 and 126.
        EXPECT_GT(width, heights[slot] * 4);
        EXPECT_LT(width, heights[slot] * 9);
        int white = 0;
        // Scans from one font height above the row's y down to y itself. Rows are 80 pixels apart
        // and the tallest font is 32, so a neighbouring row cannot add to the count.
        for (int y = 60 + 80 * slot - heights[slot]; y <= 60 + 80 * slot; ++y)
            for (int x = 20; x < 20 + width; ++x) white += Near(PixelAt(picture, x, y), {255, 255, 255, 255}, 40) ? 1 : 0;
        // One white pixel in twelve is enough: a text 84 wide and 14 high needs more than 98.
        EXPECT_GT(white, width * heights[slot] / 12) << "the text's strokes are drawn";
    }
    EXPECT_GT(graphics->GetTextWidth(4, ""), graphics->GetTextWidth(3, "")) << "fbigtxt is the biggest";
}

namespace {

// What both model files carry before a player is dressed. Even PlayerB.DFF starts with the first
// team's names, and Init swaps them.
const char* const kPlayerTextures[] = {"shirt1a", "shirt1b", "leg1a", "skin", "face", "hair", "boot"};

struct PlayerCase {
    int type;
    const char* file;
    int shirt;
    std::set<std::string> textures;
};
// The expected names after Init. The shirt number is added to the back texture with two digits, so
// 7 becomes shirt2b07, while skin, face, hair and boots stay the same for both teams.
const PlayerCase kPlayerCases[] = {
    {AGENT_TEAM_A, "models/PlayerA.DFF", 10, {"shirt1a", "shirt1b10", "leg1a", "skin", "face", "hair", "boot"}},
    {AGENT_TEAM_B, "models/PlayerB.DFF", 7, {"shirt2a", "shirt2b07", "leg2a", "skin", "face", "hair", "boot"}},
};

// Returns a copy, so a pose kept by a test stays as it was while the animation rewrites the
// geometry. Reads the first atomic and its first morph target.
std::vector<glm::vec3> Vertices(CAgentPlayer& p) { return p.m_Model.GetClump()->Atomics()[0]->geometry->morphTargets[0].positions; }

// Needs at least one vertex, since it starts from the first.
float Lowest(const std::vector<glm::vec3>& v) {
    float y = v.front().y;
    for (const glm::vec3& p : v) y = std::min(y, p.y);
    return y;
}

// The largest distance any single vertex has travelled between two poses, so one swinging foot is
// enough to show movement.
float Moved(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    float most = 0.0f;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, glm::length(a[i] - b[i]));
    return most;
}

}  // namespace

TEST_F(DataSetTest, BothPlayerModelsDressForTheirTeamAndStandOnTheGrass) {
    for (const PlayerCase& c : kPlayerCases) {
        SCOPED_TRACE(c.file);
        CModel3D model;
        ASSERT_NE(model.Load(c.file), nullptr);
        EXPECT_EQ(ClumpTextureNames(*model.GetClump()), std::set<std::string>(std::begin(kPlayerTextures), std::end(kPlayerTextures)));
        CBox3D box;
        ASSERT_EQ(model.GetBoundingBox(box), 1);
        // With the player placed at 128.5 the lowest point of the model has to be at -7.2, the
        // value the standing animation is held to below.
        EXPECT_NEAR(box.min.y + 128.5f, 121.3f, 0.01f) << "the soles on the grass";
        EXPECT_GT(box.max.y - box.min.y, 6.0f);

        CAgentPlayer p;
        // Set before Init, which is not told the team in its arguments but swaps textures
        // according to it.
        p.m_nType = c.type;
        ASSERT_EQ(p.Init(c.file, c.shirt), 1);
        EXPECT_EQ(ClumpTextureNames(*p.m_Model.GetClump()), c.textures) << "every swapped texture is found";
        ASSERT_EQ(p.m_pAnimObject->GetCount(), 25);
        EXPECT_EQ(p.m_pAnimObject->m_bBones, 1);
        // The order matters as well as the names, because sequences are started by their index in
        // this list.
        for (int i = 0; i < 25; ++i) EXPECT_EQ(p.m_pAnimObject->GetNames()[static_cast<std::size_t>(i)], tools::kPlayerAnimations[i]);
    }
}

// Every animation the body table names moves the skin; standing keeps the soles on the grass.
TEST_F(DataSetTest, EveryPlayerAnimationMovesTheSkin) {
    CAgentPlayer p;
    p.m_nType = AGENT_TEAM_A;
    ASSERT_EQ(p.Init("models/PlayerA.DFF", 3), 1);
    // The unanimated pose, taken before any time is added, against which each animation is
    // measured.
    const std::vector<glm::vec3> rest = Vertices(p);
    CRwAnimObject& anim = *p.m_pAnimObject;
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(tools::kPlayerAnimations[i]);
        engine::AnimationSet::Stop(*p.m_Model.GetClump(), anim.GetNames()[static_cast<std::size_t>(i)]);
        ASSERT_EQ(anim.StartSequence(i), 1);
        const float duration = engine::AnimationSet::Find(*p.m_Model.GetClump(), anim.GetNames()[static_cast<std::size_t>(i)])->GetDuration();
        float most = 0.0f;
        // Ends before the last step, so the time added stays below the duration and the animation
        // is measured while it is still running.
        for (float t = 0.0f; t < duration - 0.04f; t += 0.04f) {
            anim.AddTime(0.04f);
            most = std::max(most, Moved(rest, Vertices(p)));
            if (i == 0) {
                EXPECT_NEAR(Lowest(Vertices(p)), -7.2f, 0.05f);
            }
        }
        // Standing, index 0, is nearly still and needs only a trace of movement; the others have
        // to move some vertex by more than 0.3.
        EXPECT_GT(most, i == 0 ? 0.01f : 0.3f);
    }
}

TEST_F(DataSetTest, TheSequencerWalksThePlayer) {
    CAgentPlayer p;
    p.m_nType = AGENT_TEAM_B;
    ASSERT_EQ(p.Init("models/PlayerB.DFF", 9), 1);
    const std::vector<glm::vec3> rest = Vertices(p);
    p.m_pBodyAnim->PlaySequence(7, -1);
    std::vector<std::vector<glm::vec3>> seen;
    for (int tick = 0; tick < 30; ++tick) {
        // Besides advancing the pose, each update has to report sequence 7, so the endless walk
        // must not give way to another one.
        EXPECT_EQ(p.m_pBodyAnim->Update(60.0f), 7);
        seen.push_back(Vertices(p));
    }
    // Measured from the first tick rather than from the rest pose: a player that took up one
    // walking pose and froze would leave this at 0.
    float most = 0.0f;
    for (const auto& v : seen) most = std::max(most, Moved(seen.front(), v));
    // Index 15 is the pose after sixteen updates, about 0.27 seconds at 60 updates a second.
    EXPECT_GT(Moved(rest, seen[15]), 0.5f) << "a stride a quarter second in";
    EXPECT_GT(most, 1.0f) << "the legs swing on";
}

// Players of both teams on the stadium: one close up at two times of its stride, and a group
// round the centre circle from the main camera.
class PlayerPictureTest : public StadiumPictureTest {
protected:
    void SetUp() override {
        StadiumPictureTest::SetUp();
        // Even indices are team A and odd ones team B, with shirts 1 to 4; the tests below choose
        // players by these indices.
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<CAgentPlayer>();
            p->m_nType = i % 2 ? AGENT_TEAM_B : AGENT_TEAM_A;
            ASSERT_EQ(p->Init(i % 2 ? "models/PlayerB.DFF" : "models/PlayerA.DFF", i + 1), 1);
            players.push_back(std::move(p));
        }
    }
    // Calls place before rendering, then draws the whole scene with all four players. One that
    // should not be seen has to be moved out of view by place.
    Image Shot(const std::string& name, const std::function<void()>& place) {
        place();
        graphics->BeginRender(view.GetCamera());
        for (CModel3D* m : Models()) m->GetClump()->Render();
        for (auto& p : players) p->m_Model.GetClump()->Render();
        graphics->EndRender(view.GetCamera());
        Image picture;
        EXPECT_TRUE(ReadHostPixels(picture));
        WritePng((TestOutputDir() / (name + ".png")).string(), picture);
        return picture;
    }
    // Uses the main camera's position and angles and varies only the zoom, so close-ups and group
    // pictures look in the same direction.
    void Aim(float zoom) {
        const CameraPreset& c = g_CameraPresets[3];
        view.SetPosition({c.x, c.y, c.z});
        view.Pan(c.pan);
        view.Tilt(c.tilt);
        view.SetViewWindow(zoom);
    }
    // Where the centre of the picture meets the height.
    glm::vec3 Centre(float height) const {
        // Follows the camera's viewing direction to the given height, so Aim has to come first and
        // the camera must not look level. From y = 200 with a direction whose y is -0.25, height
        // 125 is reached after (125 - 200) / -0.25 = 300 lengths.
        const glm::mat4 m = view.GetCamera()->GetCamera()->GetFrame()->GetLTM();
        const glm::vec3 at(m[2]), pos(m[3]);
        return pos + at * ((height - pos.y) / at.y);
    }
    std::vector<std::unique_ptr<CAgentPlayer>> players;
};

// The shirts in the heads-up display's colours: blue for the left team, orange for the right.
bool BlueShirt(RGBA c) { return c.b > c.r + 60 && c.b > c.g + 40; }
// Green has to lie between red and blue, so orange such as (240, 140, 20) passes and the replay
// sign's red (190, 20, 30) does not.
bool OrangeShirt(RGBA c) { return c.r > c.g + 40 && c.g > c.b + 40; }

TEST_F(PlayerPictureTest, ACloseUpPlayerStridesAndAGroupStandsOnThePitch) {
    Aim(0.03f);
    // Height 125 is around the middle of a player, whose soles are at 121.3 and who is more than 6
    // units tall.
    const glm::vec3 centre = Centre(125.0f);
    CAgentPlayer& near = *players[0];
    const auto place = [&] {
        near.m_Model.SetPosition(centre.x, 128.5f, centre.z);
        near.m_Model.RotateY(90);  // its side to the camera
        // The other three are rendered too, so they are sent far below the ground.
        for (std::size_t i = 1; i < players.size(); ++i) players[i]->m_Model.SetPosition(0, -1000, 0);
    };
    // Both pictures show this sequence at the same spot, 0.25 seconds apart, so the difference
    // counted below comes from the pose.
    near.m_pAnimObject->StartSequence(17);
    near.m_pAnimObject->AddTime(0.001f);
    const Image first = Shot("dataset_player_stride0", place);
    near.m_pAnimObject->AddTime(0.25f);
    const Image second = Shot("dataset_player_stride1", place);
    EXPECT_GT(Share(first, 300, 150, 500, 450, BlueShirt), 0.02) << "the left team's shirt in the middle";
    // Every second pixel is compared in both directions, 120000 in all. The tolerance of 10 keeps
    // slight shading differences out of the count.
    int changed = 0;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) changed += Near(PixelAt(first, x, y), PixelAt(second, x, y), 10) ? 0 : 1;
    EXPECT_GT(changed, 300) << "the skin follows the stride";

    near.m_pAnimObject->StartSequence(24);
    near.m_pAnimObject->AddTime(0.6f);
    const Image back = Shot("dataset_player_back", [&] {
        place();
        // place has already turned the player sideways; the position and angle set here are the
        // ones that hold in the picture.
        near.m_Model.SetPosition(centre.x, 128.5f, centre.z);
        near.m_Model.RotateY(180);  // its back to the camera, kicking while running
    });
    EXPECT_GT(Share(back, 360, 200, 440, 330, [](RGBA c) { return c.r > 235 && c.g > 235 && c.b > 235; }), 0.03)
        << "the shirt's number";

    Aim(0.55f);
    // Worked out again, since the wider zoom is a new aim and the group stands at grass height
    // rather than at body height.
    const glm::vec3 spot = Centre(121.3f);
    const Image group = Shot("dataset_players", [&] {
        for (std::size_t i = 0; i < players.size(); ++i) {
            CModel3D& m = players[i]->m_Model;
            // Spreads the four players over x offsets of -24, -8, 8 and 24, with the teams on
            // different sides of the spot: +6 in z for B and -4 for A.
            m.SetPosition(spot.x - 24.0f + 16.0f * static_cast<float>(i), 128.5f, spot.z + (i % 2 ? 6.0f : -4.0f));
            m.RotateY(static_cast<float>(i) * 60.0f);
        }
    });
    // The players are small at this zoom, so one sampled pixel of each shirt colour is enough.
    EXPECT_GT(Share(group, 300, 200, 500, 400, BlueShirt), 0.0);
    EXPECT_GT(Share(group, 300, 200, 500, 400, OrangeShirt), 0.0);
}

// Each team close up, front and back: the left team (A) in the display's blue, the right team
// (B) in its orange, and neither in the other's colour.
TEST_F(PlayerPictureTest, EachTeamWearsTheColourTheHudGivesItsSide) {
    using Test = bool (*)(RGBA);
    const struct {
        std::size_t player;
        Test own, other;
        const char* name;
    } cases[] = {{0, BlueShirt, OrangeShirt, "dataset_team_left"}, {1, OrangeShirt, BlueShirt, "dataset_team_right"}};
    Aim(0.03f);
    const glm::vec3 centre = Centre(125.0f);
    for (const auto& c : cases) {
        for (const float turn : {0.0f, 180.0f}) {
            SCOPED_TRACE(std::string(c.name) + (turn > 0 ? " back" : " front"));
            const Image picture = Shot(c.name + std::string(turn > 0 ? "_back" : "_front"), [&] {
                // Clears away all four first, so a player placed for the previous picture is not
                // left beside the next one.
                for (std::size_t i = 0; i < players.size(); ++i) players[i]->m_Model.SetPosition(0, -1000, 0);
                players[c.player]->m_Model.SetPosition(centre.x, 128.5f, centre.z);
                players[c.player]->m_Model.RotateY(turn);
            });
            EXPECT_GT(Share(picture, 300, 150, 500, 450, c.own), 0.05);
            // Covers the whole picture and allows no sampled pixel, so neither the player nor the
            // background may show the other team's colour.
            EXPECT_EQ(Share(picture, 0, 0, 800, 600, c.other), 0.0);
        }
    }
}
