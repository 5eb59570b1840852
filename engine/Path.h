#pragma once
#include <memory>
#include <vector>

#include "engine/Toolkit2D.h"

namespace engine::toolkit2d {

// A path of closed rectangles in toolkit units.
class Path {
public:
    static std::unique_ptr<Path> Create();
    // Adds the rectangle with its corner at (x, y) (the bottom left for positive sizes).
    Path* Rect(float x, float y, float width, float height);
    bool Empty() const { return rects_.empty(); }
    // Draws the outline, the brush's width wide and centred on the path, in the brush's
    // colours over the outline's box. A rectangle narrower than the width comes out filled.
    bool Stroke(const Brush& brush);

private:
    Path() = default;
    struct Box {
        float x0, y0, x1, y1;  // x0 <= x1, y0 <= y1
    };
    std::vector<Box> rects_;
    std::vector<Im2DVertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

}  // namespace engine::toolkit2d
