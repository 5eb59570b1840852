/*
 * Gathers rectangles and turns their outlines into one batch of indexed triangles. Stroke cuts
 * each outline into bands that meet without overlapping, so a translucent brush does not blend
 * twice within one rectangle. Positions go through ToRaster, while colours come from the
 * untransformed box. The rectangles stay until Clear, so a path can be stroked again.
 */
#include "engine/twod/Path.h"

#include <algorithm>

namespace engine::toolkit2d {

std::unique_ptr<Path> Path::Create() { return std::unique_ptr<Path>(new Path()); }

Path* Path::Rect(float x, float y, float width, float height) {
    if (count_ == kMaxRects) return nullptr;
    // Negative sizes are sorted out here, as Stroke relies on x0 <= x1: x 10 with width -4 is
    // stored as 6 to 10.
    rects_[count_++] = {std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                        std::max(y, y + height)};
    return this;
}

bool Path::Stroke(const Brush& brush) {
    const float half = std::max(brush.GetWidth(), 0.0f) * 0.5f;
    float z = 0.0f, recipZ = 1.0f;
    LayerScreenDepth(z, recipZ);
    int vertexCount = 0, indexCount = 0;
    for (int r = 0; r < count_; ++r) {
        const Box& box = rects_[r];
        const Box outer{box.x0 - half, box.y0 - half, box.x1 + half, box.y1 + half};
        const Box inner{box.x0 + half, box.y0 + half, box.x1 - half, box.y1 - half};
        // Bottom and top bands across the whole width, left and right bands between them.
        Box bands[4] = {{outer.x0, outer.y0, outer.x1, inner.y0},
                        {outer.x0, inner.y1, outer.x1, outer.y1},
                        {outer.x0, inner.y0, inner.x0, inner.y1},
                        {inner.x1, inner.y0, outer.x1, inner.y1}};
        int bandCount = 4;
        // The inner edges meet or cross: width 4 on a rectangle 3 wide puts them at 2 and 1.
        if (inner.x0 >= inner.x1 || inner.y0 >= inner.y1) {
            bands[0] = outer;
            bandCount = 1;
        }
        const float ow = outer.x1 - outer.x0, oh = outer.y1 - outer.y0;
        for (int b = 0; b < bandCount; ++b) {
            const Box& band = bands[b];
            // Sixteen rectangles give at most 256 vertices, so the index fits 16 bits.
            const auto base = static_cast<std::uint16_t>(vertexCount);
            const glm::vec2 corners[4] = {{band.x0, band.y1}, {band.x1, band.y1}, {band.x1, band.y0}, {band.x0, band.y0}};
            for (const glm::vec2& c : corners) {
                const glm::vec2 p = ToRaster(c);
                // Toolkit y points up but the brush counts down from the top edge, hence outer.y1
                // - c.y.
                const RGBA colour = brush.ColourAt(ow > 0 ? (c.x - outer.x0) / ow : 0.0f, oh > 0 ? (outer.y1 - c.y) / oh : 0.0f);
                vertices_[vertexCount++] = {p.x, p.y, z, recipZ, colour, 0.0f, 0.0f};
            }
            for (const int k : {0, 1, 2, 0, 2, 3}) indices_[indexCount++] = static_cast<std::uint16_t>(base + k);
        }
    }
    return DrawTriangles(vertices_.data(), vertexCount, indices_.data(), indexCount, nullptr);
}

}  // namespace engine::toolkit2d
