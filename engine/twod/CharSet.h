#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Immediate.h"
#include "engine/render/Raster.h"

namespace engine {

// The fixed-width debug character set: printable ASCII in glyphs of 8 x 14 pixels, drawn
// in a foreground colour over a background colour. The glyphs come from the data set's
// monospace face, in its font folder below the working directory, or else from the same
// family or the monospace face that fontconfig finds.
class CharSet {
public:
    static constexpr int kGlyphWidth = 8;
    static constexpr int kGlyphHeight = 14;
    static constexpr const char* kDataSetFace = "Fonts/DejaVuSansMono.ttf";

    // Needs a started engine; null when the glyphs cannot be made.
    static std::unique_ptr<CharSet> Create(const RGBA& foreground, const RGBA& background);
    void SetColours(const RGBA& foreground, const RGBA& background);
    // Prints with the top-left corner of the first glyph at the raster pixel (x, y) of the
    // camera in update.
    bool Print(const std::string& text, int x, int y);

private:
    CharSet() = default;
    std::unique_ptr<Raster> glyphs_;
    RGBA foreground_, background_;
    std::vector<Im2DVertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

}  // namespace engine
