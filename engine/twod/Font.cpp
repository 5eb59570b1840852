/*
 * Loads a font from a small metrics file and a face, and draws text with it in toolkit units. Read
 * checks the text through ParseMetrics, copies the settings into the Font and calls Render, which
 * packs the glyphs into one atlas. Glyph sizes and advances stay in atlas pixels, and
 * GetStringWidth and Show scale them by the requested height over the em size in pixels. Those two
 * must advance alike, since Show spreads the brush over the width that GetStringWidth gives.
 */
#include "engine/twod/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/render/Context.h"
#include "platform/FilePath.h"

namespace engine::toolkit2d {
namespace {

constexpr std::size_t kMaxMetricsBytes = 64 * 1024;
// Taller than the toolkit's whole 800 x 600 raster makes no sense.
constexpr float kMaxHeight = 1000.0f;
// Clear texels on each side of a glyph, so filtered sampling at its edge does not pick up a
// neighbour.
constexpr int kPadding = 1;

bool Rendered(unsigned code) { return (code >= 32 && code <= 126) || (code >= 160 && code <= 255); }

std::string Trim(const std::string& s) {
    // Carriage returns count as blanks, so files with Windows line ends parse too.
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// One number and nothing after it.
template <typename T>
bool ReadValue(const std::string& text, T& value) {
    std::istringstream in(text);
    in >> value;
    // Tested before the blanks are skipped, because skipping at the end of the text can itself set
    // the fail bit. "12 " passes, while "12 px" fails since characters remain.
    if (in.fail()) return false;
    in >> std::ws;
    return in.eof();
}

}  // namespace

// The settings may come in any order, and a repeated one overwrites the earlier value. On false, m
// may already be partly filled, so the caller must discard it.
bool Font::ParseMetrics(const std::string& text, Metrics& m) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || Trim(line) != "tavrinox-font 1") return false;
    bool haveHeight = false, havePixels = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto gap = line.find_first_of(" \t");
        const std::string key = line.substr(0, gap);
        // Only the first gap splits the line, so a face's file name may contain blanks. A key
        // alone gets an empty value, which the number keys reject at once and "face" at the final
        // check.
        const std::string value = gap == std::string::npos ? std::string() : Trim(line.substr(gap));
        if (key == "face") {
            m.face = value;
        } else if (key == "height") {
            // Written as a negated range so that a NaN, for which every comparison is false, is
            // refused as well.
            if (!ReadValue(value, m.height) || !(m.height > 0.0f && m.height <= kMaxHeight)) return false;
            haveHeight = true;
        } else if (key == "pixels") {
            if (!ReadValue(value, m.pixels) || m.pixels < 4 || m.pixels > 128) return false;
            havePixels = true;
        } else if (key == "spacing") {
            if (!ReadValue(value, m.spacing)) return false;
        } else {
            return false;
        }
    }
    // At most one em of extra advance either way.
    if (m.face.empty() || !haveHeight || !(std::fabs(m.spacing) <= m.height)) return false;
    // Done after the loop, when the height is known wherever its line stood: 12.4 gives 12, 2
    // gives 4 and 600 gives 128.
    if (!havePixels) m.pixels = std::clamp(static_cast<int>(std::lround(m.height)), 4, 128);
    return true;
}

std::unique_ptr<Font> Font::Read(const std::string& name) {
    if (!EngineStarted() || name.empty()) return nullptr;
    const std::string folder = FontGetPath();
    const std::string path = platform::ResolvePath(folder + name + ".met");
    if (!platform::FileExists(path)) return nullptr;
    std::ifstream file(path, std::ios::binary);
    // One byte over the limit, so a file that is too long shows up as a count above it rather than
    // being cut off unnoticed.
    std::string text(kMaxMetricsBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.gcount() > static_cast<std::streamsize>(kMaxMetricsBytes)) return nullptr;
    text.resize(static_cast<std::size_t>(file.gcount()));
    Metrics m;
    if (!ParseMetrics(text, m)) return nullptr;
    // ParseMetrics has refused an empty face, so the first character exists.
    const std::string facePath = platform::ResolvePath(m.face[0] == '/' ? m.face : folder + m.face);
    std::unique_ptr<Font> font(new Font());
    // Render uses pixels_, so the settings must be in place before it is called.
    font->height_ = m.height;
    font->pixels_ = m.pixels;
    font->spacing_ = m.spacing;
    if (!font->Render(facePath)) return nullptr;
    return font;
}

// Works in two stages: it copies out the bitmaps while the face is open, then packs them. The
// atlas height is known only after packing, so the pixels are placed in a last pass.
bool Font::Render(const std::string& facePath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face = nullptr;
    struct Bitmap {
        unsigned code;
        int w, h;
        std::vector<std::uint8_t> coverage;
    };
    std::vector<Bitmap> bitmaps;
    bool ok = FT_New_Face(library, facePath.c_str(), 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels_)) == 0;
    if (ok) {
        // FreeType gives these in 1/64 pixel, so 832 means 13. The descender is normally negative
        // and is turned into a distance below the base line.
        ascent_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        descent_ = -static_cast<float>(face->size->metrics.descender) / 64.0f;
        for (unsigned code = 0; code < 256; ++code) {
            // A skipped character keeps present false, which is how the drawing code knows to
            // ignore it.
            if (!Rendered(code) || FT_Get_Char_Index(face, code) == 0) continue;
            if (FT_Load_Char(face, code, FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face->glyph;
            Glyph& glyph = glyphs_[code];
            glyph.present = true;
            glyph.left = g->bitmap_left;
            glyph.top = g->bitmap_top;
            glyph.advance = static_cast<float>(g->advance.x) / 64.0f;
            Bitmap b{code, 0, 0, {}};
            // A bitmap in another pixel mode keeps a size of 0 by 0: the character moves the pen
            // but draws nothing.
            if (g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                b.w = static_cast<int>(g->bitmap.width);
                b.h = static_cast<int>(g->bitmap.rows);
                // The next load reuses the glyph slot, so the coverage is copied, row by row
                // because the pitch may differ from the width.
                b.coverage.resize(static_cast<std::size_t>(b.w) * b.h);
                for (int row = 0; row < b.h; ++row)
                    std::copy_n(g->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * g->bitmap.pitch, b.w,
                                b.coverage.begin() + static_cast<std::ptrdiff_t>(row) * b.w);
            }
            bitmaps.push_back(std::move(b));
        }
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return false;

    // Shelf packing, in code order, into an atlas 16 em cells wide.
    int width = 64;
    while (width < 16 * (pixels_ + 2 * kPadding) && width < 4096) width *= 2;
    // With 32 pixels per em the wanted width is 16 * 34 = 544, which the doubling takes to 1024.
    int x = 0, y = 0, shelf = 0;
    for (const Bitmap& b : bitmaps) {
        const int cellW = b.w + 2 * kPadding, cellH = b.h + 2 * kPadding;
        // A full shelf is closed and the next one starts below its tallest cell. A 7 x 9 bitmap
        // takes a 9 x 11 cell.
        if (x + cellW > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        Glyph& g = glyphs_[b.code];
        g.x = x + kPadding;
        g.y = y + kPadding;
        g.w = b.w;
        g.h = b.h;
        x += cellW;
        shelf = std::max(shelf, cellH);
    }
    Image atlas;
    atlas.width = width;
    // At least one row, so a face with no usable glyphs still gives a valid image size.
    atlas.height = std::max(1, y + shelf);
    atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 255);
    for (std::size_t i = 3; i < atlas.rgba.size(); i += 4) atlas.rgba[i] = 0;
    for (const Bitmap& b : bitmaps) {
        const Glyph& g = glyphs_[b.code];
        for (int row = 0; row < b.h; ++row)
            for (int col = 0; col < b.w; ++col)
                atlas.rgba[(static_cast<std::size_t>(g.y + row) * atlas.width + g.x + col) * 4 + 3] =
                    b.coverage[static_cast<std::size_t>(row) * b.w + col];
    }
    // Read drops the font when this is null, so Show can use the atlas without a check.
    atlas_ = Raster::FromImage(atlas);
    return atlas_ != nullptr;
}

float Font::GetStringWidth(std::string_view text, float height) const {
    const float scale = height / static_cast<float>(pixels_);
    // The spacing is given at the font's own height: 2 units at height 20 become 1 when drawn at
    // 10. It is added after the last character too.
    const float spacing = spacing_ * height / height_;
    float width = 0.0f;
    for (const char c : text) {
        // The cast matters, because a plain char may be signed and bytes above 127 would index
        // below the array.
        const Glyph& g = glyphs_[static_cast<unsigned char>(c)];
        if (g.present) width += g.advance * scale + spacing;
    }
    return width;
}

bool Font::Show(std::string_view text, float height, const glm::vec2& anchor, const Brush& brush) {
    const float scale = height / static_cast<float>(pixels_);
    const float spacing = spacing_ * height / height_;
    const float boxWidth = GetStringWidth(text, height);
    // Toolkit y grows upwards, so the box's top lies above the anchor and fy runs from 0 there to
    // 1 at the descender.
    const float boxTop = anchor.y + ascent_ * scale;
    const float boxHeight = (ascent_ + descent_) * scale;
    float z = 0.0f, recipZ = 1.0f;
    LayerScreenDepth(z, recipZ);
    const float aw = static_cast<float>(atlas_->Width()), ah = static_cast<float>(atlas_->Height());
    bool ok = true;
    // Declared outside the batch loop, so the pen carries on from one batch to the next.
    float pen = anchor.x;
    // 16-bit indices: at most 8192 glyphs a batch.
    for (std::size_t start = 0; start < text.size() && ok; start += 8192) {
        vertices_.clear();
        indices_.clear();
        const std::size_t end = std::min(text.size(), start + 8192);
        for (std::size_t i = start; i < end; ++i) {
            const Glyph& g = glyphs_[static_cast<unsigned char>(text[i])];
            if (!g.present) continue;
            // A space has no bitmap and adds no quad, yet the pen still moves below.
            if (g.w > 0 && g.h > 0) {
                const float left = pen + static_cast<float>(g.left) * scale;
                const float top = anchor.y + static_cast<float>(g.top) * scale;
                const float right = left + static_cast<float>(g.w) * scale;
                const float bottom = top - static_cast<float>(g.h) * scale;
                const float u0 = static_cast<float>(g.x) / aw, u1 = static_cast<float>(g.x + g.w) / aw;
                const float v0 = static_cast<float>(g.y) / ah, v1 = static_cast<float>(g.y + g.h) / ah;
                // A full batch has 8192 * 4 = 32768 vertices, so the highest index is 32767.
                const auto base = static_cast<std::uint16_t>(vertices_.size());
                const glm::vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
                for (int k = 0; k < 4; ++k) {
                    const glm::vec2 p = ToRaster(corners[k]);
                    // Measured over the whole text, not the glyph or the batch, so a gradient runs
                    // on unbroken: a corner 25 units into a box 100 wide gets 0.25. Glyphs that
                    // overhang the box can give values outside 0 to 1.
                    const float fx = boxWidth > 0.0f ? (corners[k].x - anchor.x) / boxWidth : 0.0f;
                    const float fy = boxHeight > 0.0f ? (boxTop - corners[k].y) / boxHeight : 0.0f;
                    vertices_.push_back({p.x, p.y, z, recipZ, brush.ColourAt(fx, fy), us[k], vs[k]});
                }
                indices_.insert(indices_.end(), {base, static_cast<std::uint16_t>(base + 1),
                                                 static_cast<std::uint16_t>(base + 2), base,
                                                 static_cast<std::uint16_t>(base + 2),
                                                 static_cast<std::uint16_t>(base + 3)});
            }
            pen += g.advance * scale + spacing;
        }
        ok = DrawTriangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()), atlas_.get());
    }
    return ok;
}

}  // namespace engine::toolkit2d
