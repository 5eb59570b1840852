#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Raster.h"
#include "engine/twod/Toolkit2D.h"

namespace engine::toolkit2d {

// A font of the 2D toolkit, read by name from the font folder: "<name>.met", a metrics file
// of text lines, one setting a line:
//
//   tavrinox-font 1     the first line: the format and its version
//   face <file>         the TrueType or OpenType face, a path from the font folder or absolute
//   height <units>      the font's height in toolkit units: its em size when drawn at it,
//                       above 0 and at most 1000
//   pixels <n>          optional: the em size in atlas pixels, 4 to 128 (default: the height
//                       rounded, at least 4)
//   spacing <units>     optional: extra advance after each character at the font's height,
//                       at most the height either way (default 0)
//
// Blank lines and lines that start with '#' are skipped; any other line, a missing face or
// height, or a face FreeType cannot open make the file bad. The face's glyphs for the
// Latin-1 characters 32 to 126 and 160 to 255 are rendered once into an atlas raster. Text
// bytes are taken as Latin-1; a character without a glyph draws nothing and takes no room.
class Font {
public:
    // Null when the file is missing or bad, or the engine is not started.
    static std::unique_ptr<Font> Read(const std::string& name);

    // What a metrics file says; ParseMetrics is false for a bad text.
    struct Metrics {
        std::string face;
        float height = 0.0f;
        int pixels = 0;
        float spacing = 0.0f;
    };
    static bool ParseMetrics(const std::string& text, Metrics& metrics);

    float GetHeight() const { return height_; }
    // The advance of the text drawn at the height, in toolkit units.
    float GetStringWidth(std::string_view text, float height) const;
    // Draws the text at the height with its base line starting at the anchor (toolkit
    // units), coloured by the brush over the text's box from ascender to descender.
    bool Show(std::string_view text, float height, const glm::vec2& anchor, const Brush& brush);

    const Raster* GetAtlas() const { return atlas_.get(); }

private:
    struct Glyph {
        bool present = false;
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas
        int left = 0, top = 0;           // bearings from the pen on the base line, y up
        float advance = 0.0f;            // atlas pixels
    };
    Font() = default;
    bool Render(const std::string& facePath);

    float height_ = 0.0f;
    int pixels_ = 0;
    float spacing_ = 0.0f;
    float ascent_ = 0.0f, descent_ = 0.0f;  // atlas pixels above and below the base line
    std::array<Glyph, 256> glyphs_{};
    std::unique_ptr<Raster> atlas_;
    std::vector<Im2DVertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

}  // namespace engine::toolkit2d
