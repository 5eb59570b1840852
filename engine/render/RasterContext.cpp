/*
 * Draws rasters as textured quads into a camera raster, onto a framebuffer or into a picture that
 * is read back to memory. The public calls end in DrawInto, which sets up the GL state a quad
 * needs and draws into whatever framebuffer and viewport are bound, so its callers bind those
 * first. GL names, the context stack and the reused read-back buffers sit in one static Drawing,
 * which Ready builds on demand and rebuilds when the GL context has changed. Pushing a context
 * binds its framebuffer at once, and the Render calls rely on that binding still being in place.
 */
#include "engine/render/RasterContext.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/Context.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Needs no vertex buffer: the corner comes from the bits of gl_VertexID, so ids 0 to 3 give (0,0),
// (1,0), (0,1), (1,1), a strip covering the rectangle. Pixel y runs down while clip y runs up,
// hence the 1.0 minus: in a context 480 high, y = 0 lands at +1 and y = 480 at -1.
const char* kVertex = R"(#version 330 core
uniform vec4 uDest;    // x, y, width, height in context pixels, y down
uniform vec2 uSize;    // context size in pixels
uniform vec4 uSource;  // u, v of the top-left and of the bottom-right corner
out vec2 vUV;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = uDest.xy + corner * uDest.zw;
    gl_Position = vec4(p.x / uSize.x * 2.0 - 1.0, 1.0 - p.y / uSize.y * 2.0, 0.0, 1.0);
    vUV = mix(uSource.xy, uSource.zw, corner);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 oColour;
void main() { oColour = texture(uTex, vUV); }
)";

// All GL names in here belong to the context of the stored generation. Setting the struct back to
// its defaults forgets them without deleting, so deletion has to come first while that context
// lives.
struct Drawing {
    unsigned generation = 0;
    GLuint program = 0, vao = 0, fbo = 0;
    GLuint samplers[2] = {0, 0};  // nearest, linear
    GLint dest = -1, size = -1, source = -1;
    // The texture now on fbo's colour attachment, kept to skip attaching it again. Code that
    // attaches another texture to fbo must update this too, or Bind would draw into the wrong
    // raster.
    GLuint attached = 0;
    // Not owned: a pushed raster has to stay alive until it is popped, since popping the one above
    // it binds it again.
    std::array<Raster*, 16> stack{};
    int depth = 0;
    GLint savedFramebuffer = 0;
    GLint savedViewport[4] = {0, 0, 0, 0};
    GLuint stretched = 0, stretchedFbo = 0;  // a shown raster stretched to its target's size
    int stretchedW = 0, stretchedH = 0;
    bool packInvert = false;               // the driver reads rows top first when asked
    std::vector<std::uint32_t> shownRows;  // else a shown raster as read, bottom row first
};

Drawing& D() {
    static Drawing drawing;
    return drawing;
}

// The program, vertex array, framebuffer and samplers, made once per engine start.
bool Ready() {
    Drawing& d = D();
    if (!EngineStarted()) return false;
    if (d.program && d.generation == ContextGeneration()) return true;
    // Names of an earlier context mean nothing in the new one, so they are dropped and not
    // deleted. When linking fails the program stays 0, and the next call tries again.
    d = Drawing();
    d.program = renderer::LinkProgram(kVertex, kFragment);
    if (!d.program) return false;
    d.dest = glGetUniformLocation(d.program, "uDest");
    d.size = glGetUniformLocation(d.program, "uSize");
    d.source = glGetUniformLocation(d.program, "uSource");
    // glUniform calls act on the program in use, so it is bound before its sampler is set. The
    // value stays with the program, and DrawInto never has to set it again.
    glUseProgram(d.program);
    glUniform1i(glGetUniformLocation(d.program, "uTex"), 0);
    glGenVertexArrays(1, &d.vao);
    glGenFramebuffers(1, &d.fbo);
    glGenSamplers(2, d.samplers);
    const GLint filters[2] = {GL_NEAREST, GL_LINEAR};
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(d.samplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
        glSamplerParameteri(d.samplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
        glSamplerParameteri(d.samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(d.samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    d.packInvert = epoxy_has_gl_extension("GL_MESA_pack_invert");
    d.generation = ContextGeneration();
    return true;
}

// Binds the framebuffer onto the raster's pixel holder, its viewport on the raster.
bool Bind(Raster* raster) {
    Drawing& d = D();
    const GLuint name = raster->GlName();
    if (!name) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    if (d.attached != name) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        d.attached = name;
    }
    const Rect& r = raster->GetRect();
    // GL counts the viewport from the bottom of the holder, the rectangle from the top. In a
    // holder 600 high, a raster with y = 100 and h = 200 gets the lower edge 600 - 100 - 200 = 300
    // and so fills GL rows 300 to 499.
    glViewport(r.x, raster->GetParent()->PixelHeight() - r.y - r.h, r.w, r.h);
    return true;
}

enum class Mode { Copy, Blend };

// Draws into the framebuffer bound now, whose viewport is width x height pixels.
bool DrawInto(int width, int height, const Raster* raster, const Rect& to, Mode mode, bool linear) {
    Drawing& d = D();
    const GLuint name = raster->GlName();
    const Raster* holder = raster->GetParent();
    // A Z raster's pixels are in a depth buffer, which cannot be sampled as this shader does.
    // Empty rasters are refused here too.
    if (!name || raster->Type() == RasterType::ZBuffer || raster->Width() <= 0 || raster->Height() <= 0) return false;
    const float pw = static_cast<float>(holder->PixelWidth()), ph = static_cast<float>(holder->PixelHeight());
    const Rect& src = raster->GetRect();
    // The source rectangle as a fraction of the holder, since a sub-raster is only a window onto
    // it. With a holder 100 high, y = 20 and h = 30 give v from 0.2 to 0.5; for a camera raster
    // the flip below makes that 0.8 to 0.5.
    float v0 = src.y / ph, v1 = (src.y + src.h) / ph;
    // Camera rasters hold their top row at the top of the GL picture.
    if (raster->Type() == RasterType::Camera) {
        v0 = 1.0f - v0;
        v1 = 1.0f - v1;
    }
    glUseProgram(d.program);
    glUniform4f(d.dest, static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.w),
                static_cast<float>(to.h));
    glUniform2f(d.size, static_cast<float>(width), static_cast<float>(height));
    glUniform4f(d.source, src.x / pw, v0, (src.x + src.w) / pw, v1);
    // Set in full because mesh drawing may have left depth testing or blending in any state.
    // Nothing is put back: the renderer's Apply sets depth and blending anew for its own draws.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (mode == Mode::Blend) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that the context gathers coverage: 0.5 drawn over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would stay at 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // The sampler overrides the texture's own filtering and wrapping while bound. It is unbound
    // after the draw, or later draws that count on the texture's own settings would get these.
    glBindSampler(0, d.samplers[linear ? 1 : 0]);
    // A core profile draws nothing without a vertex array bound, even though this one has no
    // attributes.
    glBindVertexArray(d.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    return true;
}

// Copies a row of pixels, with their alpha set to 255 when asked, eight at a time.
void CopyRow(const std::uint8_t* from, std::uint8_t* to, int count, bool opaque) {
    if (!opaque) {
        std::memmove(to, from, static_cast<std::size_t>(count) * 4);
        return;
    }
    using Eight = std::uint32_t __attribute__((vector_size(32)));
    // On a little-endian machine the high byte of the word is the fourth in memory, which is alpha
    // in the BGRA order that is read back.
    constexpr Eight kOpaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                               0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        Eight pixels;
        // Copying through memcpy lets both rows start at any address. The block is loaded whole
        // before it is stored, so from and to may be the same row, as RasterReadShown passes them.
        // A count of 19 takes two blocks here and three single pixels below.
        std::memcpy(&pixels, from + x * 4, sizeof pixels);
        pixels |= kOpaque;
        std::memcpy(to + x * 4, &pixels, sizeof pixels);
    }
    for (; x < count; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + x * 4, 4);
        pixel |= 0xFF000000u;
        std::memcpy(to + x * 4, &pixel, 4);
    }
}

bool Draw(const Raster* raster, const Rect& to, Mode mode, bool linear) {
    Drawing& d = D();
    if (!raster || d.depth == 0 || !Ready()) return false;
    // Queued meshes come before this raster in drawing order, so they have to reach the
    // framebuffer first. The flush also changes program and texture bindings, which DrawInto then
    // sets for itself.
    renderer::FlushBatch();
    const Raster* context = d.stack[d.depth - 1];
    return DrawInto(context->Width(), context->Height(), raster, to, mode, linear);
}

// The framebuffer holding the raster at the target's size, its top row at the top: the
// raster's own, or the raster drawn stretched into a picture kept from frame to frame.
bool BindShown(const Raster* raster, int width, int height) {
    Drawing& d = D();
    if (raster->Width() == width && raster->Height() == height) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
        if (d.attached != raster->GlName()) {
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, raster->GlName(), 0);
            d.attached = raster->GlName();
        }
        return true;
    }
    // The picture is kept while the target size stays the same; a new size gives the same texture
    // name new storage. Its contents start undefined, which is fine because the copy below covers
    // all of it.
    if (!d.stretched || d.stretchedW != width || d.stretchedH != height) {
        if (!d.stretched) glGenTextures(1, &d.stretched);
        if (!d.stretchedFbo) glGenFramebuffers(1, &d.stretchedFbo);
        glBindTexture(GL_TEXTURE_2D, d.stretched);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, d.stretchedFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.stretched, 0);
        d.stretchedW = width;
        d.stretchedH = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.stretchedFbo);
    glViewport(0, 0, width, height);
    if (!DrawInto(width, height, raster, {0, 0, width, height}, Mode::Copy, true)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.stretchedFbo);
    return true;
}

}  // namespace

bool RasterPushContext(Raster* raster) {
    Drawing& d = D();
    if (!raster || raster->Type() != RasterType::Camera || raster->Width() <= 0 || raster->Height() <= 0) return false;
    if (d.depth == static_cast<int>(d.stack.size()) || !Ready() || !raster->GlName()) return false;
    // Only the outermost push saves, before Bind replaces both values; a nested push would
    // otherwise save a context raster's framebuffer and the last pop would return to that.
    if (d.depth == 0) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &d.savedFramebuffer);
        glGetIntegerv(GL_VIEWPORT, d.savedViewport);
    }
    if (!Bind(raster)) return false;
    // Pushed only after binding has worked, so a failed push leaves the stack as it was.
    d.stack[d.depth++] = raster;
    return true;
}

bool RasterPopContext() {
    Drawing& d = D();
    if (d.depth == 0) return false;
    d.stack[--d.depth] = nullptr;
    // When the raster below can no longer be bound, control falls through to the saved
    // framebuffer. That name is used only if the context it was read from is still the current
    // one.
    if (d.depth > 0 && Bind(d.stack[d.depth - 1])) return true;
    if (d.generation == ContextGeneration()) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(d.savedFramebuffer));
        glViewport(d.savedViewport[0], d.savedViewport[1], d.savedViewport[2], d.savedViewport[3]);
    }
    return true;
}

Raster* RasterGetCurrentContext() { return D().depth > 0 ? D().stack[D().depth - 1] : nullptr; }

bool RasterRenderFast(const Raster* raster, int x, int y) {
    // Drawn at its own size, so nearest sampling hits the texel centres and the pixels come
    // through unchanged.
    return raster && Draw(raster, {x, y, raster->Width(), raster->Height()}, Mode::Copy, false);
}

bool RasterRender(const Raster* raster, int x, int y) {
    return raster && Draw(raster, {x, y, raster->Width(), raster->Height()}, Mode::Blend, false);
}

bool RasterRenderScaled(const Raster* raster, const Rect& rect) { return Draw(raster, rect, Mode::Blend, true); }

bool RasterShow(const Raster* raster, unsigned framebuffer, int width, int height) {
    if (!raster || width <= 0 || height <= 0 || !Ready()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = raster->Width() == width && raster->Height() == height;
    return DrawInto(width, height, raster, {0, 0, width, height}, Mode::Copy, !sameSize);
}

bool RasterReadShown(const Raster* raster, const PixelTarget& target) {
    if (!raster || !target.bits || raster->Type() != RasterType::Camera || !Ready()) return false;
    const int w = target.width, h = target.height;
    // The line length must hold a full row of 4-byte pixels: a target 640 wide needs at least
    // 2560. This also turns away negative line lengths.
    if (!raster->GlName() || raster->Width() <= 0 || raster->Height() <= 0 || w <= 0 || h <= 0 ||
        target.bytesPerLine < static_cast<std::ptrdiff_t>(w) * 4)
        return false;
    Drawing& d = D();
    // Meshes still queued belong to the picture that is about to be read, so they are drawn first.
    renderer::FlushBatch();
    if (!BindShown(raster, w, h)) return false;
    // The raster's own rectangle in its holder, or the whole stretched picture.
    const bool own = raster->Width() == w && raster->Height() == h;
    const Rect& r = raster->GetRect();
    const GLint left = own ? r.x : 0;
    const GLint bottom = own ? raster->GetParent()->PixelHeight() - r.y - r.h : 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_PACK_ROW_LENGTH counts pixels and not bytes, so the direct way works only for line
    // lengths that divide by 4. A line of 2576 bytes gives a row length of 644, and the padding is
    // skipped.
    if (d.packInvert && target.bytesPerLine % 4 == 0) {
        // The driver hands the rows over top first, straight into the target.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(target.bytesPerLine / 4));
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        glReadPixels(left, bottom, w, h, GL_BGRA, GL_UNSIGNED_BYTE, target.bits);
        // Pack settings are global to the context; left on, they would turn over and space out the
        // rows of later reads, including the packed one below.
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (target.opaque)
            for (int y = 0; y < h; ++y) CopyRow(target.bits + y * target.bytesPerLine, target.bits + y * target.bytesPerLine, w, true);
    } else {
        // Kept from frame to frame: a frame allocates nothing for it.
        const std::size_t count = static_cast<std::size_t>(w) * h;
        if (d.shownRows.size() < count) d.shownRows.resize(count);
        // Rows arrive without gaps, w pixels each. Target row y is therefore taken from row h - 1
        // - y: with h = 480, the top row comes from row 479.
        glReadPixels(left, bottom, w, h, GL_BGRA, GL_UNSIGNED_BYTE, d.shownRows.data());
        // GL reads the bottom row first; the shown picture holds its top row at the top.
        for (int y = 0; y < h; ++y)
            CopyRow(reinterpret_cast<const std::uint8_t*>(d.shownRows.data() + static_cast<std::size_t>(h - 1 - y) * w),
                    target.bits + y * target.bytesPerLine, w, target.opaque);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

std::unique_ptr<Raster> RasterReadMaskedRaster(const std::string& imageFile, const std::string& maskFile) {
    if (!EngineStarted()) return nullptr;
    Image image;
    if (!ReadMaskedImageFile(ImageGetPath(), imageFile, maskFile, image)) return nullptr;
    return Raster::FromImage(image);
}

void RasterContextShutdown() {
    Drawing& d = D();
    // Names made in an earlier context are not deleted here, because in the present one the same
    // numbers may stand for other objects.
    if (d.program && d.generation == ContextGeneration()) {
        glDeleteProgram(d.program);
        glDeleteVertexArrays(1, &d.vao);
        glDeleteFramebuffers(1, &d.fbo);
        glDeleteSamplers(2, d.samplers);
        if (d.stretched) glDeleteTextures(1, &d.stretched);
        if (d.stretchedFbo) glDeleteFramebuffers(1, &d.stretchedFbo);
    }
    d = Drawing();
}

}  // namespace engine
