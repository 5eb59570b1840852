// An image file as the engine reads a texture or a bitmap: decoded, then applied as a mask
// (a mask is an image read the same way; this one masks itself, so the sizes agree).
#include "engine/core/Engine.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Image image;
    if (!engine::DecodeImage(data, size, image)) return 0;
    // The decoder measures the picture once before it decodes and again as it decodes.
    fuzz::Expect(image.width > 0 && image.width <= 4096 && image.height > 0 && image.height <= 4096,
                 "at most 4096 x 4096 pixels");
    const engine::Image mask = image;
    engine::ApplyMask(image, mask);
    return 0;
}
