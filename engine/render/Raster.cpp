#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/render/Context.h"

namespace engine {
namespace {

// The channel value between a and b at the weight t / 256, rounded.
int Lerp8(int a, int b, int t) { return a + (((b - a) * t + 128) >> 8); }

// The next smaller mipmap level: each texel samples the level below bilinearly at its centre,
// with 8-bit weights and the edges clamped. These are the levels Mesa's llvmpipe makes, so
// pictures are the same, without the shader the driver compiles to make them.
void HalfLevel(const Image& from, Image& to) {
    to.width = std::max(1, from.width / 2);
    to.height = std::max(1, from.height / 2);
    to.rgba.resize(static_cast<std::size_t>(to.width) * to.height * 4);
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, from.width - 1);
        y = std::clamp(y, 0, from.height - 1);
        return static_cast<int>(from.rgba[(static_cast<std::size_t>(y) * from.width + x) * 4 + c]);
    };
    const auto sample = [](int texel, int fromSize, int toSize, int& first, int& weight) {
        const float s = (static_cast<float>(texel) + 0.5f) * static_cast<float>(fromSize) / static_cast<float>(toSize) - 0.5f;
        first = static_cast<int>(std::floor(s));
        weight = static_cast<int>(std::lround((s - static_cast<float>(first)) * 256.0f));
    };
    for (int y = 0; y < to.height; ++y) {
        int y0 = 0, wy = 0;
        sample(y, from.height, to.height, y0, wy);
        for (int x = 0; x < to.width; ++x) {
            int x0 = 0, wx = 0;
            sample(x, from.width, to.width, x0, wx);
            std::uint8_t* out = &to.rgba[(static_cast<std::size_t>(y) * to.width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                const int top = Lerp8(at(x0, y0, c), at(x0 + 1, y0, c), wx);
                const int bottom = Lerp8(at(x0, y0 + 1, c), at(x0 + 1, y0 + 1, c), wx);
                out[c] = static_cast<std::uint8_t>(Lerp8(top, bottom, wy));
            }
        }
    }
}

}  // namespace

std::unique_ptr<Raster> Raster::Create(int width, int height, int, RasterType type) {
    if (width < 0 || height < 0) return nullptr;
    std::unique_ptr<Raster> r(new Raster());
    r->type_ = type;
    r->rect_ = {0, 0, width, height};
    if (width == 0 || height == 0) return r;
    if (!EngineStarted()) return nullptr;
    r->pixelW_ = width;
    r->pixelH_ = height;
    r->generation_ = ContextGeneration();
    if (type == RasterType::ZBuffer) {
        glGenRenderbuffers(1, &r->name_);
        glBindRenderbuffer(GL_RENDERBUFFER, r->name_);
        // Depth alone: nothing uses a stencil, and without one the driver clears and writes
        // depth without keeping stencil bits.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    } else {
        glGenTextures(1, &r->name_);
        glBindTexture(GL_TEXTURE_2D, r->name_);
        // A camera raster is laid out as it is shown (blue, green, red, alpha), so that reading
        // it for the screen is a copy rather than a conversion; Mesa takes the layout from the
        // data's only when the inner format is left unsized.
        if (type == RasterType::Camera)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return r;
}

std::unique_ptr<Raster> Raster::FromImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    auto r = Create(image.width, image.height, 0, RasterType::Texture);
    if (!r) return nullptr;
    // GL rows go bottom first; the image's top row goes to v = 0 of the texture coordinates,
    // as the kit's u, v run from the top-left corner.
    glBindTexture(GL_TEXTURE_2D, r->name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    Image levels[2];
    const Image* from = &image;
    for (int level = 1; from->width > 1 || from->height > 1; ++level) {
        Image& to = levels[level & 1];
        HalfLevel(*from, to);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, to.width, to.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, to.rgba.data());
        from = &to;
    }
    // Linear within the nearest mipmap: on the CPU renderer, blending two mipmaps as well
    // costs about an eighth of the frame, for a difference hard to see.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            r->hasAlpha_ = true;
            break;
        }
    }
    return r;
}

Raster::~Raster() {
    if (!name_ || generation_ != ContextGeneration()) return;
    if (type_ == RasterType::ZBuffer)
        glDeleteRenderbuffers(1, &name_);
    else
        glDeleteTextures(1, &name_);
}

bool Raster::SubRaster(Raster& parent, const Rect& rect) {
    if (&parent == this || parent.parent_) return false;
    const int x0 = std::clamp(rect.x, 0, parent.pixelW_);
    const int y0 = std::clamp(rect.y, 0, parent.pixelH_);
    const int x1 = std::clamp(rect.x + rect.w, x0, parent.pixelW_);
    const int y1 = std::clamp(rect.y + rect.h, y0, parent.pixelH_);
    parent_ = &parent;
    rect_ = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void Raster::SetSampling(int filter, int addressU, int addressV) {
    const unsigned name = GlName();
    if (!name || type_ != RasterType::Texture) return;
    auto wrap = [](int mode) {
        switch (mode) {
            case 2: return GL_MIRRORED_REPEAT;
            case 3: return GL_CLAMP_TO_EDGE;
            case 4: return GL_CLAMP_TO_BORDER;
            default: return GL_REPEAT;
        }
    };
    GLint minFilter = GL_LINEAR_MIPMAP_LINEAR, magFilter = GL_LINEAR;
    switch (filter) {
        case 1: minFilter = magFilter = GL_NEAREST; break;
        case 2: minFilter = GL_LINEAR; break;
        case 3: minFilter = GL_NEAREST_MIPMAP_NEAREST; magFilter = GL_NEAREST; break;
        case 4: minFilter = GL_NEAREST_MIPMAP_LINEAR; magFilter = GL_NEAREST; break;
        case 5: minFilter = GL_LINEAR_MIPMAP_NEAREST; break;
        default: break;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(addressU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(addressV));
}

unsigned Raster::GlName() const {
    const Raster* holder = parent_ ? parent_ : this;
    return holder->generation_ == ContextGeneration() ? holder->name_ : 0;
}

bool Raster::ReadPixels(Image& image) const {
    const Raster* holder = parent_ ? parent_ : this;
    const unsigned name = GlName();
    if (!name || type_ == RasterType::ZBuffer || rect_.w <= 0 || rect_.h <= 0) return false;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    image.width = rect_.w;
    image.height = rect_.h;
    image.rgba.assign(static_cast<std::size_t>(rect_.w) * rect_.h * 4, 0);
    std::vector<std::uint8_t> rows(image.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Camera rasters hold their top row at the top of the GL picture; textures at row 0.
    const bool flip = type_ == RasterType::Camera;
    const int glY = flip ? holder->pixelH_ - rect_.y - rect_.h : rect_.y;
    glReadPixels(rect_.x, glY, rect_.w, rect_.h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    const std::size_t stride = static_cast<std::size_t>(rect_.w) * 4;
    for (int y = 0; y < rect_.h; ++y) {
        const int from = flip ? rect_.h - 1 - y : y;
        std::copy_n(rows.begin() + from * stride, stride, image.rgba.begin() + y * stride);
    }
    return true;
}

}  // namespace engine
