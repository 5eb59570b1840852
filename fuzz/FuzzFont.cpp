// A font metrics file as the 2D toolkit parses it.
#include <string>

#include "engine/twod/Font.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::toolkit2d::Font::Metrics metrics;
    engine::toolkit2d::Font::ParseMetrics(std::string(data, data + size), metrics);
    return 0;
}
