/*
 * Loads lens flares from a text file, steps their fade and draws them, checking both the fields of
 * LensFlare and the rendered pixels. The fixture makes a scratch folder the current directory,
 * because the flare file and its textures are named by relative paths. One flare goes through each
 * test: a load fills it, SunTowards places the sun, LensFlareUpdate works out fade and screen
 * position, LensFlareGlare sets up fog for the tint, and LensFlareRender draws. A flare holding
 * loaded elements is released before the next load.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "EngineTestKit.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture.h"
#include "render3d/LensFlare.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kBlack{0, 0, 0, 255};

// Three elements of 8 x 8 textures: green at the sun, red towards the centre, blue away.
const char* kFlares =
    "50\n"
    "0\n"
    "3\n"
    "0 5 1 fgreen fmask\n"
    "0.5 5 1 fred fmask\n"
    "-0.5 5 1 fblue fmask\n";

class LensFlareTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("flare");
        // The current directory belongs to the whole process, so TearDown has to put it back for
        // the tests that follow.
        formerDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("textures");
        std::filesystem::create_directories("misc");
        // The flare files ask for "fgreen", so the green element loads only if the file name is
        // matched without case.
        WriteBmp("textures/FGreen.bmp", 8, 8, kGreen, kGreen);
        WriteBmp("textures/fred.bmp", 8, 8, kRed, kRed);
        WriteBmp("textures/fblue.bmp", 8, 8, kBlue, kBlue);
        WriteBmp("textures/fmask.bmp", 8, 8, {255, 255, 255, 255}, {255, 255, 255, 255});
    }
    void TearDown() override {
        // The flare refers to engine textures, so it is released while the engine fixture is still
        // up. Some tests have released it already, so releasing an emptied flare again must work.
        LensFlareRelease(&flare);
        std::filesystem::current_path(formerDir);
        EngineTest::TearDown();
    }
    // The text gives the fade time, the glare and the element count on a line each, then for each
    // element its distance, size, alpha, texture name and mask name.
    static void WriteFlares(const std::string& text) { std::ofstream("misc/flares.dat") << text; }
    // The sun one unit along the direction, shown at screen x = 800 (0.5 - x / z) for the
    // test camera's view window 0.5.
    void SunTowards(glm::vec3 direction) {
        flare.sunDirection = glm::normalize(direction);
        // At 50 units the sun straight ahead lies beyond the wall at z = 20 that the fade test
        // puts up, so the wall can hide it.
        flare.sunPosition = flare.sunDirection * 50.0f;
    }
    // Each step passes a time of 10. With the fade time of 50 in kFlares that is a fifth of the
    // full fade, so five steps take it from one end to the other.
    void Updates(int n) {
        BeginFrame();
        for (int i = 0; i < n; ++i) LensFlareUpdate(&flare, camera.get(), 10);
        EndFrame();
    }

    std::filesystem::path dir, formerDir;
    LensFlare flare;
};

}  // namespace

TEST_F(LensFlareTest, NoFileLeavesTheFlareDisabledAndBadFilesAreRefused) {
    // A return of 1 does not mean that a flare was loaded: having no file is accepted too, and
    // only the enabled field tells the two apart.
    EXPECT_EQ(LensFlareLoad(&flare, nullptr), 1);
    EXPECT_EQ(LensFlareLoad(&flare, ""), 1);
    EXPECT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1) << "no file";
    EXPECT_EQ(flare.enabled, 0);
    EXPECT_EQ(ImageGetPath(), "textures\\");
    const std::string longName(20, 'n');
    // These texts end early, hold a word where a number belongs, give a count of zero or less, or
    // have incomplete elements or an image that is not there. The count of 17 fails here because
    // no element lines follow; with all its lines it is accepted, as the next test shows.
    const char* bad[] = {
        "",
        "50\n",
        "50\nglare\n3\n",
        "50\n0\n0\n",
        "50\n0\n-2\n",
        "50\n0\n17\n",
        "50\n0\n2\n0 5 1 fgreen fmask\n",
        "50\n0\n2\n0 5 1 fgreen fmask\n0.5 5 1 fred\n",
        "50\n0\n2\n0 5 1 fgreen fmask\n0.5 5 1 missing fmask\n",
    };
    for (const char* text : bad) {
        WriteFlares(text);
        EXPECT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 0) << text;
        EXPECT_EQ(flare.enabled, 0) << text;
        // In the last three texts the first element is complete, so its texture may already have
        // been read when the second one fails. A refused load must not leave it in the dictionary.
        EXPECT_EQ(TexDictionary::Current().FindNamedTexture("fgreen"), nullptr) << "destroyed again: " << text;
    }
    WriteFlares("50\n0\n1\n0 5 1 " + longName + " fmask\n");
    EXPECT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 0) << "a name of 20 characters does not fit";
    WriteFlares(kFlares);
    // The backslash and the different case must still lead to misc/flares.dat.
    ASSERT_EQ(LensFlareLoad(&flare, "MISC\\Flares.dat"), 1);
    EXPECT_EQ(flare.enabled, 1);
    EXPECT_EQ(flare.count, 3);
    // The rate is one over the fade time: 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(flare.rate, 0.02f);
    EXPECT_EQ(flare.fade, 0.0f);
    // The distance is scaled by the screen width of 800 before squaring: 0.5 * 800 = 400, and 400
    // * 400 = 160000. Squaring would lose the sign, so it is put back, and -0.5 gives -160000.
    EXPECT_FLOAT_EQ(flare.elements[1].signedSquaredDistance, 160000.0f);
    EXPECT_FLOAT_EQ(flare.elements[2].signedSquaredDistance, -160000.0f);
    EXPECT_FLOAT_EQ(flare.elements[2].alpha, 255.0f);
    EXPECT_EQ(flare.elements[0].texture->GetRaster()->Width(), 8);
    EXPECT_EQ(flare.vertices[1].v, 1.0f);
    EXPECT_EQ(flare.vertices[3].u, 1.0f);
    LensFlareRelease(&flare);
    EXPECT_EQ(flare.elements[0].texture, nullptr);
    EXPECT_EQ(TexDictionary::Current().FindNamedTexture("fred"), nullptr);
}

TEST_F(LensFlareTest, FiniteNumbersAreTakenAtTheEndsOfTheirRangesAndOthersRefuseTheFile) {
    // The images that the hostile files name, so that only their numbers can refuse them.
    for (const char* name : {"flare1", "flare2", "flare3", "Replay", "ReplayMask"})
        WriteBmp(std::string("textures/") + name + ".bmp", 8, 8, kRed, kRed);
    std::string seventeen = "50\n0\n17\n", sixteenOfSeventeen = seventeen;
    // The distances count up from 0 to 16, so the distance of the element at index 15 shows that
    // the first 16 were kept, in order.
    for (int i = 0; i < 17; ++i) seventeen += std::to_string(i) + " 5 1 fgreen fmask\n";
    for (int i = 0; i < 16; ++i) sixteenOfSeventeen += "0 5 1 fgreen fmask\n";
    // What a load gives: the rate, glare and count, and one element's squared distance, size
    // and alpha (as stored: the file's alpha times 255).
    struct Case {
        std::string file;  // a hostile file's name, or the text itself
        int loaded;
        float rate = 0, glare = 0;
        // The defaults match an element line that begins "0 5 1", so a row states only what
        // differs from it. The element index picks which one is checked when a file holds several.
        int count = 1, element = 0;
        float distance2 = 0, size = 5, alpha = 255;
    };
    const float inf = INFINITY;
    // Finite values are held to their ranges: glare 0 to 100, distance -100 to 100, size 0 to 100,
    // alpha 0 to 1, fade time at most 100000. A distance of 101 thus counts as 100, and (100 *
    // 800) squared is 6.4e9. A fade time of zero or less gives an infinite rate. Infinite numbers
    // and nan in the file refuse it.
    const Case cases[] = {
        {"flare-size-1e30.dat", 1, 0.1f, 0.5f, 1, 0, 0, 100, 229.5f},
        {"flare-size-render.dat", 1, 0.2f, 5, 5, 3, 14 * 800 * 14 * 800.0f, 100, 255},
        {"flare-size-render.dat", 1, 0.2f, 5, 5, 0, 80 * 80, 0.6f, 0},
        {"flare-glare-1e30.dat", 1, 0.1f, 100, 1, 0, 0, 1, 229.5f},
        {"flare-fadetime-minus-zero.dat", 1, inf, 0.45f, 1, 0, 0, 1.6f, 229.5f},
        {"flare-fadetime-nan.dat", 0},
        {"0\n0\n1\n0 5 1 fgreen fmask\n", 1, inf},  // a fade time of 0: the fade jumps
        {"-1\n0\n1\n0 5 1 fgreen fmask\n", 1, inf},
        {"1e6\n0\n1\n0 5 1 fgreen fmask\n", 1, 1e-5f},
        {"100000\n100\n1\n-100 100 0 fgreen fmask\n", 1, 1e-5f, 100, 1, 0, -6.4e9f, 100, 0},
        {"50\n-0.5\n1\n0 5 1 fgreen fmask\n", 1, 0.02f, 0},
        {"50\n101\n1\n0 5 1 fgreen fmask\n", 1, 0.02f, 100},
        {"50\n0\n1\n101 5 1 fgreen fmask\n", 1, 0.02f, 0, 1, 0, 6.4e9f},
        {"50\n0\n1\n-1e30 5 1 fgreen fmask\n", 1, 0.02f, 0, 1, 0, -6.4e9f},
        {"50\n0\n1\n0 -1 1 fgreen fmask\n", 1, 0.02f, 0, 1, 0, 0, 0},
        {"50\n0\n1\n0 1e300 1 fgreen fmask\n", 1, 0.02f, 0, 1, 0, 0, 100},
        {"50\n0\n1\n0 5 1.5 fgreen fmask\n", 1, 0.02f, 0, 1, 0, 0, 5, 255},
        {"50\n0\n1\n0 5 -0.2 fgreen fmask\n", 1, 0.02f, 0, 1, 0, 0, 5, 0},
        {seventeen, 1, 0.02f, 0, 16, 15, 15 * 800 * 15 * 800.0f},  // the first 16 kept
        {sixteenOfSeventeen, 0},  // a count the file does not hold
        {"inf\n0\n1\n0 5 1 fgreen fmask\n", 0},
        {"50\n-inf\n1\n0 5 1 fgreen fmask\n", 0},
        {"50\n0\n1\nnan 5 1 fgreen fmask\n", 0},
        {"50\n0\n1\n0 1e400 1 fgreen fmask\n", 0},  // beyond a double: infinite
        {"50\n0\n1\n0 5 nan fgreen fmask\n", 0},
    };
    for (const Case& c : cases) {
        if (c.file.ends_with(".dat")) {
            // All cases use the same target name, and copy_file reports an error for an existing
            // file unless it is told to overwrite.
            std::filesystem::copy_file(FixturePath("hostile/flare/" + c.file), "misc/flares.dat",
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            WriteFlares(c.file);
        }
        // The generated texts run to hundreds of characters, so the label keeps the first 40.
        const std::string what = c.file.substr(0, 40);
        EXPECT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), c.loaded) << what;
        // A file is present in each case, so here the enabled field must agree with the return
        // value.
        EXPECT_EQ(flare.enabled, c.loaded) << what;
        if (c.loaded) {
            EXPECT_FLOAT_EQ(flare.rate, c.rate) << what;
            EXPECT_FLOAT_EQ(flare.glare, c.glare) << what;
            // This one stops the test on failure, because a smaller count would mean that the
            // element read next was never filled.
            ASSERT_EQ(flare.count, c.count) << what;
            const LensFlareElement& e = flare.elements[c.element];
            EXPECT_FLOAT_EQ(e.signedSquaredDistance, c.distance2) << what;
            EXPECT_FLOAT_EQ(e.size, c.size) << what;
            EXPECT_FLOAT_EQ(e.alpha, c.alpha) << what;
            EXPECT_NE(e.texture, nullptr) << what;
        }
        LensFlareRelease(&flare);
    }
}

TEST_F(LensFlareTest, FadesInWhileInViewAndOutWhenHiddenOrOffScreen) {
    WriteFlares(kFlares);
    ASSERT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1);
    auto world = World::Create();
    // The update gets only the camera, so the wall can be noticed only through the world that the
    // camera belongs to.
    world->AddCamera(camera.get());
    struct Case {
        glm::vec3 sun;
        bool wall;
        float fadeAfterFive;
        const char* what;
    };
    // Screen x = 800 (0.5 - x / z): x / z = -0.85 gives 1.35 W, -0.75 gives 1.25 W.
    const Case cases[] = {
        {{0, 0, 1}, false, 1, "straight ahead"},
        {{0, 0, -1}, false, 0, "behind the camera"},
        {{-0.85f, 0, 1}, false, 0, "at 1.35 W"},
        {{-0.75f, 0, 1}, false, 1, "at 1.25 W"},
        {{0, 0, 1}, true, 0, "behind a wall"},
    };
    for (const Case& c : cases) {
        world->sectors.clear();
        if (c.wall) {
            WorldSector s;
            s.positions = {{-50, -50, 20}, {50, -50, 20}, {50, 50, 20}, {-50, 50, 20}};
            s.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
            // The positions were filled in by hand, so the sector's box has to be worked out from
            // them before the sector is used.
            s.ComputeBox();
            world->sectors.push_back(std::move(s));
        }
        SunTowards(c.sun);
        // Each case begins at the end opposite to the one expected, so a fade that does not move
        // cannot pass.
        flare.fade = 1 - c.fadeAfterFive;
        Updates(4);
        // Four steps move the fade by 0.8: up from 0 to 0.2 + 0.6 = 0.8, or down from 1 to 0.2.
        EXPECT_NEAR(flare.fade, 0.2f + c.fadeAfterFive * 0.6f, 1e-5f) << c.what << ": a fifth a step";
        Updates(1);
        EXPECT_NEAR(flare.fade, c.fadeAfterFive, 1e-5f) << c.what;
    }
    SunTowards({0.25f, 0.1875f, 1});
    Updates(1);
    // Across, 800 * (0.5 - 0.25) = 200. Down, the view window is 0.375, so 0.1875 / 0.75 = 0.25
    // and 600 * (0.5 - 0.25) = 150.
    EXPECT_NEAR(flare.screenX, 200, 0.01f);
    EXPECT_NEAR(flare.screenY, 150, 0.01f);
    EXPECT_NEAR(flare.cosine, 1 / glm::length(glm::vec3(0.25f, 0.1875f, 1)), 1e-5f);
    EXPECT_NEAR(flare.cosine8, std::pow(flare.cosine, 8.0f), 1e-5f);
    SunTowards({0, 0, -1});
    Updates(1);
    EXPECT_NEAR(flare.screenX, 200, 0.01f) << "behind the camera the last position stays";
}

TEST_F(LensFlareTest, ElementsLieOnTheLineThroughTheCentreAndTheGlareTintsThem) {
    WriteFlares(kFlares);
    ASSERT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1);
    // The sun at screen (200, 300): x / z = 0.25.
    SunTowards({0.25f, 0, 1});
    BeginFrame();
    // A single step of 50 at rate 0.02 adds a full 1, so the sprites are drawn at full strength
    // and the probes can expect pure colours.
    LensFlareUpdate(&flare, camera.get(), 50);
    ASSERT_EQ(flare.fade, 1.0f);
    // The glare sets the fog state that the render then draws with, so it has to come first.
    // kFlares has a glare of 0, which leaves the colours untinted.
    LensFlareGlare(&flare);
    LensFlareRender(&flare, camera.get());
    EndFrame();
    const Image shot = Grab("lens_flare");
    // s = 800 * 0.5 * sqrt(1 - cosine) = 69.3; each sprite is 40 x 48 pixels.
    const float s = 400 * std::sqrt(1 - flare.cosine);
    const int towards = static_cast<int>(200 + s), away = static_cast<int>(200 - s);
    struct Probe {
        int x, y;
        RGBA colour;
        const char* what;
    };
    // The sprites are centred at x = 200, about 269 and about 131 and reach 20 pixels sideways and
    // 24 up and down, so they do not overlap. Offsets of 15 and 22 are therefore still inside,
    // while 25 sideways or 30 up is outside.
    const Probe probes[] = {
        {200, 300, kGreen, "distance 0 at the sun"},   {towards, 300, kRed, "towards the centre"},
        {away, 300, kBlue, "away from the centre"},    {200, 270, kBlack, "above the sprites"},
        {towards + 15, 322, kRed, "inside its sprite"}, {towards + 25, 300, kBlack, "past its sprite"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.colour, 1)) << p.what << ": " << Show(PixelAt(shot, p.x, p.y));
    // Starting from 1 makes sure that the 0 expected below was really written by the query.
    std::uintptr_t fog = 1;
    RenderStateGet(RsFogEnable, fog);
    EXPECT_EQ(fog, 0u) << "the render switches fog off";

    // Sun at the centre: cosine 1, every element at the sun; glare 0.5 tints by 127/255.
    WriteFlares("50\n0.5\n1\n0 5 1 fred fmask\n");
    LensFlareRelease(&flare);
    ASSERT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1);
    SunTowards({0, 0, 1});
    BeginFrame();
    LensFlareUpdate(&flare, camera.get(), 50);
    LensFlareGlare(&flare);
    std::uintptr_t value = 0;
    RenderStateGet(RsFogColour, value);
    EXPECT_EQ(value, 0xFFFFFFEEu);
    RenderStateGet(RsFogTable, value);
    // The render state hands the table over as an address inside an integer, so it must be cast
    // back before its entries can be read.
    const auto* table = reinterpret_cast<const std::uint8_t*>(value);
    // 0.5 * 255 = 127.5 is cut to 127. The first and last entries are equal, so the tint is the
    // same at both ends of the depth range.
    EXPECT_EQ(table[0], 127);
    EXPECT_EQ(table[255], 127);
    LensFlareRender(&flare, camera.get());
    EndFrame();
    // Red is 255 in both the sprite and the fog colour and stays. Green becomes 255 * 127 / 255 =
    // 127, and blue, from 0xEE = 238, becomes about 118.
    const RGBA tinted = PixelAt(Grab("lens_flare_glare"), 400, 300);
    EXPECT_TRUE(Near(tinted, {255, 127, 118, 255}, 2)) << Show(tinted);
}

TEST_F(LensFlareTest, AnElementHalfOffTheRightEdgeIsCutThere) {
    WriteFlares("50\n0\n1\n0 5 1 fred fmask\n");
    ASSERT_EQ(LensFlareLoad(&flare, "misc\\flares.dat"), 1);
    SunTowards({-0.5f, 0, 1});  // screen x = 800, the right edge
    BeginFrame();
    LensFlareUpdate(&flare, camera.get(), 50);
    LensFlareRender(&flare, camera.get());
    EndFrame();
    const Image shot = Grab("lens_flare_edge");
    // x0 = 780, w = 40, o = 20: drawn from 800 - 19 = 781 to 800.
    EXPECT_TRUE(Near(PixelAt(shot, 799, 300), kRed, 1));
    EXPECT_TRUE(Near(PixelAt(shot, 781, 300), kRed, 1));
    // Column 779 lies just left of the sprite's start at 780, so black here shows that the cut at
    // the right edge did not shift the sprite.
    EXPECT_TRUE(Near(PixelAt(shot, 779, 300), kBlack, 1));
    // Faded out: nothing is drawn and fog is off.
    flare.fade = 0;
    // Fog is switched on by hand so that the final check can tell whether the render turns it off
    // even when it draws nothing.
    RenderStateSet(RsFogEnable, 1);
    BeginFrame();
    LensFlareRender(&flare, camera.get());
    EndFrame();
    // The same pixel was red in the picture before, so black means that the sprite was left out.
    EXPECT_TRUE(Near(PixelAt(Grab("lens_flare_faded"), 799, 300), kBlack, 1));
    std::uintptr_t fog = 1;
    RenderStateGet(RsFogEnable, fog);
    EXPECT_EQ(fog, 0u);
}
