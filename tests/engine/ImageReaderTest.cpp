/*
 * Gives one image reader sound, shortened, over-wide and malformed files, and checks that it
 * refuses the bad ones and returns a full set of RGBA bytes for the good ones. The files are
 * written to a scratch folder or come from the fixtures, and one loop reads them all.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineTestKit.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(ImageReaderTest, ImagesDeclaringMoreThanTheirBytesHoldAreRefused) {
    const ImageReader read = BmpImageReader();
    const auto dir = ScratchDir("image-reader");
    WriteBmp((dir / "small.bmp").string(), 5, 3, {255, 0, 0, 255}, {0, 0, 255, 255});
    Image png;
    png.width = 2;
    png.height = 2;
    png.rgba.assign(16, 200);
    ASSERT_TRUE(WritePng((dir / "small.png").string(), png));
    // A row of 5 pixels is 15 bytes, padded to 16 in a BMP, so three rows take 48. Without the
    // last 8 the header promises more than the file holds.
    std::vector<char> cut = Bytes(dir / "small.bmp");
    cut.resize(cut.size() - 8);
    WriteBytes(dir / "cut.bmp", cut);
    // This file is complete, so only its width can get it refused.
    WriteBmp((dir / "wide.bmp").string(), 4097, 1, {255, 0, 0, 255}, {255, 0, 0, 255});

    struct Case {
        std::filesystem::path path;
        int width;  // 0: refused
    };
    // The PNG has to load through the same reader as the BMP.
    std::vector<Case> cases = {{dir / "small.bmp", 5}, {dir / "small.png", 2}, {dir / "cut.bmp", 0}, {dir / "wide.bmp", 0}};
    // Headers of millions of pixels in a few bytes, TGA and PNM data named .bmp, PNG data
    // chunks longer than the file or empty.
    for (const auto& file : std::filesystem::directory_iterator(FixturePath("hostile/image"))) cases.push_back({file.path(), 0});
    for (const Case& c : cases) {
        Image image;
        EXPECT_EQ(read(c.path.string(), image), c.width > 0) << c.path;
        if (c.width == 0) continue;
        EXPECT_EQ(image.width, c.width) << c.path;
        EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4) << c.path;
    }
}
