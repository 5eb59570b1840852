#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Colour {
    int r = 0, g = 0, b = 0;
};

// An RGB picture, top row first, and the few drawing operations the data set's images need.
class Picture {
public:
    Picture(int width, int height, Colour fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour Get(int x, int y) const;
    // Pixels outside the picture are left alone; components are clamped to 0..255.
    void Set(int x, int y, Colour c);
    void Blend(int x, int y, Colour c, float amount);
    void FillRect(int x, int y, int w, int h, Colour c);
    // Text in a 5 x 7 block font of upper-case letters, digits and a few signs, scaled.
    void DrawText(const std::string& text, int x, int y, int scale, Colour c);
    static int TextWidth(const std::string& text, int scale);

    // A 24-bit uncompressed BMP.
    bool WriteBmp(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
};

// A plain colour with even noise of the given spread over it.
Picture NoisePicture(int width, int height, Colour base, int spread, std::uint32_t seed);

// A small deterministic generator, so the data set is the same on every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t Next();
    float Unit();      // 0..1
    float Signed();    // -1..1

private:
    std::uint32_t state_;
};

}  // namespace tools
