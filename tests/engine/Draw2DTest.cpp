/*
 * Draws with the engine's 2D calls and checks the result pixel by pixel: raster copies, text and
 * stroked paths, along with the reading of masked rasters and font metrics files. The drawing
 * tests run one course: draw between BeginFrame and EndFrame, Grab the camera raster into an
 * Image, then compare chosen pixels just inside and just outside the expected edges. The reading
 * tests write small files into a scratch folder, point the image or font path at it and read them
 * by name. Context stack, search paths, device metric and transformation stack are set through
 * free functions, so what a call does depends on the calls before it.
 */
#include <filesystem>
#include <fstream>

#include "EngineTestKit.h"
#include "engine/twod/Font.h"
#include "engine/render/Immediate.h"
#include "engine/twod/Path.h"
#include "engine/render/RasterContext.h"
#include "engine/render/RenderState.h"
#include "engine/twod/Toolkit2D.h"
#include "support/TestPaths.h"

using namespace engine;
namespace tk = engine::toolkit2d;

namespace {

const RGBA kBlack{0, 0, 0, 255};
const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kWhite{255, 255, 255, 255};

// 8 x 4 pixels: the left half opaque red, the right half blue and transparent.
std::unique_ptr<Raster> HalfMasked() {
    Image image;
    image.width = 8;
    image.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The transparent half keeps a blue colour under alpha 0, so a plain copy (blue
            // arrives) can be told from a masked draw (the background stays).
            const RGBA c = x < 4 ? kRed : RGBA{0, 0, 255, 0};
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return Raster::FromImage(image);
}

// Pixels brighter than half in red in the box [x0, x1) x [y0, y1).
int Lit(const Image& picture, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += PixelAt(picture, x, y).r > 127;
    return n;
}

class Draw2DTest : public EngineTest {
protected:
    // The base set-up runs first because it starts the engine and makes the camera; the folder is
    // needed only by the tests that read files.
    void SetUp() override {
        EngineTest::SetUp();
        dir = ScratchDir("draw2d");
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(Draw2DTest, RastersAreCopiedMaskedOrScaledIntoThePushedContext) {
    auto picture = HalfMasked();
    ASSERT_TRUE(picture);
    // These refusals are checked while the context stack is still empty; after the push below, the
    // same copy must succeed.
    EXPECT_FALSE(RasterRenderFast(picture.get(), 0, 0)) << "no context pushed";
    EXPECT_FALSE(RasterPushContext(picture.get())) << "a texture raster is no drawing target";
    EXPECT_FALSE(RasterPushContext(nullptr));
    BeginFrame();
    ASSERT_TRUE(RasterPushContext(camera->GetRaster()));
    EXPECT_EQ(RasterGetCurrentContext(), camera->GetRaster());
    // The copy covers pixels 10 to 17 across and 20 to 23 down. Probe (15, 21) is source column 5,
    // in the transparent half, while (9, 21) and (10, 24) lie one pixel outside.
    EXPECT_TRUE(RasterRenderFast(picture.get(), 10, 20));
    EXPECT_TRUE(RasterRender(picture.get(), 100, 20));
    // Eight by four pixels become 80 x 40, ten times the size: the opaque half fills columns 200
    // to 239 and rows 20 to 59, so (245, 40) falls in the transparent half and (230, 61) below the
    // rectangle.
    EXPECT_TRUE(RasterRenderScaled(picture.get(), {200, 20, 80, 40}));
    // A sub-raster as the context: positions are its own pixels.
    auto sub = Raster::Create(0, 0, 0, RasterType::Camera);
    // The sub-raster starts at (300, 300) of the parent the camera raster belongs to, so a copy to
    // its (0, 0) must show up at (300, 300) in the grabbed picture.
    ASSERT_TRUE(sub->SubRaster(*imageParent, {300, 300, 200, 100}));
    ASSERT_TRUE(RasterPushContext(sub.get()));
    EXPECT_TRUE(RasterRenderFast(picture.get(), 0, 0));
    // Two pushes succeeded and the refused ones added nothing, so two pops empty the stack and a
    // third has nothing to take.
    EXPECT_TRUE(RasterPopContext());
    EXPECT_TRUE(RasterPopContext());
    EXPECT_FALSE(RasterPopContext());
    // The camera's own target is back: immediate mode lands at its raster's (0, 0).
    const Im2DVertex quad[4] = {{0, 0, 0, 1, kGreen, 0, 0}, {10, 0, 0, 1, kGreen, 0, 0},
                                {10, 10, 0, 1, kGreen, 0, 0}, {0, 10, 0, 1, kGreen, 0, 0}};
    // With no texture bound the quad shows its vertex colours alone; otherwise the raster drawn
    // last could tint it.
    RenderStateSet(RsTextureRaster, 0);
    EXPECT_TRUE(Im2DRenderPrimitive(PrimitiveType::TriFan, quad, 4));
    EndFrame();
    const Image shot = Grab("draw2d_rasters");
    struct Probe {
        int x, y;
        RGBA colour;
        int alpha;  // -1: not checked
        const char* what;
    };
    const Probe probes[] = {
        {11, 21, kRed, 255, "fast copy, opaque half"},
        {15, 21, kBlue, 0, "fast copy keeps the transparent half's colour and alpha"},
        {9, 21, kBlack, -1, "left of the copy"},
        {10, 24, kBlack, -1, "below the copy"},
        {101, 23, kRed, 255, "masked, opaque half"},
        {105, 21, kBlack, -1, "masked, transparent half shows the background"},
        {201, 21, kRed, -1, "scaled, top-left"},
        {225, 55, kRed, -1, "scaled, near the bottom of the left half"},
        {245, 40, kBlack, -1, "scaled, transparent half"},
        {230, 61, kBlack, -1, "below the scaled rectangle"},
        {301, 301, kRed, -1, "copied into the sub-raster at its (0, 0)"},
        {5, 5, kGreen, -1, "immediate mode after the pop"},
    };
    for (const Probe& p : probes) {
        const RGBA got = PixelAt(shot, p.x, p.y);
        EXPECT_TRUE(Near(got, p.colour, 1)) << p.what << ": " << Show(got);
        // Alpha is checked apart from the colour: the probe at (15, 21) expects kBlue, which
        // carries 255, but an alpha of 0.
        if (p.alpha >= 0) {
            EXPECT_NEAR(got.a, p.alpha, 1) << p.what;
        }
    }
}

TEST_F(Draw2DTest, MaskedRastersAreReadByFileNameWithoutRegardToCase) {
    WriteBmp((dir / "Panel.bmp").string(), 4, 2, kRed, kGreen);
    WriteBmp((dir / "PanelMask.bmp").string(), 4, 2, kWhite, kBlack);
    WriteBmp((dir / "Small.bmp").string(), 2, 2, kWhite, kWhite);
    // The folder is given with a backslash at its end, and the reads below must still find the
    // files in it.
    ImageSetPath(dir.string() + "\\");
    struct Case {
        const char* image;
        const char* mask;
        bool read;
        int rightAlpha;
    };
    // Only the image decides whether the read succeeds. A mask that is empty, missing or of
    // another size (2 x 2 against 4 x 2) is ignored and leaves the raster opaque, while an image
    // name without its extension is not completed.
    const Case cases[] = {
        {"panel.BMP", "panelmask.bmp", true, 0},
        {"Panel.bmp", "", true, 255},
        {"Panel.bmp", "Missing.bmp", true, 255},
        {"Panel.bmp", "Small.bmp", true, 255},
        {"Missing.bmp", "PanelMask.bmp", false, 0},
        {"Panel", "PanelMask.bmp", false, 0},
    };
    for (const Case& c : cases) {
        auto raster = RasterReadMaskedRaster(c.image, c.mask);
        ASSERT_EQ(raster != nullptr, c.read) << c.image << " " << c.mask;
        if (!raster) continue;
        Image pixels;
        ASSERT_TRUE(raster->ReadPixels(pixels));
        EXPECT_EQ(pixels.width, 4);
        EXPECT_TRUE(Near(PixelAt(pixels, 0, 0), kRed, 0));
        EXPECT_EQ(PixelAt(pixels, 0, 1).a, 255) << c.mask;
        EXPECT_TRUE(Near(PixelAt(pixels, 3, 1), kGreen, 0));
        // Column 3 lies in the right half, where the mask is black: alpha 0 if the mask was
        // applied, 255 if it was ignored. The colour stays green either way.
        EXPECT_EQ(PixelAt(pixels, 3, 1).a, c.rightAlpha) << c.mask;
        EXPECT_EQ(raster->HasAlpha(), c.rightAlpha == 0);
    }
}

TEST_F(Draw2DTest, FontsAreReadFromTheirMetricsFilesAndBadOnesRefused) {
    EXPECT_FALSE(tk::FontSetPath(""));
    ASSERT_TRUE(tk::FontSetPath(dir.string() + "\\"));
    // Metrics files name their face relative to the font folder, so a link puts the real face
    // there under a short name.
    std::filesystem::create_symlink(kTestFace, dir / "Face.ttf");
    WriteTestFont(dir.string(), "good", 14);
    // Most entries spoil the good file in a single respect, so that a refusal points to one rule.
    // "notaface" names its own metrics file as the face: the file exists but holds no font. The
    // -15 spacing is refused because it is larger in size than the height of 14.
    const std::pair<const char*, const char*> bad[] = {
        {"empty", ""},
        {"version", "tavrinox-font 2\nface Face.ttf\nheight 14\n"},
        {"noface", "tavrinox-font 1\nheight 14\n"},
        {"noheight", "tavrinox-font 1\nface Face.ttf\n"},
        {"zeroheight", "tavrinox-font 1\nface Face.ttf\nheight 0\n"},
        {"junkheight", "tavrinox-font 1\nface Face.ttf\nheight 14 px\n"},
        {"hugepixels", "tavrinox-font 1\nface Face.ttf\nheight 14\npixels 500\n"},
        {"unknownkey", "tavrinox-font 1\nface Face.ttf\nheight 14\nweight bold\n"},
        {"missingface", "tavrinox-font 1\nface Nothing.ttf\nheight 14\n"},
        {"notaface", "tavrinox-font 1\nface notaface.met\nheight 14\n"},
        {"hugeheight", "tavrinox-font 1\nface Face.ttf\nheight 1e30\n"},
        {"tallerthanthescreen", "tavrinox-font 1\nface Face.ttf\nheight 1001\n"},
        {"hugespacing", "tavrinox-font 1\nface Face.ttf\nheight 14\nspacing 1e30\n"},
        {"spacingbeyondtheheight", "tavrinox-font 1\nface Face.ttf\nheight 14\nspacing -15\n"},
    };
    for (const auto& [name, text] : bad) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Read opens it.
        std::ofstream(dir / (std::string(name) + ".met")) << text;
        EXPECT_EQ(tk::Font::Read(name), nullptr) << name;
    }
    EXPECT_EQ(tk::Font::Read("absent"), nullptr);
    // A hostile file naming the face the default data set carries.
    std::filesystem::create_symlink(kTestFace, dir / "DejaVuSans.ttf");
    std::filesystem::copy_file(FixturePath("hostile/font/font-spacing-1e30.met"), dir / "hostile.met");
    EXPECT_EQ(tk::Font::Read("hostile"), nullptr);
    // A comment line, a blank line and a face name in another case are all accepted, and "GOOD"
    // below must find good.met.
    std::ofstream(dir / "relative.met") << "tavrinox-font 1\n# the face beside it, any case\nface face.TTF\n\nheight 20\n";
    for (const char* name : {"GOOD", "relative"}) EXPECT_NE(tk::Font::Read(name), nullptr) << name;
    auto font = tk::Font::Read("good");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetHeight(), 14.0f);
    const float w14 = font->GetStringWidth("Tavrinox", 14);
    EXPECT_GT(w14, 40.0f);
    EXPECT_LT(w14, 80.0f);
    EXPECT_NEAR(font->GetStringWidth("Tavrinox", 28), 2 * w14, 0.01f);
    EXPECT_EQ(font->GetStringWidth("", 14), 0.0f);
    EXPECT_EQ(font->GetStringWidth("\x01\x7f", 14), 0.0f) << "characters without a glyph take no room";
    // The width is the plain sum of the advances: "AV", a pair that fonts commonly kern, gets no
    // correction.
    EXPECT_NEAR(font->GetStringWidth("AV", 14), font->GetStringWidth("A", 14) + font->GetStringWidth("V", 14), 1e-4f);
    WriteTestFont(dir.string(), "spaced", 14, "spacing 2\n");
    auto spaced = tk::Font::Read("spaced");
    ASSERT_TRUE(spaced);
    // Spacing is added once per character, the last included, and grows with the size: 8
    // characters x 2 = 16 at height 14, and 32 at height 28.
    EXPECT_NEAR(spaced->GetStringWidth("Tavrinox", 14), w14 + 16, 0.01f);
    EXPECT_NEAR(spaced->GetStringWidth("Tavrinox", 28), 2 * w14 + 32, 0.01f);
}

TEST_F(Draw2DTest, TextStandsOnItsBaseLineInTheBrushColour) {
    ASSERT_TRUE(tk::FontSetPath(dir.string() + "/"));
    WriteTestFont(dir.string(), "sans", 14);
    auto font = tk::Font::Read("sans");
    ASSERT_TRUE(font);
    ASSERT_TRUE(tk::Open(camera.get()));
    // One toolkit unit is now one pixel, with y running upwards from the bottom: y = 400 is pixel
    // row 600 - 400 = 200.
    tk::DeviceSetMetric(0, 0, 800, 600);
    tk::Brush brush;
    brush.SetRGBA(kRed, kRed, kRed, kRed);
    EXPECT_FALSE(font->Show("HHH", 14, {100, 400}, brush)) << "the device camera is not in update";
    BeginFrame();
    EXPECT_TRUE(font->Show("HHH", 14, {100, 400}, brush));  // base line at pixel row 200
    ASSERT_TRUE(tk::CTMPush());
    // The transformation set last acts first on a point: (50, 200) is scaled to (100, 400), then
    // moved to (100, 300). In the other order it would land at (100, 200).
    tk::CTMTranslate(0, -100);
    tk::CTMScale(2, 2);
    EXPECT_TRUE(font->Show("HHH", 14, {50, 200}, brush));  // at (100, 300), twice the size
    ASSERT_TRUE(tk::CTMPop());
    EXPECT_FALSE(tk::CTMPop()) << "the bottom entry stays";
    EndFrame();
    const Image shot = Grab("draw2d_text");
    const int width = static_cast<int>(font->GetStringWidth("HHH", 14));
    EXPECT_GT(Lit(shot, 100, 185, 100 + width, 200), 60) << "ink above the base line";
    EXPECT_GT(Lit(shot, 100, 199, 100 + width, 200), 5) << "the stems reach the base line";
    EXPECT_EQ(Lit(shot, 90, 200, 100 + width + 10, 215), 0) << "nothing below the base line";
    EXPECT_EQ(Lit(shot, 80, 180, 100, 200), 0) << "nothing left of the start";
    EXPECT_EQ(Lit(shot, 100 + width + 1, 180, 100 + width + 20, 200), 0) << "nothing past the width";
    // Glyph edges are only partly covered and so darker; the brightest pixel stands for full
    // coverage and must be the brush colour itself.
    RGBA brightest = kBlack;
    for (int y = 185; y < 200; ++y)
        for (int x = 100; x < 100 + width; ++x)
            if (PixelAt(shot, x, y).r > brightest.r) brightest = PixelAt(shot, x, y);
    EXPECT_TRUE(Near(brightest, kRed, 1)) << "fully covered pixels take the brush colour: " << Show(brightest);
    const int small = Lit(shot, 100, 185, 100 + width, 200);
    // Twice the size in both directions gives about four times the lit pixels. The margin of one
    // small count allows for edges that fall differently on the pixel grid.
    EXPECT_NEAR(Lit(shot, 100, 270, 100 + 2 * width, 300), 4 * small, small) << "scaled by the transformation";
    EXPECT_EQ(Lit(shot, 90, 300, 300, 320), 0) << "the scaled text stands on its base line too";
}

TEST_F(Draw2DTest, RectanglePathsAreStrokedAsOutlinesInTheBrushCorners) {
    ASSERT_TRUE(tk::Open(camera.get()));
    tk::DeviceSetMetric(0, 0, 800, 600);
    tk::Brush brush;
    brush.SetRGBA(kRed, kGreen, kBlue, kWhite);
    // The lower edge lies at y = 20, the border between rows 579 and 580, so the stroke spans
    // 579.375 to 580.625 and takes in the centres of those two rows only. Both are expected in
    // full colour, not dimmed by partial coverage.
    brush.SetWidth(1.25f);
    auto outline = tk::Path::Create();
    outline->Rect(20, 20, 760, 560);
    auto square = tk::Path::Create();
    square->Rect(150, 400, 50, 50);  // pixels 100 to 250 across and down when filled
    BeginFrame();
    EXPECT_TRUE(outline->Stroke(brush));
    // Half of the width, 50 units, goes to either side of each edge. That closes the 50-unit
    // interior and pushes the outside from 150 out to 100 and from 200 out to 250.
    brush.SetWidth(100);  // wider than the square: it comes out filled
    EXPECT_TRUE(square->Stroke(brush));
    // Half the metric: toolkit units are two pixels.
    tk::DeviceSetMetric(0, 0, 400, 300);
    brush.SetRGBA(kWhite, kWhite, kWhite, kWhite);
    brush.SetWidth(1);
    auto small = tk::Path::Create();
    small->Rect(200, 50, 50, 50);  // pixels 400 to 500 across, 400 to 500 down
    EXPECT_TRUE(small->Stroke(brush));
    EndFrame();
    const Image shot = Grab("draw2d_paths");
    struct Probe {
        int x, y;
        RGBA colour;
        const char* what;
    };
    // Halfway along an edge the two corner colours mix evenly: blue and white give (128, 128, 255)
    // on the lower edge, red and blue give (128, 0, 128) on the left one.
    const Probe probes[] = {
        {400, 579, {128, 128, 255, 255}, "lower edge, upper pixel row"},
        {400, 580, {128, 128, 255, 255}, "lower edge, lower pixel row"},
        {400, 578, kBlack, "above the lower edge"},
        {400, 581, kBlack, "below the lower edge"},
        {19, 300, {128, 0, 128, 255}, "left edge"},
        {18, 300, kBlack, "left of the left edge"},
        {400, 300, kBlack, "inside the outline"},
        {100, 100, kRed, "filled square, top left"},
        {249, 100, kGreen, "filled square, top right"},
        {100, 249, kBlue, "filled square, bottom left"},
        {249, 249, kWhite, "filled square, bottom right"},
        {450, 400, kWhite, "top edge at twice the scale"},
        {450, 398, kBlack, "above it"},
        {450, 450, kBlack, "inside it"},
    };
    for (const Probe& p : probes) {
        const RGBA got = PixelAt(shot, p.x, p.y);
        EXPECT_TRUE(Near(got, p.colour, 3)) << p.what << ": " << Show(got);
    }
}
