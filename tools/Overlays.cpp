#include "tools/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/Picture.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

struct FlareElement {
    float distance, size, alpha;
    const char* texture;
    const char* mask;
};

// Along the line from the sun through the screen centre: the glow on the sun, then rings
// and discs of decreasing size, one beyond the centre.
constexpr FlareElement kFlare[] = {
    {0.0f, 1.6f, 0.9f, "flare1", "flare1m"},  {0.25f, 0.5f, 0.5f, "flare2", "flare2m"},
    {0.45f, 0.3f, 0.6f, "flare3", "flare3m"}, {0.7f, 0.8f, 0.35f, "flare4", "flare4m"},
    {1.0f, 0.4f, 0.5f, "flare2", "flare2m"},  {1.3f, 1.0f, 0.3f, "flare3", "flare3m"},
};

// The statistics panel: a title bar over a small pitch cut into the three zones whose cells
// the heads-up display fills. Its cells are 24 x 14 pixels, centred 55, 105 and 163 pixels
// from the left, their tops 35, 60 and 93 pixels down: the pitch holds all of them with room
// to spare, its goals at the height of the middle row.
constexpr int kPanelW = 216, kPanelH = 120;

Picture StatsPanel() {
    Picture p(kPanelW, kPanelH, {18, 34, 70});
    p.FillRect(0, 0, kPanelW, 16, {40, 70, 140});
    const int left = 30, right = 190, top = 24, bottom = 112, middle = (top + bottom) / 2;
    p.FillRect(left, top, right - left, bottom - top, {40, 110, 50});
    const Colour line{220, 230, 220};
    p.FillRect(left, top, right - left, 1, line);
    p.FillRect(left, bottom - 1, right - left, 1, line);
    p.FillRect(left, top, 1, bottom - top, line);
    p.FillRect(right - 1, top, 1, bottom - top, line);
    for (const int x : {80, 134}) p.FillRect(x, top, 1, bottom - top, {150, 190, 150});
    p.FillRect(left - 4, middle - 12, 4, 24, line);
    p.FillRect(right, middle - 12, 4, 24, line);
    return p;
}

// Opaque inside the rounded rectangle, clear outside.
Picture RoundedMask(int w, int h, int radius) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x < radius ? radius - x : x >= w - radius ? x - (w - radius - 1) : 0;
            const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
            const int v = dx * dx + dy * dy <= radius * radius ? 255 : 0;
            p.Set(x, y, {v, v, v});
        }
    return p;
}

constexpr int kReplayW = 124, kReplayH = 36;

Picture ReplaySign() {
    Picture p(kReplayW, kReplayH, {190, 20, 30});
    p.FillRect(0, 0, kReplayW, 3, {255, 247, 153});
    p.FillRect(0, kReplayH - 3, kReplayW, 3, {255, 247, 153});
    const std::string text = "REPLAY";
    p.DrawText(text, (kReplayW - Picture::TextWidth(text, 3)) / 2 + 1, 8, 3, {255, 255, 255});
    return p;
}

// How much of a round glow shows at (x, y): it falls from the centre with the given
// sharpness, or, for a ring, from the ring's radius (a fraction of the glow's).
float GlowShare(int size, int x, int y, float sharpness, float ring) {
    const float r = size * 0.5f;
    const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
    if (ring > 0) return std::max(0.0f, 1.0f - std::abs(d - ring) * 8.0f) * (d < 1 ? 1.0f : 0.0f);
    return std::pow(std::max(0.0f, 1.0f - d), sharpness);
}

// A glow drawn by adding light: the colour itself fades.
Picture Glow(int size, Colour c, float sharpness) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float v = GlowShare(size, x, y, sharpness, 0);
            p.Set(x, y, {static_cast<int>(c.r * v), static_cast<int>(c.g * v), static_cast<int>(c.b * v)});
        }
    return p;
}

// A glow drawn by alpha blending: one colour throughout, the fade in its mask alone, so its
// rims tint what lies under them and never darken it.
Picture GlowMask(int size, float sharpness, float ring) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int v = static_cast<int>(255 * GlowShare(size, x, y, sharpness, ring));
            p.Set(x, y, {v, v, v});
        }
    return p;
}

Picture Grey(const Picture& p) {
    Picture g(p.Width(), p.Height());
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const Colour c = p.Get(x, y);
            const int v = std::max({c.r, c.g, c.b});
            g.Set(x, y, {v, v, v});
        }
    return g;
}

struct FlareSprite {
    int size;
    Colour colour;
    float sharpness, ring;
};

constexpr FlareSprite kFlareSprites[] = {
    {64, {255, 240, 200}, 2.0f, 0}, {64, {140, 200, 255}, 0, 0.75f},
    {32, {255, 180, 120}, 0.7f, 0}, {64, {170, 255, 170}, 0, 0.6f},
};

}  // namespace

std::string FlareDefinition() {
    std::string text = "50.0\n0.45\n" + std::to_string(std::size(kFlare)) + "\n";
    for (const FlareElement& e : kFlare) {
        char line[80];
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f %s %s\n", e.distance, e.size, e.alpha, e.texture, e.mask);
        text += line;
    }
    return text;
}

bool WriteOverlays(const std::string& folder) {
    const fs::path textures = fs::path(folder) / "textures";
    const fs::path misc = fs::path(folder) / "misc";
    std::error_code ec;
    fs::create_directories(textures, ec);
    fs::create_directories(misc, ec);
    if (ec) return false;
    const auto bmp = [&](const Picture& p, const std::string& name) { return p.WriteBmp((textures / (name + ".bmp")).string()); };
    const Picture corona = Glow(64, {255, 250, 230}, 1.6f);
    bool ok = bmp(StatsPanel(), "FieldStats01") && bmp(RoundedMask(kPanelW, kPanelH, 8), "FieldStats01Mask") &&
              bmp(ReplaySign(), "Replay") && bmp(RoundedMask(kReplayW, kReplayH, 6), "ReplayMask") &&
              bmp(corona, "corona") && bmp(Grey(corona), "coronam");
    for (std::size_t i = 0; i < std::size(kFlareSprites) && ok; ++i) {
        const FlareSprite& f = kFlareSprites[i];
        const std::string name = "flare" + std::to_string(i + 1);
        ok = bmp(Picture(f.size, f.size, f.colour), name) && bmp(GlowMask(f.size, f.sharpness, f.ring), name + "m");
    }
    if (!ok) return false;
    std::ofstream out(misc / "flares.dat");
    out << FlareDefinition();
    return static_cast<bool>(out.flush());
}

}  // namespace tools
