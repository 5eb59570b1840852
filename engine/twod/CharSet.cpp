/*
 * Rasterises a monospace face into one atlas raster and prints text from it as textured quads.
 * Create builds the atlas once through OpenFace and RenderGlyphs; after that FreeType and
 * fontconfig are no longer needed. Print turns each byte into a cell of the atlas grid and draws
 * two layers, background then glyphs, reusing the member vertex and index buffers as scratch
 * space. Colours live in the vertices, so the atlas does not depend on them.
 */
#include "engine/twod/CharSet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/render/Context.h"
#include "engine/render/RenderStateScope.h"
#include "platform/FilePath.h"

namespace engine {
namespace {

// A character's code gives its cell directly, 16 to a row, so the atlas is 16 * 8 = 128 pixels
// wide and 8 * 14 = 112 high.
constexpr int kColumns = 16;
constexpr int kRows = 8;  // 128 character codes

// The file of the face fontconfig finds closest to the data set's family or a monospace one;
// empty when fontconfig knows no font at all.
std::string FontconfigMonospace() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono,monospace"))) {
        // Both substitutions must run before FcFontMatch, which expects a pattern completed by
        // them.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            // The string belongs to the match, so it is copied into path before the pattern is
            // destroyed.
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

// Opens the data set's monospace face, else fontconfig's.
bool OpenFace(FT_Library library, FT_Face& face) {
    const std::string own = platform::ResolvePath(CharSet::kDataSetFace);
    // FreeType returns 0 for success. A file that exists but does not open as a face also falls
    // through to fontconfig.
    if (platform::FileExists(own) && FT_New_Face(library, own.c_str(), 0, &face) == 0) return true;
    const std::string system = FontconfigMonospace();
    if (!system.empty() && FT_New_Face(library, system.c_str(), 0, &face) == 0) return true;
    // Without a face the engine does not open and the view stays blank: say why.
    std::fprintf(stderr, "Tavrinox: no face for the debug text: %s is missing and no system font was found\n",
                 CharSet::kDataSetFace);
    return false;
}

// Rasterises the monospace face once into a white atlas whose alpha is the coverage.
bool RenderGlyphs(Image& atlas) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face = nullptr;
    bool ok = OpenFace(library, face);
    // A width of 0 means the same as the height, here a 13 pixel em in a cell 14 pixels high.
    if (ok) ok = FT_Set_Pixel_Sizes(face, 0, 13) == 0;
    if (ok) {
        atlas.width = kColumns * CharSet::kGlyphWidth;
        atlas.height = kRows * CharSet::kGlyphHeight;
        atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 255);
        for (std::size_t i = 3; i < atlas.rgba.size(); i += 4) atlas.rgba[i] = 0;
        // Rows are counted down from the cell's top, so a glyph whose bitmap_top is 9 starts at
        // row 11 - 9 = 2, and three rows are left for descenders.
        const int baseline = 11;
        for (int code = 32; code < 127; ++code) {
            // A character that fails to load leaves its cell transparent and does not fail the
            // atlas.
            if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face->glyph;
            // 'A' is 65: column 1, row 4, so its cell starts at pixel (8, 56).
            const int cellX = (code % kColumns) * CharSet::kGlyphWidth;
            const int cellY = (code / kColumns) * CharSet::kGlyphHeight;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int x = g->bitmap_left + static_cast<int>(col);
                    const int y = baseline - g->bitmap_top + static_cast<int>(row);
                    // Clips what overhangs the cell, which would otherwise show up in a
                    // neighbouring character.
                    if (x < 0 || x >= CharSet::kGlyphWidth || y < 0 || y >= CharSet::kGlyphHeight) continue;
                    const std::uint8_t a = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    const std::size_t at = (static_cast<std::size_t>(cellY + y) * atlas.width + cellX + x) * 4 + 3;
                    atlas.rgba[at] = std::max(atlas.rgba[at], a);
                }
            }
        }
    }
    // The face goes first, because closing the library also frees the faces it still owns.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

void Quad(std::vector<Im2DVertex>& v, std::vector<std::uint16_t>& idx, float x, float y, RGBA c, float u0, float v0,
          float u1, float v1) {
    // Taken before the four corners are added, so the indices point at this quad. The caller must
    // keep the vector short enough for 16 bits.
    const auto base = static_cast<std::uint16_t>(v.size());
    const float w = CharSet::kGlyphWidth, h = CharSet::kGlyphHeight;
    const float z = Im2DGetNearScreenZ();
    v.push_back({x, y, z, 1.0f, c, u0, v0});
    v.push_back({x + w, y, z, 1.0f, c, u1, v0});
    v.push_back({x + w, y + h, z, 1.0f, c, u1, v1});
    v.push_back({x, y + h, z, 1.0f, c, u0, v1});
    idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                           static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}

}  // namespace

std::unique_ptr<CharSet> CharSet::Create(const RGBA& foreground, const RGBA& background) {
    if (!EngineStarted()) return nullptr;
    Image atlas;
    if (!RenderGlyphs(atlas)) return nullptr;
    std::unique_ptr<CharSet> set(new CharSet());
    set->glyphs_ = Raster::FromImage(atlas);
    if (!set->glyphs_) return nullptr;
    set->SetColours(foreground, background);
    return set;
}

// Takes effect at the next Print, without a new atlas.
void CharSet::SetColours(const RGBA& foreground, const RGBA& background) {
    foreground_ = foreground;
    background_ = background;
}

bool CharSet::Print(const std::string& text, int x, int y) {
    const OverlayStateScope overlay;
    bool ok = true;
    // At most 8192 glyphs per call keep the 16-bit indices in range.
    for (std::size_t start = 0; start < text.size() && ok; start += 8192) {
        const std::size_t end = std::min(text.size(), start + 8192);
        for (int pass = 0; pass < 2 && ok; ++pass) {
            vertices_.clear();
            indices_.clear();
            for (std::size_t i = start; i < end; ++i) {
                // Counted from the start of the text, not of the batch, so a second batch goes on
                // where the first ended.
                const float px = static_cast<float>(x + static_cast<int>(i) * kGlyphWidth);
                // The top bit is dropped, so byte 0xC1 prints as 'A'. Control codes, a line break
                // included, have blank cells: they show background and take one cell.
                const auto code = static_cast<unsigned char>(text[i]) & 0x7F;
                const float u0 = static_cast<float>(code % kColumns) / kColumns;
                const float v0 = static_cast<float>(code / kColumns) / kRows;
                // All backgrounds of a batch are drawn before its glyphs. The glyph pass maps 'A'
                // to u0 = 1 / 16 and v0 = 4 / 8.
                if (pass == 0)
                    Quad(vertices_, indices_, px, static_cast<float>(y), background_, 0, 0, 0, 0);
                else
                    Quad(vertices_, indices_, px, static_cast<float>(y), foreground_, u0, v0, u0 + 1.0f / kColumns,
                         v0 + 1.0f / kRows);
            }
            RenderStateSet(RsTextureRaster, pass == 0 ? 0 : reinterpret_cast<std::uintptr_t>(glyphs_.get()));
            ok = Im2DRenderIndexedPrimitive(PrimitiveType::TriList, vertices_.data(), static_cast<int>(vertices_.size()),
                                            indices_.data(), static_cast<int>(indices_.size()));
        }
    }
    // Empty text draws nothing and counts as success; the first failed draw ends the loop.
    return ok;
}

}  // namespace engine
