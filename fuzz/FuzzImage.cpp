// An image file as the engine reads a texture or a bitmap: decoded, then applied as a mask
// (a mask is an image read the same way; this one masks itself, so the sizes agree).
#include "engine/core/Engine.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Image image;
    if (!engine::DecodeImage(data, size, image)) return 0;
    fuzz::Expect(image.width > 0 && image.width <= 4096 && image.height > 0 && image.height <= 4096,
                 "at most 4096 x 4096 pixels");
    fuzz::Expect(image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4, "four bytes a pixel");
    const engine::Image mask = image;
    engine::ApplyMask(image, mask);
    return 0;
}
