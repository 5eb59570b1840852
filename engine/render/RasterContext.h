#pragma once
#include <memory>
#include <string>

#include "engine/render/Context.h"
#include "engine/render/Raster.h"

// Drawing rasters into a raster. The current raster context is the top of a small stack of
// camera rasters (each drawn into through a framebuffer object of its pixel holder);
// positions are its pixels, x from the left, y from the top.
namespace engine {

// Makes the camera raster the current context; false when it cannot be drawn into or the
// stack (16 deep) is full.
bool RasterPushContext(Raster* raster);
// Goes back to the former context; after the last one, to the framebuffer and viewport
// that were bound before the first push.
bool RasterPopContext();
Raster* RasterGetCurrentContext();

// Copies the raster's pixels, alpha included, with its top-left corner at (x, y).
bool RasterRenderFast(const Raster* raster, int x, int y);
// Draws the raster at (x, y) through its alpha: 0 leaves the context's pixel, 255 covers it.
bool RasterRender(const Raster* raster, int x, int y);
// Draws the raster through its alpha, scaled into the rectangle (filtered linearly).
bool RasterRenderScaled(const Raster* raster, const Rect& rect);

// Copies the raster over the whole framebuffer of the size: pixel for pixel at the same
// size, else filtered linearly. Leaves the framebuffer bound.
bool RasterShow(const Raster* raster, unsigned framebuffer, int width, int height);

// Reads the camera raster's pixels into the target, top row first: pixel for pixel at the same
// size, else stretched over it, filtered linearly.
bool RasterReadShown(const Raster* raster, const PixelTarget& target);

// A texture raster of the image file with the mask file's max(red, green, blue) as alpha,
// both read from the image search path by their names with extension; no mask name, or a
// mask that cannot be read or differs in size: opaque. Null when the image cannot be read.
std::unique_ptr<Raster> RasterReadMaskedRaster(const std::string& imageFile, const std::string& maskFile);

// Releases the GL objects of raster drawing; the engine calls it when it stops.
void RasterContextShutdown();

}  // namespace engine
