#pragma once
#include <memory>

#include "engine/render/Image.h"

namespace engine {

enum class RasterType { Normal, ZBuffer, Camera, Texture };

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;  // raster pixels, y down
};

// A picture in GPU memory. A raster of size 0 x 0 holds nothing and is cut as a sub-raster
// of a parent: the parent holds the pixels (a colour texture for camera and texture rasters,
// a depth buffer for Z rasters), the sub-raster is a window onto them.
class Raster {
public:
    // Needs a started engine for sizes above 0 x 0. depth 0 is the default (32 bits).
    static std::unique_ptr<Raster> Create(int width, int height, int depth, RasterType type);
    // A texture raster holding the image; hasAlpha when any pixel is not opaque.
    static std::unique_ptr<Raster> FromImage(const Image& image);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    // Makes this raster a window onto the parent's pixels over the rectangle (clipped to it).
    bool SubRaster(Raster& parent, const Rect& rect);

    int Width() const { return rect_.w; }
    int Height() const { return rect_.h; }
    RasterType Type() const { return type_; }
    Raster* GetParent() { return parent_ ? parent_ : this; }
    const Raster* GetParent() const { return parent_ ? parent_ : this; }
    const Rect& GetRect() const { return rect_; }  // within the pixel holder
    bool HasAlpha() const { return hasAlpha_; }
    // The GL object holding the pixels (texture or renderbuffer), 0 when there is none or it
    // belongs to a context that is gone.
    unsigned GlName() const;
    int PixelWidth() const { return pixelW_; }
    int PixelHeight() const { return pixelH_; }

    // Filtering and addressing of a texture raster by the stream's numbers.
    void SetSampling(int filter, int addressU, int addressV);

    // The raster's pixels, top row first (camera and texture rasters).
    bool ReadPixels(Image& image) const;

private:
    Raster() = default;
    RasterType type_ = RasterType::Normal;
    Raster* parent_ = nullptr;
    Rect rect_;
    int pixelW_ = 0, pixelH_ = 0;
    unsigned name_ = 0;
    unsigned generation_ = 0;
    bool hasAlpha_ = false;
};

}  // namespace engine
