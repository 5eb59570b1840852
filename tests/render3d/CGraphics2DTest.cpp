/*
 * Draws text, bitmaps and outlines over a plain red world and checks where they land by looking
 * for pixels that differ from the wall. The fixture makes the scratch folder the working
 * directory, because fonts and textures are looked up by relative paths. A test writes the files
 * it needs, opens the graphics and passes its drawing calls to Frame, which runs them between
 * BeginRender and EndRender and returns the camera raster. Fonts, the outline brush and the
 * bitmaps are made on first use, so the order of calls within a test is part of what it checks.
 */
#include <filesystem>
#include <functional>

#include "EngineTestKit.h"
#include "GraphicsTestKit.h"
#include "engine/render/RasterContext.h"
#include "render3d/CGraphics.h"

using namespace engine;

namespace {

const RGBA kWall{250, 0, 0, 255};  // what the view camera sees of the world
const RGBA kGold{255, 247, 153, 255};

// Bounds and count of the drawn pixels. The limits start out reversed so that the first pixel
// replaces them; in an empty box minX stays at 1048576 and maxX at -1, so a test that bounds minX
// from above also fails when nothing was drawn.
struct Ink {
    int count = 0;
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    RGBA brightest{0, 0, 0, 0};
};

// The pixels of the box [x0, x1) x [y0, y1) that stand out from the wall.
Ink InkIn(const Image& shot, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const RGBA c = PixelAt(shot, x, y);
            // The wall has no green, while white and gold have plenty, so green alone separates
            // ink from background. Faint edge pixels below 100 are dropped, which is one reason
            // why the tests allow a few pixels of slack.
            if (c.g < 100) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            if (c.g > ink.brightest.g) ink.brightest = c;
        }
    return ink;
}

// Compares two equally large boxes pixel for pixel, without tolerance. It proves that two texts
// look the same when both sit at the same offset within their boxes.
bool SameRegion(const Image& shot, int xa, int xb, int y0, int y1, int width) {
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x)
            if (!(PixelAt(shot, xa + x, y) == PixelAt(shot, xb + x, y))) return false;
    return true;
}

// Fixture for drawing over the world. The working directory belongs to the whole process, so it is
// saved before the change and put back in TearDown.
class CGraphics2DTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        formerDir = std::filesystem::current_path();
        // Has to follow the base SetUp and the saving of the former directory.
        std::filesystem::current_path(dir);
        std::filesystem::create_directories(dir / "textures");
        PrepareOpen();
    }
    void TearDown() override {
        std::filesystem::current_path(formerDir);
        GraphicsTest::TearDown();
    }

    // Creates the font files in the working directory. It must run before the first RenderText,
    // which is when fonts are read; leaving it out gives the case without fonts.
    static void WriteFonts() {
        std::filesystem::create_directories("Fonts");
        const std::pair<const char*, float> fonts[] = {{"t14", 14},    {"t16", 16},   {"ftext", 12}, {"gold", 14},
                                                       {"fbigtxt", 20}, {"sim24", 24}, {"sim20", 20}};
        for (const auto& [name, height] : fonts) WriteTestFont("Fonts", name, height);
    }
    void OpenGraphics() {
        graphics.SetWorldFile(worldFile.c_str());
        ASSERT_EQ(graphics.Open(&view), 1);
        // Puts the camera at the origin, from where the wall fills the background that the probes
        // expect.
        view.SetPosition({0, 0, 0});
    }
    Camera* Cam() const { return view.GetCamera()->GetCamera(); }
    // One frame with the drawing over the world; the camera raster's pixels.
    Image Frame(const std::string& name, const std::function<void()>& draw) {
        graphics.BeginRender(view.GetCamera());
        draw();
        graphics.EndRender(view.GetCamera());
        Image shot;
        // Reads the camera's own raster and not the window; the PNG is only for looking at
        // afterwards.
        EXPECT_TRUE(Cam()->GetRaster()->ReadPixels(shot));
        WritePng((TestOutputDir() / (name + ".png")).string(), shot);
        return shot;
    }

    std::filesystem::path formerDir;
    CCamera3D view;
    CGraphics graphics;
};

}  // namespace

TEST_F(CGraphics2DTest, TextInFontsIsPlacedByAlignmentSlotAndBaseLine) {
    WriteFonts();
    OpenGraphics();
    EXPECT_EQ(graphics.GetTextWidth(0, "Left"), 0) << "no font before the first text call";
    // Slots run from 0 to 9. Alignment 0 starts the text at x, 1 centres it on x and 3 ends it at
    // x.
    EXPECT_EQ(graphics.SetFontAlign(10, 1), 10);
    graphics.SetFontAlign(1, 3);
    graphics.SetFontAlign(2, 1);
    const Image shot = Frame("graphics_text", [&] {
        graphics.RenderText(Cam(), "Right", 700, 100, 0xffffff, 1);
        graphics.RenderText(Cam(), "Centre", 400, 150, 0xffffff, 2);
        graphics.RenderText(Cam(), "Left", 100, 200, 0xfff799, 0);
        // The next calls are pairs set 200 pixels apart, so that SameRegion can compare the boxes
        // starting at 98 and 298.
        graphics.RenderText(Cam(), "ace", 100, 250, 0xffffff, 3);
        graphics.RenderText(Cam(), "ACE", 300, 250, 0xffffff, 0);
        graphics.RenderText(Cam(), "Tv", 100, 300, 0xffffff, 9);
        graphics.RenderText(Cam(), "Tv", 300, 300, 0xffffff, 0);
        graphics.RenderText(Cam(), "Tv", 100, 350, 0xffffff, 8);
        graphics.RenderText(Cam(), "six", 100, 400, 0xffffff, 6);
        graphics.RenderText(Cam(), "seven", 100, 450, 0xffffff, 7);
        // An empty text, a null text and a null camera must each leave the area around y = 500
        // untouched.
        graphics.RenderText(Cam(), "", 100, 500, 0xffffff, 0);
        graphics.RenderText(Cam(), nullptr, 100, 500, 0xffffff, 0);
        graphics.RenderText(nullptr, "none", 100, 500, 0xffffff, 0);
    });
    const int right = graphics.GetTextWidth(1, "Right");
    EXPECT_GT(right, 20);
    // An empty text is measured as if it were "X", so its width is not 0.
    EXPECT_EQ(graphics.GetTextWidth(5, ""), graphics.GetTextWidth(5, "X"));
    EXPECT_GT(graphics.GetTextWidth(5, nullptr), 10);
    EXPECT_EQ(graphics.GetTextWidth(6, "six"), 0) << "sim20 is never read";
    EXPECT_EQ(graphics.GetTextWidth(-1, "six"), 0);
    EXPECT_EQ(graphics.GetTextWidth(10, "six"), 0);

    // The box reaches past 700 on purpose, so that text running over its right end would be
    // caught.
    const Ink r = InkIn(shot, 500, 80, 800, 110);
    EXPECT_LE(r.maxX, 700) << "right-aligned text ends at x";
    EXPECT_GE(r.maxX, 696);
    EXPECT_GE(r.minX, 700 - right);
    // The measured width includes the blank margin of the first glyph, so the ink may begin up to
    // 3 pixels after 700 - right.
    EXPECT_LE(r.minX, 700 - right + 3);
    const Ink c = InkIn(shot, 200, 130, 600, 160);
    EXPECT_NEAR((c.minX + c.maxX) / 2.0, 400, 3) << "centred on x";
    const Ink l = InkIn(shot, 50, 180, 300, 210);
    EXPECT_GE(l.minX, 100);
    EXPECT_LE(l.minX, 103);
    // Rows are counted downwards and "Left" has no descenders, so its last row is the one just
    // above 200. The limit of 186 below is 200 less 14 rows.
    EXPECT_EQ(l.maxY, 199) << "the base line is at y";
    EXPECT_GE(l.minY, 186);
    EXPECT_TRUE(Near(l.brightest, kGold, 1)) << Show(l.brightest);
    EXPECT_TRUE(SameRegion(shot, 98, 298, 230, 260, 60)) << "slot 3 draws in upper case";
    EXPECT_TRUE(SameRegion(shot, 98, 298, 280, 310, 40)) << "slot 9 draws with slot 0";
    EXPECT_GT(InkIn(shot, 90, 330, 200, 360).count, 20) << "slot 8 draws with slot 0";
    // One box covers both base lines, 400 and 450.
    EXPECT_EQ(InkIn(shot, 90, 380, 300, 460).count, 0) << "slots 6 and 7 hold no font";
    EXPECT_EQ(InkIn(shot, 90, 480, 300, 520).count, 0);
}

TEST_F(CGraphics2DTest, WithoutAFontFolderOnlyTheDebugCharacterSetDrawsText) {
    OpenGraphics();
    const Image shot = Frame("graphics_charset_text", [&] {
        graphics.RenderText(Cam(), "Fonts", 100, 300, 0xffffff, 0);
        // PrintText takes its alignment from slot 9, so the slot is changed before each call.
        graphics.SetFontAlign(9, 1);
        // The colour has red in the low byte: 0x0099f7ff is red 255, green 247, blue 153, the same
        // gold that RenderText takes as 0xfff799.
        EXPECT_EQ(graphics.PrintText("ABCDEFG", 100, 50, 0x0099f7ff), 1);
        graphics.SetFontAlign(9, 3);
        EXPECT_EQ(graphics.PrintText("ABCD", 400, 100, 0x0099f7ff), 1);
        graphics.SetFontAlign(9, 0);
        EXPECT_EQ(graphics.PrintText("ABCD", 400, 150, 0x0099f7ff), 1);
    });
    EXPECT_EQ(graphics.GetTextWidth(0, "Fonts"), 0);
    EXPECT_EQ(InkIn(shot, 50, 270, 400, 320).count, 0) << "no text in fonts";
    struct Case {
        int y, left, right;
    };
    // 7 glyphs of 8 pixels centred at 100 start at 72; 4 right-aligned at 400 start at 368.
    for (const Case& k : {Case{50, 72, 128}, Case{100, 368, 400}, Case{150, 400, 432}}) {
        // Two rows above and two below the 14 allowed are searched as well, so that a misplaced
        // line shows up.
        const Ink ink = InkIn(shot, 0, k.y - 2, 800, k.y + 16);
        EXPECT_GE(ink.minX, k.left) << k.y;
        EXPECT_LE(ink.minX, k.left + 2) << k.y;
        EXPECT_LT(ink.maxX, k.right) << k.y;
        EXPECT_GE(ink.maxX, k.right - 3) << k.y;
        EXPECT_GE(ink.minY, k.y) << "the top-left corner is at y";
        EXPECT_LT(ink.maxY, k.y + 14);
        EXPECT_GT(ink.brightest.g, 200);
        EXPECT_NEAR(ink.brightest.r, 255, 1) << "red comes from the low byte";
        EXPECT_LT(ink.brightest.b, ink.brightest.g);
    }
    EXPECT_EQ(graphics.PrintCharsetText("x", 0, 0, kGold, kGold), 0) << "outside a frame the engine prints nothing";
}

TEST_F(CGraphics2DTest, BitmapsAreReadOnFirstUseThroughTheirMasksAndRetriedWhileMissing) {
    OpenGraphics();
    // Neither file exists yet. The failed reads of this frame must not be remembered, or the
    // second frame would show no bitmaps.
    Frame("graphics_no_bitmaps", [&] {
        graphics.DrawStatsPanel(view.GetCamera(), "Stats", 200, 300);
        graphics.DrawReplayLogo(view.GetCamera(), 500, 300);
    });
    // The two colours fill the left and right halves. A white mask half is opaque and a black one
    // lets the wall through, so the blue half must never appear.
    WriteBmp("textures/FieldStats01.bmp", 40, 20, {0, 250, 0, 255}, {0, 0, 250, 255});
    WriteBmp("textures/FIELDSTATS01MASK.BMP", 40, 20, {255, 255, 255, 255}, {0, 0, 0, 255});
    WriteBmp("textures/Replay.bmp", 20, 10, {250, 250, 250, 255}, {250, 250, 250, 255});
    WriteBmp("textures/ReplayMask.bmp", 20, 10, {255, 255, 255, 255}, {0, 0, 0, 255});
    ImageSetPath("textures/");
    auto raster = RasterReadMaskedRaster("Replay.bmp", "ReplayMask.bmp");
    ASSERT_TRUE(raster);
    // The raster above is already in memory, so the new path cannot affect it.
    ImageSetPath("elsewhere/");  // the bitmaps set their own path
    const Image shot = Frame("graphics_bitmaps", [&] {
        graphics.DrawStatsPanel(view.GetCamera(), "Stats", 200, 300);
        graphics.DrawReplayLogo(view.GetCamera(), 500, 300);
        // A size of 0 by 0 with a last argument of 0 copies the 20 x 10 raster as it is; the next
        // call stretches it to 80 x 40 and applies the mask.
        graphics.DrawRaster(view.GetCamera(), raster.get(), 50, 50, 0, 0, 0);
        graphics.DrawRaster(view.GetCamera(), raster.get(), 50, 100, 80, 40, 1);
        graphics.DrawRaster(nullptr, raster.get(), 0, 0, 0, 0, 0);
        graphics.DrawRaster(view.GetCamera(), nullptr, 0, 0, 0, 0, 0);
    });
    struct Probe {
        int x, y;
        RGBA colour;
        const char* what;
    };
    // x = 65 lies in the masked half of the plain copy, which spans 50 to 70. The scaled one spans
    // 50 to 130 with its halves meeting at 90, so 70 is opaque and 115 masked.
    const Probe probes[] = {
        {205, 305, {0, 250, 0, 255}, "panel, opaque half"},
        {235, 305, kWall, "panel, masked half"},
        {505, 305, {250, 250, 250, 255}, "replay sign, opaque half"},
        {515, 305, kWall, "replay sign, masked half"},
        {65, 55, {250, 250, 250, 255}, "fast copy ignores the mask"},
        {70, 110, {250, 250, 250, 255}, "scaled, opaque half"},
        {115, 130, kWall, "scaled, masked half"},
        {150, 110, kWall, "past the scaled rectangle"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.colour, 1)) << p.what;
    // The title in white, centred at (x + 108, y + 1): 5 glyphs from 288.
    const Ink title = InkIn(shot, 250, 295, 360, 320);
    EXPECT_GE(title.minX, 288);
    EXPECT_LT(title.maxX, 328);
    EXPECT_GE(title.minY, 301);
    // Blue above 200 tells white from gold, whose blue is 153.
    EXPECT_GT(title.brightest.b, 200);
}

TEST_F(CGraphics2DTest, RectangleOutlinesNeedTheBrushOfAFirstTextCall) {
    WriteFonts();
    OpenGraphics();
    const Image before = Frame("graphics_rect_before_text", [&] {
        // Without an earlier text call there is no brush, and the outline is left out.
        graphics.DrawRect(Cam(), 20, 20, 780, 580, 0xfff799);
    });
    EXPECT_TRUE(Near(PixelAt(before, 400, 580), kWall, 1)) << "no brush yet";
    const Image shot = Frame("graphics_rect", [&] {
        // Creates the brush; the text itself stays clear of the probed pixels.
        graphics.RenderText(Cam(), "Tavrinox", 100, 100, 0xffffff, 0);
        graphics.DrawRect(Cam(), 20, 20, 780, 580, 0xfff799);
        graphics.DrawRect(nullptr, 100, 100, 200, 200, 0xfff799);
    });
    struct Probe {
        int x, y;
        RGBA colour;
    };
    // A line 1.25 wide centred 20 pixels inside each edge.
    const Probe probes[] = {{400, 579, kGold}, {400, 580, kGold}, {400, 578, kWall}, {400, 581, kWall},
                            {400, 19, kGold},  {400, 20, kGold},  {400, 21, kWall},  {19, 300, kGold},
                            {20, 300, kGold},  {21, 300, kWall},  {780, 300, kGold}, {781, 300, kWall},
                            {400, 300, kWall}};
    // Around 20 the line covers 19.375 to 20.625, which holds the pixel centres 19.5 and 20.5, so
    // pixels 19 and 20 are gold and 21 is wall. Around 580 the same sum gives 579 and 580.
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.colour, 1)) << p.x << ", " << p.y << ": " << Show(PixelAt(shot, p.x, p.y));
}
