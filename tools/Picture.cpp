/*
 * Draws small pictures in memory, three bytes a pixel with the top row first, and writes them as
 * 24-bit BMP files. Rectangles, blends and text end up in Set, which drops points outside the
 * picture and limits channels to 0 to 255. Random is a small seeded generator, and NoisePicture
 * uses it to vary a plain colour.
 */
#include "tools/Picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace tools {
namespace {

int Clamp(int v) { return std::clamp(v, 0, 255); }

// BMP numbers go low byte first, whatever the machine's own order: 0x1234 is written as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Seven rows of five bits, the leftmost pixel in bit 4.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};

// J, Q and the digits 4 to 9 have no entry; DrawText leaves a gap for them.
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph* Find(char c) {
    // toupper needs a value in unsigned char's range, so a negative char is converted first.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == u) return &g;
    return nullptr;
}

}  // namespace

// Sizes below 1 become 1, so no picture is empty. The buffer is sized from the two members, which
// therefore have to be declared before rgb_.
Picture::Picture(int width, int height, Colour fill)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      rgb_(static_cast<std::size_t>(width_) * height_ * 3) {
    FillRect(0, 0, width_, height_, fill);
}

Colour Picture::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // In a picture 64 wide, pixel (2, 1) starts at byte (64 + 2) * 3 = 198.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

void Picture::Set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    rgb_[i] = static_cast<std::uint8_t>(Clamp(c.r));
    rgb_[i + 1] = static_cast<std::uint8_t>(Clamp(c.g));
    rgb_[i + 2] = static_cast<std::uint8_t>(Clamp(c.b));
}

void Picture::Blend(int x, int y, Colour c, float amount) {
    const Colour o = Get(x, y);
    const float a = std::clamp(amount, 0.0f, 1.0f);
    Set(x, y, {static_cast<int>(o.r + (c.r - o.r) * a), static_cast<int>(o.g + (c.g - o.g) * a),
               static_cast<int>(o.b + (c.b - o.b) * a)});
}

void Picture::FillRect(int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Set(i, j, c);
}

// Five pixels and a gap per character, counting the gap after the last one: "REPLAY" at scale 3
// gives 108.
int Picture::TextWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale; }

void Picture::DrawText(const std::string& text, int x, int y, int scale, Colour c) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const Glyph* g = Find(text[k]);
        // k moves on all the same, so the text keeps the width that TextWidth gives.
        if (!g) continue;
        const int left = x + static_cast<int>(k) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row] & (0x10 >> col)) FillRect(left + col * scale, y + row * scale, scale, scale, c);
    }
}

bool Picture::WriteBmp(const std::string& path) const {
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height_);
    std::vector<std::uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte picture header, and so also the offset of the
    // pixels. The fields below must keep their order and widths.
    out.reserve(54 + pixels);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixels);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width_));
    Put32(out, static_cast<std::uint32_t>(height_));  // positive: bottom row first
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // no compression
    Put32(out, pixels);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
            // The file wants blue first, while the buffer holds red first.
            out.push_back(rgb_[i + 2]);
            out.push_back(rgb_[i + 1]);
            out.push_back(rgb_[i]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < stride; ++pad) out.push_back(0);
    }
    // Binary mode keeps newline bytes from being changed on Windows. The folder must exist
    // already; if opening fails, the write does nothing and the result is false.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file.flush());
}

// A state of 0 would stay 0 for good, as the steps merely mix the state with shifted copies of
// itself.
std::uint32_t Random::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// A float holds 24 bits exactly; both 0 and 1 can come out.
float Random::Unit() { return static_cast<float>(Next() & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

float Random::Signed() { return Unit() * 2.0f - 1.0f; }

Picture NoisePicture(int width, int height, Colour base, int spread, std::uint32_t seed) {
    Picture p(width, height);
    Random r(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One offset for the three channels lightens or darkens without tinting. The cast cuts
            // towards zero, so a spread of 4 gives -3 to 3, and 4 or -4 just at the extremes.
            const int n = static_cast<int>(r.Signed() * spread);
            p.Set(x, y, {base.r + n, base.g + n, base.b + n});
        }
    return p;
}

}  // namespace tools
