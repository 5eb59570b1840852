#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "agents/CAgentDirector.h"
#include "engine/Context.h"
#include "engine/Engine.h"
#include "platform/Profile.h"
#include "render3d/CCoronas.h"
#include "render3d/CGraphics.h"
#include "render3d/CModel3D.h"
#include "render3d/CSkyModel3D.h"
#include "render3d/LensFlare.h"
#include "sound/SWave.h"
#include "support/TestPaths.h"
#include "tools/DataSet.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes the data set into a scratch folder and works inside it, as the monitor works in
// its data folder; the engine is started through the graphics frame as the scene starts it.
class DataSetTest : public testing::Test {
protected:
    void SetUp() override {
        dir = ScratchDir("dataset");
        std::string error;
        ASSERT_TRUE(tools::WriteDataSet(dir.string(), error)) << error;
        former = fs::current_path();
        fs::current_path(dir);
        if (const char* config = std::getenv("TAVRINOX_CONFIG_DIR")) formerConfig = config;
        setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
        platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
        platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
        graphics = std::make_unique<CGraphics>();
        graphics->SetWorldFile("models/stadium.bsp");
        ASSERT_EQ(graphics->Open(&view), 1);
    }
    void TearDown() override {
        if (graphics && view.GetCamera()) graphics->RemoveCameraFromWorld(view.GetCamera());
        view.DestroyCamera();
        graphics.reset();
        TexDictionary::Current().Clear();
        fs::current_path(former);
        if (formerConfig.empty())
            unsetenv("TAVRINOX_CONFIG_DIR");
        else
            setenv("TAVRINOX_CONFIG_DIR", formerConfig.c_str(), 1);
    }

    fs::path dir, former;
    std::string formerConfig;
    CCamera3D view;
    std::unique_ptr<CGraphics> graphics;
};

std::set<std::string> TextureNames(const std::vector<std::shared_ptr<Material>>& materials) {
    std::set<std::string> names;
    for (const auto& m : materials)
        if (m->GetTexture() && m->GetTexture()->GetRaster()) names.insert(m->GetTexture()->GetName());
    return names;
}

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
    std::ofstream(dir / "blocker") << "a file where the data folder should go";
    std::string error;
    EXPECT_FALSE(tools::WriteDataSet((dir / "blocker" / "data").string(), error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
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
    for (int i = 0; i < 6; ++i) {
        const std::string next = "public_0" + std::to_string(i % 5);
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
        EXPECT_EQ(ClumpTextureNames(*model.GetClump()), c.textures);
        if (c.placedAt == none) continue;
        CBox3D box;
        ASSERT_EQ(model.GetBoundingBox(box), 1);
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
    EXPECT_LT(g.min.x, 950 - 52.5f * 3.0441177f);
    EXPECT_GT(g.max.x, 950 + 52.5f * 3.0441177f);
    EXPECT_LT(g.min.z, 737 - 34 * 3.047619f);
    EXPECT_GT(g.max.z, 737 + 34 * 3.047619f);
    // The posts stand on the goal line, 7.32 m apart inside; the net reaches back along -x.
    EXPECT_NEAR(b.max.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max.z - b.min.z, 7.32f * 3.047619f + 0.9f, 0.01f);
    EXPECT_LT(b.min.x, -5.0f);
}

TEST_F(DataSetTest, TheMarkerTakesEachColourWithItsMask) {
    CModel3D marker;
    ASSERT_NE(marker.Load("models/select.dff"), nullptr);
    std::string shown = "Select";
    for (const char* colour : {"SelectWhite", "SelectRed", "SelectGreen", "SelectBlue"}) {
        marker.ReplaceTexture(shown, colour, std::string(colour) + "Mask", 0);
        const auto names = ClumpTextureNames(*marker.GetClump());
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
    const Case cases[] = {
        {"./textures/", "FieldStats01", "FieldStats01Mask", 216, 112, 108, 56, 0, 0},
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
        EXPECT_GT(PixelAt(image, c.opaqueX, c.opaqueY).a, 200);
        EXPECT_LT(PixelAt(image, c.clearX, c.clearY).a, 40);
    }
    for (int i = 0; i < 5; ++i) {
        Image crowd;
        EXPECT_TRUE(ReadMaskedImage("models/stadium/", "public_0" + std::to_string(i), "", crowd));
        EXPECT_EQ(PixelAt(crowd, 5, 5).a, 255);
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
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.bitsPerSample, 16);
        EXPECT_EQ(f.blockAlign, f.channels * 2);
        const double seconds = static_cast<double>(wave.GetDataSize()) / f.avgBytesPerSec;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 10.0);
        ASSERT_NE(wave.GetData(), nullptr);
        // Not silent: some sample reaches a quarter of full scale.
        int loudest = 0;
        for (std::uint32_t i = 0; i + 1 < wave.GetDataSize(); i += 2) {
            std::int16_t s;
            std::memcpy(&s, wave.GetData() + i, 2);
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
    coronas.Release();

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
    void SetUp() override {
        DataSetTest::SetUp();
        director.SetupCameras();
        ASSERT_NE(sky.Load("models/sky.dff"), nullptr);
        ASSERT_NE(grass.Load("models/Relvado03.Dff"), nullptr);
        for (CModel3D& goal : goals) ASSERT_NE(goal.Load("models/Baliza.Dff"), nullptr);
        goals[0].SetPosition(790.18384f, 121.3f, 737);
        goals[1].SetPosition(1110.72937f, 121.3f, 737);
        goals[1].RotateY(180);
        for (CModel3D* m : Models()) graphics->OffsetClumpByWorldOrigin(m);
    }

    std::vector<CModel3D*> Models() { return {&sky, &grass, &goals[0], &goals[1]}; }

    // The frame seen from the preset, as the scene sets its camera from a cameraman; hud
    // adds the statistics panel and the replay sign.
    Image Picture(int preset, bool hud = false) {
        const CameraPreset& p = g_CameraPresets[preset];
        view.SetPosition({p.x, p.y, p.z});
        view.Pan(p.pan);
        view.Tilt(p.tilt);
        view.SetViewWindow(p.zoom);
        graphics->BeginRender(view.GetCamera());
        for (CModel3D* m : Models()) m->GetClump()->Render();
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

    static constexpr int kPanelX = 544, kPanelY = 36, kReplayX = 662, kReplayY = 15;
    CAgentDirector director;
    CSkyModel3D sky;
    CModel3D grass, goals[2];
};

// The share of the pixels in the rectangle that pass the test.
template <typename Test>
double Share(const Image& picture, int x0, int y0, int x1, int y1, Test test) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++all) hits += test(PixelAt(picture, x, y)) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0.0;
}

bool Grass(RGBA c) { return c.g > c.r + 20 && c.g > c.b + 20; }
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
    EXPECT_FALSE(Near(PixelAt(picture, kReplayX, kReplayY), {190, 20, 30, 255}, 3)) << "outside the mask";
}

TEST_F(StadiumPictureTest, TheCameraBehindAGoalSeesTheGoalThePitchAndTheSky) {
    const Image picture = Picture(6);
    EXPECT_GT(Share(picture, 340, 475, 440, 520, Pale), 0.8) << "the near goal";
    EXPECT_GT(Share(picture, 100, 380, 700, 470, Grass), 0.8) << "the pitch";
    EXPECT_GT(Share(picture, 300, 0, 500, 100, Sky), 0.5) << "the sky";
}

TEST_F(StadiumPictureTest, EveryOtherCameraLooksOntoThePitch) {
    for (int preset : {0, 1, 2, 4, 5, 7, 8, 9}) {
        const Image picture = Picture(preset);
        EXPECT_GT(Share(picture, 300, 250, 500, 350, Grass), 0.5) << "camera " << preset;
    }
}
