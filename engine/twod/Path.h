#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/twod/Toolkit2D.h"

namespace engine::toolkit2d {

// A path of up to 16 closed rectangles in toolkit units. It holds its vertices itself, so
// that stroking allocates nothing.
class Path {
public:
    static constexpr int kMaxRects = 16;

    static std::unique_ptr<Path> Create();
    // Adds the rectangle with its corner at (x, y) (the bottom left for positive sizes);
    // null when the path is full.
    Path* Rect(float x, float y, float width, float height);
    bool Empty() const { return count_ == 0; }
    // Removes every rectangle, so that one path serves draw after draw.
    void Clear() { count_ = 0; }
    // Draws the outline, the brush's width wide and centred on the path, in the brush's
    // colours over the outline's box. A rectangle narrower than the width comes out filled.
    bool Stroke(const Brush& brush);

private:
    Path() = default;
    struct Box {
        float x0, y0, x1, y1;  // x0 <= x1, y0 <= y1
    };
    std::array<Box, kMaxRects> rects_{};
    int count_ = 0;
    // Four bands a rectangle, four corners and six indices a band.
    std::array<Im2DVertex, kMaxRects * 16> vertices_{};
    std::array<std::uint16_t, kMaxRects * 24> indices_{};
};

}  // namespace engine::toolkit2d
