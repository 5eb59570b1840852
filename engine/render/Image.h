#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Images in memory, their readers by file extension, and the engine-wide image search path.
namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top first
};
using ImageReader = bool (*)(const std::string& path, Image& image);
using ImageWriter = bool (*)(const std::string& path, const Image& image);
ImageReader BmpImageReader();  // BMP and PNG both go through DecodeImage
// Decodes a BMP or PNG held in memory into RGBA. Other content is refused, and so is an image
// over 4096 x 4096 pixels or larger than its bytes can hold in its format: that is checked
// before anything is decoded.
bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& image);
// Gives the image the mask's max(red, green, blue) as alpha; a mask of another size changes nothing.
void ApplyMask(Image& image, const Image& mask);
// Registers a reader by file extension (lower case, no dot); only while the formats are open.
bool RegisterImageFormat(const std::string& extension, ImageReader reader, ImageWriter writer);
// The engine's start sets the formats back to "bmp" and "png" and opens them for registering;
// its stop closes them (the registered readers go on reading).
void ImageFormatsReset();
void ImageFormatsClose();
// Reads "name.<ext>" for each registered extension from the folder, without regard to case.
bool ReadImageByName(const std::string& folder, const std::string& name, Image& image);
// The named image with the mask image's max(red, green, blue) as its alpha (a mask that
// cannot be read or differs in size leaves it opaque); no mask name: opaque.
bool ReadMaskedImage(const std::string& folder, const std::string& name, const std::string& maskName, Image& image);
// The same for file names with their extension ("Replay.bmp"), read by the reader
// registered for that extension.
bool ReadImageFile(const std::string& folder, const std::string& fileName, Image& image);
bool ReadMaskedImageFile(const std::string& folder, const std::string& fileName, const std::string& maskFileName,
                         Image& image);
bool WritePng(const std::string& path, const Image& image);

// The engine-wide image search path, the folder followed by its end (a separator, say); it
// stays as set. It is set in place: setting it again allocates nothing once it has held as long
// a path, so a texture change made every few frames costs no heap block.
void ImageSetPath(std::string_view folder, std::string_view end = {});
const std::string& ImageGetPath();

}  // namespace engine
