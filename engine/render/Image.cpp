/*
 * Turns BMP and PNG bytes into RGBA images, finds image files through a table of readers by
 * extension, applies masks and writes PNGs. A lookup resolves the path and calls the matching
 * reader; the built-in one, StbRead, loads the whole file and passes it to DecodeImage, which
 * checks type, dimensions and payload size before decoding pixels. The format table, its open flag
 * and the search path share one state object. ImageFormatsReset must run before lookups can find
 * anything or formats can be registered; ImageFormatsClose ends registering but leaves lookups
 * working.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/FilePath.h"

namespace engine {
namespace {

struct Format {
    std::string extension;
    ImageReader reader;
    ImageWriter writer;
};

struct ImageState {
    std::vector<Format> formats;
    bool open = false;  // registering allowed
    std::string imagePath;
};

ImageState& S() {
    static ImageState state;
    return state;
}

constexpr int kMaxImageSide = 4096;
// More than any file of an image of at most 4096 x 4096 pixels needs.
constexpr std::streamoff kMaxImageFileBytes = std::streamoff{256} << 20;
// Deflate packs at most 1032 bytes into one (a 258-byte match in two bits).
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool IsBmp(const std::uint8_t* data, std::size_t size) {
    // 30 bytes reach the end of the bit-depth field at offset 28, so BmpFits can read its header
    // fields without checking the size again.
    if (size < 30 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint32_t header = Le32(data + 14);
    return header == 12 || header == 40 || header == 56 || header == 108 || header == 124;
}

// A BMP stores its rows whole, each padded to 4 bytes, from the offset its header gives.
bool BmpFits(const std::uint8_t* data, std::size_t size, std::uint64_t w, std::uint64_t h) {
    const std::uint64_t offset = Le32(data + 10);
    // A 12-byte header has 16-bit width and height, which puts the bit depth at offset 24 instead
    // of 28.
    const std::uint64_t bits = Le32(data + 14) == 12 ? Le16(data + 24) : Le16(data + 28);
    // Rows round up to 32 bits: 3 pixels of 24 bits make 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes. Testing offset first keeps size - offset from wrapping.
    return bits > 0 && offset <= size && (w * bits + 31) / 32 * 4 * h <= size - offset;
}

bool IsPng(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// A PNG's chunks must lie within its file, its first image data chunk must hold data, and its
// rows (a filter byte and the packed pixels each) must be no more than its image data can
// inflate to.
bool PngFits(const std::uint8_t* data, std::size_t size, std::uint64_t w, std::uint64_t h) {
    // Colour types 1 and 5 do not exist; their 0 makes bitsPerPixel 0, which the final test
    // refuses.
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    std::uint64_t bitsPerPixel = 0, compressed = 0;
    for (std::size_t pos = 8; pos + 8 <= size;) {
        const std::uint64_t length = Be32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = type + 4;
        if (length > size - pos - 8) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            bitsPerPixel = body[9] < 7 ? std::uint64_t{body[8]} * kChannels[body[9]] : 0;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0 && compressed == 0) return false;
            compressed += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        // The 12 covers the length, type and CRC fields, 4 bytes each, around the body.
        pos += 12 + length;
    }
    // For 100 x 100 RGBA at 8 bits a row is 1 + 400 bytes, 40100 in all, so at least 39 compressed
    // bytes are needed (39 * 1032 = 40248).
    return bitsPerPixel > 0 && (1 + (w * bitsPerPixel + 7) / 8) * h <= compressed * kMaxDeflateRatio;
}

bool StbRead(const std::string& path, Image& image) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    // The file was opened at its end, so the position is its size; a failed query gives -1 and is
    // refused along with an empty file.
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > kMaxImageFileBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return DecodeImage(bytes.data(), bytes.size(), image);
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, Image& image) {
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxImageFileBytes)) return false;
    // Nothing else reaches the decoder: it reads other formats too, and parses their headers
    // less carefully.
    const bool bmp = IsBmp(data, size);
    if (!bmp && !IsPng(data, size)) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, n = 0;
    // Reads the header only, so the side limits apply before memory for the pixels is taken.
    if (!stbi_info_from_memory(data, length, &w, &h, &n)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
    if (!(bmp ? BmpFits(data, size, uw, uh) : PngFits(data, size, uw, uh))) return false;
    // The 4 asks for RGBA whatever the file holds; n only receives the file's own channel count.
    // The image is written after this succeeds, so a failure leaves it as it was.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &n, 4);
    if (!pixels) return false;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

ImageReader BmpImageReader() { return StbRead; }

bool RegisterImageFormat(const std::string& extension, ImageReader reader, ImageWriter writer) {
    ImageState& s = S();
    if (!s.open || extension.empty() || !reader) return false;
    std::string ext = extension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (Format& f : s.formats) {
        // A known extension keeps its place in the list, which is the order ReadImageByName tries.
        if (f.extension == ext) {
            f.reader = reader;
            f.writer = writer;
            return true;
        }
    }
    s.formats.push_back({ext, reader, writer});
    return true;
}

bool ReadImageByName(const std::string& folder, const std::string& name, Image& image) {
    if (name.empty()) return false;
    for (const Format& f : S().formats) {
        const std::string path = platform::ResolvePath(folder + name + "." + f.extension);
        // A reader that fails does not end the search: with both a.bmp and a.png present, a
        // damaged a.bmp falls through to a.png.
        if (platform::FileExists(path) && f.reader(path, image)) return true;
    }
    return false;
}

bool ReadImageFile(const std::string& folder, const std::string& fileName, Image& image) {
    // Only the text after the last dot counts: "a.b.BMP" looks up "bmp", and a name without a dot
    // is refused.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string path = platform::ResolvePath(folder + fileName);
    for (const Format& f : S().formats)
        if (f.extension == ext) return platform::FileExists(path) && f.reader(path, image);
    return false;
}

void ApplyMask(Image& image, const Image& mask) {
    if (mask.width != image.width || mask.height != image.height || mask.rgba.size() != image.rgba.size()) return;
    // A mask pixel of (10, 200, 30) gives alpha 200, replacing the alpha the image had.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        image.rgba[i + 3] = std::max({mask.rgba[i], mask.rgba[i + 1], mask.rgba[i + 2]});
}

bool ReadMaskedImage(const std::string& folder, const std::string& name, const std::string& maskName, Image& image) {
    if (!ReadImageByName(folder, name, image)) return false;
    Image mask;
    // Failing to read the mask is not an error: the result is still true, with the alpha the
    // image's own reader gave it.
    if (!maskName.empty() && ReadImageByName(folder, maskName, mask)) ApplyMask(image, mask);
    return true;
}

bool ReadMaskedImageFile(const std::string& folder, const std::string& fileName, const std::string& maskFileName,
                         Image& image) {
    if (!ReadImageFile(folder, fileName, image)) return false;
    Image mask;
    if (!maskFileName.empty() && ReadImageFile(folder, maskFileName, mask)) ApplyMask(image, mask);
    return true;
}

bool WritePng(const std::string& path, const Image& image) {
    // The encoder reads height rows of width * 4 bytes, so a shorter buffer is refused rather than
    // read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

void ImageFormatsReset() {
    ImageState& s = S();
    s.formats.clear();
    // The order matters: "bmp" comes first, so a name present in both formats is read from the
    // BMP.
    s.formats.push_back({"bmp", StbRead, nullptr});
    s.formats.push_back({"png", StbRead, nullptr});
    s.open = true;
}

void ImageFormatsClose() { S().open = false; }

// The lookups above take their folder as an argument and do not consult this path. The end must
// not be a view of the stored path, as assign overwrites that before append reads it.
void ImageSetPath(std::string_view folder, std::string_view end) { S().imagePath.assign(folder).append(end); }
const std::string& ImageGetPath() { return S().imagePath; }

}  // namespace engine
