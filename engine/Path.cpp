/*
 * Collects rectangles and draws their outlines as one batch of triangles. Rect stores each box
 * with its corners in order, and Stroke turns every box into up to four bands, then into raster
 * vertices and indices for a single DrawTriangles call. The boxes stay stored after a stroke, so a
 * path can be drawn again.
 */
#include "engine/Path.h"

#include <algorithm>

namespace engine::toolkit2d {

std::unique_ptr<Path> Path::Create() { return std::unique_ptr<Path>(new Path()); }

Path* Path::Rect(float x, float y, float width, float height) {
    // Negative sizes are turned round here, which Stroke relies on: x 10 with width -4 is stored
    // as 6 to 10.
    rects_.push_back({std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)});
    return this;
}

bool Path::Stroke(const Brush& brush) {
    const float half = std::max(brush.GetWidth(), 0.0f) * 0.5f;
    float z = 0.0f, recipZ = 1.0f;
    LayerScreenDepth(z, recipZ);
    vertices_.clear();
    indices_.clear();
    for (const Box& r : rects_) {
        const Box outer{r.x0 - half, r.y0 - half, r.x1 + half, r.y1 + half};
        const Box inner{r.x0 + half, r.y0 + half, r.x1 - half, r.y1 - half};
        // Bottom and top bands across the whole width, left and right bands between them.
        Box bands[4] = {{outer.x0, outer.y0, outer.x1, inner.y0},
                        {outer.x0, inner.y1, outer.x1, outer.y1},
                        {outer.x0, inner.y0, inner.x0, inner.y1},
                        {inner.x1, inner.y0, outer.x1, inner.y1}};
        int count = 4;
        // A 3 wide box with a brush of 4 has its inner edges at 2 and 1; they have crossed, so one
        // filled band replaces four.
        if (inner.x0 >= inner.x1 || inner.y0 >= inner.y1) {
            bands[0] = outer;
            count = 1;
        }
        const float ow = outer.x1 - outer.x0, oh = outer.y1 - outer.y0;
        for (int b = 0; b < count; ++b) {
            const Box& band = bands[b];
            // Indices are 16 bits wide, so a batch holds at most 65536 vertices, or 16384 bands.
            if (vertices_.size() + 4 > 65536) break;
            const auto base = static_cast<std::uint16_t>(vertices_.size());
            const glm::vec2 corners[4] = {{band.x0, band.y1}, {band.x1, band.y1}, {band.x1, band.y0}, {band.x0, band.y0}};
            for (const glm::vec2& c : corners) {
                const glm::vec2 p = ToRaster(c);
                // Fractions are measured over the whole outer box, from its left and its largest
                // y, so colours run on across the bands. A box without extent uses 0 instead of
                // dividing by zero.
                const RGBA colour = brush.ColourAt(ow > 0 ? (c.x - outer.x0) / ow : 0.0f, oh > 0 ? (outer.y1 - c.y) / oh : 0.0f);
                vertices_.push_back({p.x, p.y, z, recipZ, colour, 0.0f, 0.0f});
            }
            indices_.insert(indices_.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                             base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
        }
    }
    return DrawTriangles(vertices_, indices_, nullptr);
}

}  // namespace engine::toolkit2d
