// A font metrics file as the 2D toolkit parses it: what it accepts lies in the ranges the
// text drawing can take.
#include <cmath>
#include <string>

#include "engine/twod/Font.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::toolkit2d::Font::Metrics metrics;
    if (!engine::toolkit2d::Font::ParseMetrics(std::string(data, data + size), metrics)) return 0;
    fuzz::Expect(!metrics.face.empty(), "a face");
    fuzz::Expect(metrics.height > 0.0f && metrics.height <= 1000.0f, "a height above 0 and at most 1000");
    fuzz::Expect(metrics.pixels >= 4 && metrics.pixels <= 128, "an atlas size of 4 to 128 pixels");
    fuzz::Expect(std::fabs(metrics.spacing) <= metrics.height, "a spacing of at most the height");
    return 0;
}
