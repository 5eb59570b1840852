/*
 * Keeps the render states and turns mesh, moving-mesh and immediate-mode calls into GL draws. A
 * draw goes from the states through Describe, which works out its features, texture and blending,
 * to Apply, which sets GL and picks the shader variant, and then to the draw call. Between
 * BeginBatch and EndBatch, mesh ranges without blending or fog are queued with copies of their
 * state, then sorted and joined in FlushBatch; anything that must come after them, or that changes
 * what they read, flushes first. Everything is held in one static Renderer, which Startup resets
 * and fills and Shutdown empties, so these functions share state and depend on the same GL
 * context.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include <malloc.h>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Context.h"
#include "engine/render/RenderState.h"

namespace engine {
namespace {

// The vertex's own colour, or black without one, is the base, and light is added to it before the
// material multiplies the clamped sum. Prelit 0.5 with ambient 0.2 and a light of 0.6 met at a
// cosine of 0.5 gives 0.5 + 0.2 + 0.3 = 1.0, for surface factors of 1. Directions point the way
// the light travels, hence the minus. A zero normal gets ambient light alone, as normalizing it
// would divide by zero.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUV;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
uniform int uLit;
uniform int uPrelit;
uniform vec3 uAmbient;
uniform int uNumDirs;
uniform vec3 uDir[8];
uniform vec3 uDirColour[8];
uniform vec3 uSurface;
uniform vec4 uMaterial;
COLOUR out vec4 vColour;
out vec2 vUV;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vec4 c = uPrelit != 0 ? aColour : vec4(0.0, 0.0, 0.0, 1.0);
    if (uLit != 0) {
        vec3 light = uAmbient * uSurface.x;
        if (dot(aNormal, aNormal) > 0.0) {
            vec3 n = normalize(uNormalMat * aNormal);
            for (int i = 0; i < uNumDirs; ++i)
                light += uDirColour[i] * max(dot(n, -uDir[i]), 0.0) * uSurface.z;
        }
        c.rgb += light;
    } else if (uPrelit == 0) {
        c = vec4(1.0);
    }
    vColour = clamp(c, 0.0, 1.0) * uMaterial;
    vUV = aUV;
}
)";

// The fourth position component is taken as 1/w. Multiplying by w here is undone by GL's
// perspective divide, so the pixel position stays put while colours and texture coordinates are
// interpolated in perspective. At x = 160 of 640 the result is -0.5; with a fourth component of
// 0.25, w is 4 and -2 is passed on, which divides back to -0.5.
const char* kScreenVertex = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUV;
uniform vec2 uSize;
COLOUR out vec4 vColour;
out vec2 vUV;
void main() {
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = vec2(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0);
    gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
    vColour = aColour;
    vUV = aUV;
}
)";

// The fragment stage, compiled once per set of features a draw needs (the defines below),
// so that no draw pays for texturing, fog or discarding it does not use.
const char* kFragment = R"(
COLOUR in vec4 vColour;
in vec2 vUV;
#ifdef TEXTURED
uniform sampler2D uTex;
#endif
#ifdef FOG
uniform vec4 uFogColour;
uniform sampler2D uFogTable;
#endif
out vec4 oColour;
void main() {
    vec4 c = vColour;
#ifdef TEXTURED
    c *= texture(uTex, vUV);
#endif
#ifdef DISCARD
    if (c.a < 0.5 / 255.0) discard;
#endif
#ifdef FOG
    int i = clamp(int(gl_FragCoord.z * 255.0), 0, 255);
    float f = texelFetch(uFogTable, ivec2(i, 0), 0).r;
    c.rgb = mix(c.rgb, uFogColour.rgb, f);
#endif
    oColour = c;
}
)";

// What a draw asks of the programs: its vertices and the fragment features it uses.
enum ProgramFeature : unsigned {
    // The feature bits together are the index into Renderer::programs, so they must stay separate
    // bits below kProgramKinds.
    ScreenVertices = 1,  // immediate 2D vertices, else mesh and immediate 3D ones
    Textured = 2,
    Fogged = 4,
    FlatShaded = 8,
    Discarding = 16,  // drops fragments without alpha
};
// Two to the power of the five feature bits, one place for each combination. Another feature bit
// doubles it; without that, GetProgram's mask would drop the new bit.
constexpr unsigned kProgramKinds = 32;

// tried remembers a failed link, so that a broken variant is not compiled again at each draw. A
// location stays -1 when the variant has no such uniform, and GL ignores values set to -1.
struct Program {
    bool tried = false;
    GLuint id = 0;
    GLint mvp = -1, normalMat = -1, lit = -1, prelit = -1, ambient = -1, numDirs = -1, dir = -1, dirColour = -1;
    GLint surface = -1, material = -1, size = -1, fogColour = -1;
};

struct States {
    // A Raster pointer held as a number and not owned. It is followed when an immediate draw is
    // described, so the raster must still be alive then.
    std::uintptr_t textureRaster = 0;
    bool zTest = true;
    bool zWrite = true;
    int shade = ShadeGouraud;
    int filter = FilterLinear;
    int srcBlend = BlendSrcAlpha;
    int destBlend = BlendInvSrcAlpha;
    bool vertexAlpha = false;
    bool fog = false;
    std::uint32_t fogColour = 0;
    std::uint8_t fogTable[256] = {};
    bool alphaPrimitiveBuffer = false;
};

// One draw's state, worked out in full from the render states and from what is drawn, then
// set in full by Apply: nothing is left over from the draw before.
struct DrawState {
    unsigned features = 0;  // ProgramFeature
    bool blend = false;
    GLuint texture = 0;     // on unit 0; 0 untextured
    GLuint sampler = 0;     // on unit 0; 0 for the texture's own sampling
};

// One mesh range waiting in the open batch, with everything its draw sets. A range without
// a mesh is one of a moving mesh, its indices in the batch's shared buffers.
struct QueuedDraw {
    GLuint vao = 0;
    // For a kept mesh, first counts into its own index buffer. For a moving mesh it counts into
    // movingIndices until FlushBatch rewrites it to the place in movingDrawn.
    int first = 0, count = 0;
    // Not owned. The pointer holds good until the flush because the mesh's destructor flushes the
    // batch while the mesh still counts queued draws.
    const GpuMesh* mesh = nullptr;
    DrawState d;
    // Taken when the range is queued, since the render states may have changed by the time the
    // batch is drawn.
    bool zTest = true, zWrite = true;
    glm::mat4 mvp{1.0f};
    glm::mat3 normalMat{1.0f};
    bool lit = false, prelit = false;
    // A copy, so the caller may change or drop its lighting before the flush.
    renderer::Lighting lighting;
    glm::vec4 material{1.0f};
    glm::vec3 surface{0.0f};
};

// How one range of a mesh is drawn: its state, material colour and surface.
struct RangeLook {
    DrawState d;
    glm::vec4 material{1.0f};
    glm::vec3 surface{0.0f};
    // Fog and blending read state that may change before the batch is drawn.
    bool Batchable() const { return !d.blend && !(d.features & Fogged); }
};

// The GL names in here are not released when the struct is overwritten; Shutdown deletes them
// before it resets the object.
struct Renderer {
    bool started = false;
    Program programs[kProgramKinds];
    GLuint fogTexture = 0;
    GLuint samplers[2] = {0, 0};  // nearest, linear
    GLuint im3dVao = 0, im3dVbo = 0, im3dIbo = 0;
    GLuint im2dVao = 0, im2dVbo = 0, im2dIbo = 0;
    GLsizeiptr im3dCapacity = 0, im3dIndexCapacity = 0, im2dCapacity = 0, im2dIndexCapacity = 0;
    States states;
    // Not owned. Queued draws hold their own matrices, so changing the view does not move what is
    // already queued.
    renderer::View* camera = nullptr;
    // The open immediate-mode 3D batch.
    int im3dCount = 0;
    bool im3dOpaque = true;  // every vertex of the batch has alpha 255
    glm::mat4 im3dMvp{1.0f};
    std::vector<Im3DTransformed> transformed;
    bool haveTransformed = false;
    Im3DCounters counters;
    bool batching = false;
    std::vector<QueuedDraw> queue;
    std::vector<int> order;
    // The draws of the sorted queue: each the start of a run in order, one past the last run's end.
    std::vector<std::size_t> runs;
    // Moving meshes of the open batch in world space: their vertices, their ranges' indices
    // as queued, and those indices again in the order they are drawn.
    GLuint movingVao = 0, movingVbo = 0, movingIbo = 0;
    GLsizeiptr movingCapacity = 0, movingIndexCapacity = 0;
    std::vector<Im3DVertex> movingVertices;  // the first movingCount are this batch's
    std::size_t movingCount = 0;
    std::vector<std::uint32_t> movingIndices;
    // What is sent: each draw's vertices once, side by side, and its indices into them.
    std::vector<Im3DVertex> movingSent;
    // Scratch space of FlushBatch, kept to save allocations. movingDraw tells for each vertex the
    // last draw that used it, movingSlot where that draw put it in movingSent.
    std::vector<std::uint32_t> movingDrawn, movingDraw, movingSlot;
    std::vector<RangeLook> looks;  // of the moving mesh being queued
};

Renderer& R() {
    static Renderer renderer;
    return renderer;
}

// The program of the features, linked on first use; null when it does not link.
const Program* GetProgram(unsigned features) {
    Program& p = R().programs[features & (kProgramKinds - 1)];
    // Also the path of a variant that failed earlier: null comes back at once, and callers leave
    // out the draw.
    if (p.tried) return p.id ? &p : nullptr;
    p.tried = true;
    // Flat shading takes the colour of each triangle's last vertex, as the stages pass it on.
    const std::string head = std::string("#version 330 core\n#define COLOUR") +
                             ((features & FlatShaded) ? " flat\n" : "\n");
    // Both stages get the same head, because the flat qualifier on vColour has to agree between
    // them. The defines come after the version line, which GLSL wants first.
    std::string fragment = head;
    if (features & Textured) fragment += "#define TEXTURED\n";
    if (features & Fogged) fragment += "#define FOG\n";
    if (features & Discarding) fragment += "#define DISCARD\n";
    fragment += kFragment;
    const std::string vertex = head + ((features & ScreenVertices) ? kScreenVertex : kMeshVertex);
    p.id = renderer::LinkProgram(vertex.c_str(), fragment.c_str());
    if (!p.id) return nullptr;
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.mvp = at("uMvp");
    p.normalMat = at("uNormalMat");
    p.lit = at("uLit");
    p.prelit = at("uPrelit");
    p.ambient = at("uAmbient");
    p.numDirs = at("uNumDirs");
    p.dir = at("uDir");
    p.dirColour = at("uDirColour");
    p.surface = at("uSurface");
    p.material = at("uMaterial");
    p.size = at("uSize");
    p.fogColour = at("uFogColour");
    // Units are fixed for all variants, the texture on 0 and the fog table on 1, just as Apply
    // binds them. The new program is left in use.
    glUseProgram(p.id);
    glUniform1i(at("uTex"), 0);
    glUniform1i(at("uFogTable"), 1);
    return &p;
}

// Writes into the vertex array bound now and ties it to the buffer bound to GL_ARRAY_BUFFER, so
// both must be bound beforehand. The locations match kMeshVertex. Colour bytes are normalized, 255
// becoming 1.0, and v is read as the float right after u.
void MeshAttributes() {
    const GLsizei stride = sizeof(Im3DVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Im3DVertex, u)));
}

void ScreenAttributes() {
    const GLsizei stride = sizeof(Im2DVertex);
    glEnableVertexAttribArray(0);
    // Four floats are read from x onward, so the vertex must keep its position and the 1/w value
    // side by side in that order.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Im2DVertex, u)));
}

// The state setter stores blend numbers unchecked, so an unknown one ends up here and counts as
// one.
GLenum BlendFactor(int f) {
    switch (f) {
        case BlendZero: return GL_ZERO;
        case BlendOne: return GL_ONE;
        case BlendSrcColour: return GL_SRC_COLOR;
        case BlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
        case BlendSrcAlpha: return GL_SRC_ALPHA;
        case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha: return GL_DST_ALPHA;
        case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColour: return GL_DST_COLOR;
        case BlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
        case BlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

GLenum Primitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::LineList: return GL_LINES;
        case PrimitiveType::PolyLine: return GL_LINE_STRIP;
        case PrimitiveType::TriList: return GL_TRIANGLES;
        case PrimitiveType::TriStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriFan: return GL_TRIANGLE_FAN;
        case PrimitiveType::PointList: return GL_POINTS;
    }
    return GL_TRIANGLES;
}


// wantsBlend: the draw asks for blending; alphaOne: every alpha it draws is 1, so that
// blending by source alpha would leave each fragment as it is drawn.
DrawState Describe(unsigned vertices, GLuint texture, GLuint sampler, bool wantsBlend, bool alphaOne) {
    const States& s = R().states;
    DrawState d;
    d.features = vertices;
    // With source alpha 1 the usual blend gives colour * 1 + picture * 0, the colour itself.
    // Turning blending off then changes nothing in the picture and lets a mesh range join the
    // batch. Other blend functions do not have this property and keep blending.
    d.blend = wantsBlend && !(alphaOne && s.srcBlend == BlendSrcAlpha && s.destBlend == BlendInvSrcAlpha);
    if (texture) {
        d.features |= Textured;
        d.texture = texture;
        d.sampler = sampler;
    }
    if (s.fog) d.features |= Fogged;
    if (s.shade == ShadeFlat) d.features |= FlatShaded;
    // With source alpha as the factor, a fragment whose alpha rounds to 0 adds no colour of its
    // own. Discarding it also keeps it from writing depth and hiding what is drawn behind it
    // later.
    if (d.blend && s.srcBlend == BlendSrcAlpha) d.features |= Discarding;
    return d;
}

// Sets the draw's program, depth, blending, texture and fog; null when its program does not link.
const Program* Apply(const DrawState& d, bool zTest, bool zWrite) {
    const States& s = R().states;
    const Program* p = GetProgram(d.features);
    if (!p) return nullptr;
    glUseProgram(p->id);
    if (zTest) {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a second layer over the same triangles still shows.
        glDepthFunc(GL_LEQUAL);
    } else {
        // GL writes no depth while the depth test is off, whatever the mask set below says.
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(zWrite ? GL_TRUE : GL_FALSE);
    if (d.blend) {
        glEnable(GL_BLEND);
        // Blend functions and the fog colour are read from the states now and not from the
        // DrawState. That holds because ranges using either are never queued.
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    } else {
        glDisable(GL_BLEND);
    }
    if (d.features & Textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.texture);
        // Sampler 0 hands filtering and wrapping back to the texture itself, as meshes want it.
        // Callers unbind the sampler after drawing so that it does not linger on the unit.
        glBindSampler(0, d.sampler);
    }
    if (d.features & Fogged) {
        const std::uint32_t c = s.fogColour;
        // Unpacks alpha, red, green, blue from the high byte down: 0xFF804020 gives red 128/255,
        // green 64/255, blue 32/255 and alpha 1.
        glUniform4f(p->fogColour, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                    ((c >> 24) & 0xFF) / 255.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, R().fogTexture);
        // Back to unit 0, since other code binds textures without choosing a unit and would
        // otherwise replace the fog table.
        glActiveTexture(GL_TEXTURE0);
    }
    return p;
}

const Program* Apply(const DrawState& d) { return Apply(d, R().states.zTest, R().states.zWrite); }

// The texture raster render state's texture with the filter state's sampler, as immediate
// mode draws it.
DrawState DescribeImmediate(unsigned vertices, bool alphaOne) {
    const Raster* raster = reinterpret_cast<const Raster*>(R().states.textureRaster);
    // A raster without a GL object gives 0, and the primitive is then drawn untextured in its
    // vertex colours.
    const GLuint name = raster ? raster->GlName() : 0;
    const bool textureAlpha = name && raster->HasAlpha();
    // Blending is asked for by the state or by a texture with alpha. The shortcut for opaque draws
    // needs both the texture and the vertices to be opaque.
    return Describe(vertices, name, R().samplers[R().states.filter == FilterNearest ? 0 : 1],
                    R().states.vertexAlpha || textureAlpha, !textureAlpha && alphaOne);
}

template <typename V>
bool AllOpaque(const V* vertices, int count) {
    // Stops at the first vertex that is not opaque; an empty array counts as opaque.
    for (int i = 0; i < count; ++i)
        if (vertices[i].colour.a != 255) return false;
    return true;
}

// Puts the data into a fresh store of the buffer: the draws already queued keep the old
// one, so the driver need not wait for them to finish first.
template <typename T>
void Upload(GLenum target, GLuint buffer, GLsizeiptr& capacity, const T* data, int count) {
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(T)) * count;
    // An element buffer binding is stored in the vertex array bound at this moment, so index
    // uploads need the right one bound first. GL_ARRAY_BUFFER is not part of it and can be filled
    // at any time.
    glBindBuffer(target, buffer);
    // The store never shrinks: after an upload of 1000 bytes, one of 400 still gets a store of
    // 1000 and fills its first 400.
    capacity = std::max(capacity, bytes);
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, bytes, data);
}

}  // namespace

GpuMesh::~GpuMesh() {
    // Queued draws point at this mesh and use its vertex array, so they are drawn before either
    // goes away.
    if (queued > 0) renderer::FlushBatch();
    // After a context change the old names may belong to other objects, so they are left alone.
    if (generation != ContextGeneration() || !vao) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
}

bool GpuMesh::Valid() const { return vao && generation == ContextGeneration(); }

bool RenderStateSet(int state, std::uintptr_t value) {
    // Apart from the fog table, setting a state makes no GL call: it takes effect when the next
    // draw is described or applied. Numbers without a case are refused and change nothing.
    States& s = R().states;
    switch (state) {
        case RsTextureRaster: s.textureRaster = value; return true;
        case RsZTestEnable: s.zTest = value != 0; return true;
        case RsShadeMode: s.shade = static_cast<int>(value); return true;
        case RsZWriteEnable: s.zWrite = value != 0; return true;
        case RsTextureFilter: s.filter = static_cast<int>(value); return true;
        case RsSrcBlend: s.srcBlend = static_cast<int>(value); return true;
        case RsDestBlend: s.destBlend = static_cast<int>(value); return true;
        case RsVertexAlphaEnable: s.vertexAlpha = value != 0; return true;
        case RsFogEnable: s.fog = value != 0; return true;
        case RsFogColour: s.fogColour = static_cast<std::uint32_t>(value); return true;
        case RsFogTable:
            if (!value) return false;
            // Set again each frame by the flare, mostly unchanged: upload only a new table.
            if (std::memcmp(s.fogTable, reinterpret_cast<const void*>(value), sizeof s.fogTable) == 0) return true;
            // Copied, so the caller's table need not outlive the call. Passing the renderer's own
            // table back, as RenderStateGet gives it, ends at the comparison above and never
            // copies onto itself.
            std::memcpy(s.fogTable, reinterpret_cast<const void*>(value), sizeof s.fogTable);
            if (R().started) {
                // The fog texture lands on the active unit, normally 0, where the next textured
                // draw puts its own texture again.
                glBindTexture(GL_TEXTURE_2D, R().fogTexture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RED, GL_UNSIGNED_BYTE, s.fogTable);
            }
            return true;
        case RsAlphaPrimitiveBuffer: s.alphaPrimitiveBuffer = value != 0; return true;
        default: return false;
    }
}

bool RenderStateGet(int state, std::uintptr_t& value) {
    const States& s = R().states;
    switch (state) {
        case RsTextureRaster: value = s.textureRaster; return true;
        case RsZTestEnable: value = s.zTest; return true;
        case RsShadeMode: value = static_cast<std::uintptr_t>(s.shade); return true;
        case RsZWriteEnable: value = s.zWrite; return true;
        case RsTextureFilter: value = static_cast<std::uintptr_t>(s.filter); return true;
        case RsSrcBlend: value = static_cast<std::uintptr_t>(s.srcBlend); return true;
        case RsDestBlend: value = static_cast<std::uintptr_t>(s.destBlend); return true;
        case RsVertexAlphaEnable: value = s.vertexAlpha; return true;
        case RsFogEnable: value = s.fog; return true;
        case RsFogColour: value = s.fogColour; return true;
        // Gives the address of the renderer's live table and not a copy, so what is read through
        // it follows later changes.
        case RsFogTable: value = reinterpret_cast<std::uintptr_t>(s.fogTable); return true;
        case RsAlphaPrimitiveBuffer: value = s.alphaPrimitiveBuffer; return true;
        default: return false;
    }
}

namespace renderer {

namespace {

GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A failed shader is deleted here, so 0 leaves nothing for the caller to release.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting a shader that is attached only marks it; GL frees it together with the program. On
    // failure nothing else refers to it and it goes at once.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

bool Startup() {
    // The driver frees its frame's memory at the end of every frame; the C library would give
    // it back to the system each time, and every frame would pay for fresh pages again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Blocks below 32 MiB then come from the heap, where freed pages stay for the next frame.
    // Larger ones get a mapping of their own, which goes back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    Renderer& r = R();
    // The counters are carried over the reset, both here and on the failure path below.
    const Im3DCounters counters = r.counters;
    r = Renderer();
    r.counters = counters;
    // The two programs that draw textured meshes and screen vertices, now, so that an engine
    // whose shaders do not build does not start; the others are linked when first drawn with.
    if (!GetProgram(Textured) || !GetProgram(ScreenVertices | Textured)) {
        // Covers variants never linked as well: GL ignores program 0.
        for (Program& p : r.programs) glDeleteProgram(p.id);
        r = Renderer();
        r.counters = counters;
        return false;
    }
    glGenTextures(1, &r.fogTexture);
    glBindTexture(GL_TEXTURE_2D, r.fogTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 1, 0, GL_RED, GL_UNSIGNED_BYTE, r.states.fogTable);
    // GL's default minifying filter expects mipmaps, which this texture lacks. Without a plain
    // filter it would be incomplete, and fetches from it would not return the table.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Index 0 is nearest and 1 linear, the order DescribeImmediate picks by. Wrapping stays at
    // GL's default, which repeats.
    glGenSamplers(2, r.samplers);
    glSamplerParameteri(r.samplers[0], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(r.samplers[0], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(r.samplers[1], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(r.samplers[1], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const auto vertexArray = [](GLuint& vao, GLuint& vbo, GLuint& ibo, void (*attributes)()) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Runs with the vertex array and vertex buffer just bound, which is what the attribute
        // functions record.
        attributes();
    };
    vertexArray(r.im3dVao, r.im3dVbo, r.im3dIbo, MeshAttributes);
    vertexArray(r.movingVao, r.movingVbo, r.movingIbo, MeshAttributes);
    // The moving vertex array is still bound from the call above, so it takes this index buffer.
    // Drawing with the other two attaches theirs when indices are uploaded.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.movingIbo);
    vertexArray(r.im2dVao, r.im2dVbo, r.im2dIbo, ScreenAttributes);
    glBindVertexArray(0);
    // Both sides of triangles are drawn, whichever way they wind.
    glDisable(GL_CULL_FACE);
    // Set last, because the state setter and the drawing calls take it to mean that the GL objects
    // exist.
    r.started = true;
    return true;
}

void Shutdown() {
    Renderer& r = R();
    if (!r.started) return;
    // Draws what is still queued while its programs and buffers exist, and brings the meshes'
    // queued counts back to zero.
    EndBatch();
    for (Program& p : r.programs) glDeleteProgram(p.id);
    glDeleteTextures(1, &r.fogTexture);
    glDeleteSamplers(2, r.samplers);
    glDeleteVertexArrays(1, &r.im3dVao);
    glDeleteVertexArrays(1, &r.im2dVao);
    glDeleteVertexArrays(1, &r.movingVao);
    const GLuint buffers[] = {r.im3dVbo, r.im3dIbo, r.im2dVbo, r.im2dIbo, r.movingVbo, r.movingIbo};
    glDeleteBuffers(6, buffers);
    r = Renderer();
}

void SetCurrentView(View* view) { R().camera = view; }
View* CurrentView() { return R().camera; }

bool BuildMesh(GpuMesh& mesh, const MeshSource& source, bool keepStaging) {
    if (!R().started || !source.triangles) return false;
    std::vector<Im3DVertex> vertices(source.vertexCount);
    for (int i = 0; i < source.vertexCount; ++i) {
        Im3DVertex& v = vertices[i];
        v.position = source.positions[i];
        if (source.normals) v.normal = source.normals[i];
        // Meshes without colours of their own get opaque white, so the opaqueColours test below
        // holds for them too.
        v.colour = source.prelit ? source.prelit[i] : RGBA{255, 255, 255, 255};
        if (source.texCoords) {
            v.u = source.texCoords[i].x;
            v.v = source.texCoords[i].y;
        }
    }
    std::vector<Triangle> sorted(*source.triangles);
    // Brings triangles of one material together so that one draw can cover them. The stable sort
    // keeps the source order within a material.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
    std::vector<std::uint16_t> indices;
    indices.reserve(sorted.size() * 3);
    mesh.ranges.clear();
    for (const Triangle& t : sorted) {
        // A range starts wherever the material changes. Triangles with materials 1, 0, 1 are
        // sorted to 0, 1, 1 and give two ranges: first 0, count 3 and first 3, count 6.
        if (mesh.ranges.empty() || mesh.ranges.back().material != t.material)
            mesh.ranges.push_back({static_cast<int>(indices.size()), 0, t.material});
        indices.insert(indices.end(), {t.v[0], t.v[1], t.v[2]});
        mesh.ranges.back().count += 3;
    }
    // Building again reuses the mesh's GL objects; new ones are made on the first build or after a
    // context change.
    if (!mesh.Valid()) {
        mesh.generation = ContextGeneration();
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ibo);
    }
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Im3DVertex)), vertices.data(),
                 keepStaging ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    MeshAttributes();
    // The vertex array remembers this binding, so it has to happen while mesh.vao is bound.
    // DrawMesh later binds only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.vertexCount = source.vertexCount;
    mesh.opaqueColours = AllOpaque(vertices.data(), source.vertexCount);
    if (keepStaging) {
        // Moved out last, after the upload and the opacity check have read them. Moving meshes
        // need both copies: the vertices supply colours and texture coordinates, the indices are
        // queued anew for each draw.
        mesh.staging = std::move(vertices);
        mesh.indices = std::move(indices);
    }
    return true;
}

void UpdatePositions(GpuMesh& mesh, const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>* normals) {
    // A mesh built without staging has an empty copy, so a non-empty position list does not match
    // it and nothing changes.
    if (!mesh.Valid() || positions.size() != mesh.staging.size()) return;
    if (positions == mesh.lastPositions) return;
    // Queued draws read the positions they were queued with.
    if (mesh.queued > 0) FlushBatch();
    mesh.lastPositions = positions;
    for (std::size_t i = 0; i < positions.size(); ++i) mesh.staging[i].position = positions[i];
    if (normals && normals->size() == positions.size())
        for (std::size_t i = 0; i < positions.size(); ++i) mesh.staging[i].normal = (*normals)[i];
    // Positions and normals are interleaved with colours and texture coordinates, so the whole
    // vertex copy is sent.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(mesh.staging.size() * sizeof(Im3DVertex)),
                    mesh.staging.data());
}

namespace {

void SetMeshUniforms(const Program* p, const glm::mat4& mvp, const glm::mat3& normalMat, bool lit, bool prelit,
                     const Lighting* lighting) {
    // The values go to the program in use, so Apply has to come right before.
    glUniformMatrix4fv(p->mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform1i(p->lit, lit ? 1 : 0);
    glUniform1i(p->prelit, prelit ? 1 : 0);
    // The light uniforms are left as they were for unlit draws, since the shader reads them only
    // when uLit is set. The count must stay within the 8 lights the shader arrays hold.
    if (lit && lighting) {
        glUniform3fv(p->ambient, 1, glm::value_ptr(lighting->ambient));
        glUniform1i(p->numDirs, lighting->count);
        if (lighting->count > 0) {
            glUniform3fv(p->dir, lighting->count, glm::value_ptr(lighting->direction[0]));
            glUniform3fv(p->dirColour, lighting->count, glm::value_ptr(lighting->colour[0]));
        }
    }
}

void DrawRange(const Program* p, int first, int count, const glm::vec4& material, const glm::vec3& surface,
               bool wideIndices = false) {
    glUniform4fv(p->material, 1, glm::value_ptr(material));
    glUniform3fv(p->surface, 1, glm::value_ptr(surface));
    // GL wants the start in bytes: index 300 lies at 600 with 16-bit indices and at 1200 with
    // 32-bit ones.
    const std::uintptr_t offset = static_cast<std::uintptr_t>(first) * (wideIndices ? 4 : 2);
    glDrawElements(GL_TRIANGLES, count, wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(offset));
}

RangeLook LookOf(const GpuMesh& mesh, const GpuMesh::Range& range, const renderer::MeshStyle& style,
                 const std::vector<std::shared_ptr<Material>>& materials) {
    const Renderer& r = R();
    // A material number past the end of the list, or an empty entry in it, draws untextured in
    // white with the default surface.
    const Material* m = range.material < static_cast<int>(materials.size()) ? materials[range.material].get() : nullptr;
    const RGBA c = m && style.modulate ? m->colour : RGBA{255, 255, 255, 255};
    const Texture* texture = m && style.textured ? m->GetTexture() : nullptr;
    const Raster* raster = texture ? texture->GetRaster() : nullptr;
    const GLuint name = raster ? raster->GlName() : 0;
    const bool textureAlpha = name && raster->HasAlpha();
    // Without prelit colours the shader starts from alpha 1, so the vertices' own alpha does not
    // matter.
    const bool vertexAlphaOne = !style.prelit || mesh.opaqueColours;
    RangeLook look;
    // Opaque material, texture and vertices together let Describe drop the blending even when the
    // vertex alpha state is on. Sampler 0 leaves the filtering to the texture.
    look.d = Describe(0, name, 0, r.states.vertexAlpha || c.a < 255 || textureAlpha,
                      c.a == 255 && !textureAlpha && vertexAlphaOne);
    look.material = glm::vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    const SurfaceProperties sp = m ? m->surface : SurfaceProperties{};
    // The order is that of uSurface in the shader, which takes ambient from x and diffuse from z.
    look.surface = glm::vec3(sp.ambient, sp.specular, sp.diffuse);
    return look;
}

QueuedDraw& Queue(const RangeLook& look, const glm::mat4& mvp, const glm::mat3& normalMat,
                  const renderer::MeshStyle& style) {
    Renderer& r = R();
    // The reference holds only until the next range is queued, as the vector may move its
    // elements. Callers fill in the index range and vertex array straight away.
    QueuedDraw& q = r.queue.emplace_back();
    q.d = look.d;
    q.zTest = r.states.zTest;
    q.zWrite = r.states.zWrite;
    q.mvp = mvp;
    q.normalMat = normalMat;
    q.lit = style.lighting != nullptr;
    q.prelit = style.prelit;
    if (q.lit) q.lighting = *style.lighting;
    q.material = look.material;
    q.surface = look.surface;
    return q;
}

bool SameLighting(const renderer::Lighting& a, const renderer::Lighting& b) {
    if (a.ambient != b.ambient || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.direction[i] != b.direction[i] || a.colour[i] != b.colour[i]) return false;
    return true;
}

// Two queued ranges of moving meshes that one draw can draw together.
bool OneDraw(const QueuedDraw& a, const QueuedDraw& b) {
    // Kept meshes are never joined, having a vertex array and matrix of their own. Moving ones
    // share both buffers and are already in world space, so their matrix is the view projection
    // alone. The normal matrix needs no comparison, being the identity for all of them.
    return !a.mesh && !b.mesh && a.d.features == b.d.features && a.d.texture == b.d.texture &&
           a.d.sampler == b.d.sampler && a.zTest == b.zTest && a.zWrite == b.zWrite && a.lit == b.lit &&
           a.prelit == b.prelit && a.material == b.material && a.surface == b.surface && a.mvp == b.mvp &&
           (!a.lit || SameLighting(a.lighting, b.lighting));
}

// Whether no vertex of the positions can show: the corners of the box round them in clip
// space all lie beyond one side of the view volume, so every triangle between them does too.
bool OutOfView(const glm::mat4& mvp, const std::vector<glm::vec3>& positions) {
    if (positions.empty()) return true;
    glm::vec3 lo = positions[0], hi = positions[0];
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // One bit for each of the six sides, two to an axis: on the y axis, beyond +w sets 4 and
    // beyond -w sets 8. Taking the AND over the corners leaves the sides that all of them are
    // beyond.
    unsigned allOutside = 0x3F;
    for (int c = 0; c < 8 && allOutside; ++c) {
        // The bits of c choose low or high on each axis: c = 5 is high x, low y, high z.
        const glm::vec4 v = mvp * glm::vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.0f);
        // A margin for rounding: a corner on the boundary counts as inside.
        const float w = v.w + 1e-4f * std::abs(v.w) + 1e-6f;
        unsigned outside = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (v[axis] > w) outside |= 1u << (2 * axis);
            if (v[axis] < -w) outside |= 2u << (2 * axis);
        }
        allOutside &= outside;
    }
    return allOutside != 0;
}

}  // namespace

void DrawMesh(const GpuMesh& mesh, const glm::mat4& ltm, const MeshStyle& style,
              const std::vector<std::shared_ptr<Material>>& materials) {
    Renderer& r = R();
    if (!r.camera || !mesh.Valid()) return;
    const glm::mat4 mvp = r.camera->GetViewProjection() * ltm;
    // The inverse transpose keeps normals upright under uneven scaling: with x scaled by 2, the
    // direction (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched surface.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(ltm)));
    const bool lit = style.lighting != nullptr;
    // Matrices and lights are the same for all ranges, so they are set again only when the program
    // changes.
    const Program* meshSetFor = nullptr;
    bool bound = false;
    for (const GpuMesh::Range& range : mesh.ranges) {
        const RangeLook look = LookOf(mesh, range, style, materials);
        if (r.batching && look.Batchable()) {
            QueuedDraw& q = Queue(look, mvp, normalMat, style);
            q.vao = mesh.vao;
            q.first = range.first;
            q.count = range.count;
            q.mesh = &mesh;
            // Lets the destructor and UpdatePositions know that the batch still needs this mesh;
            // FlushBatch counts it down again.
            ++mesh.queued;
            continue;
        }
        // What was queued before is drawn before.
        if (!r.queue.empty()) {
            FlushBatch();
            // The flush used programs and a vertex array of its own, so what was set for this mesh
            // can no longer be relied on.
            meshSetFor = nullptr;
            bound = false;
        }
        const Program* p = Apply(look.d);
        if (!p) continue;
        if (!bound) {
            glBindVertexArray(mesh.vao);
            bound = true;
        }
        if (p != meshSetFor) {
            meshSetFor = p;
            SetMeshUniforms(p, mvp, normalMat, lit, style.prelit, style.lighting);
        }
        DrawRange(p, range.first, range.count, look.material, look.surface);
    }
    if (bound) {
        glBindVertexArray(0);
        glBindSampler(0, 0);
    }
}

void DrawMovingMesh(GpuMesh& mesh, const glm::mat4& ltm, const MeshStyle& style,
                    const std::vector<std::shared_ptr<Material>>& materials, const std::vector<glm::vec3>& positions,
                    const std::vector<glm::vec3>* normals) {
    Renderer& r = R();
    if (!r.camera || !mesh.Valid()) return;
    const std::size_t n = mesh.staging.size();
    // The box is built from the new positions, so this is tested before the vertices are
    // transformed or queued. A position list of another size skips the test and leaves the mesh
    // with its former positions.
    if (positions.size() == n && OutOfView(r.camera->GetViewProjection() * ltm, positions)) return;
    bool batchable = r.batching && positions.size() == n && n > 0 && !mesh.indices.empty();
    r.looks.clear();
    // The whole mesh takes one way: a single range with blending or fog sends all of them through
    // UpdatePositions and DrawMesh. The looks worked out here are used again when the ranges are
    // queued.
    for (std::size_t i = 0; batchable && i < mesh.ranges.size(); ++i)
        batchable = r.looks.emplace_back(LookOf(mesh, mesh.ranges[i], style, materials)).Batchable();
    if (!batchable) {
        UpdatePositions(mesh, positions, normals);
        DrawMesh(mesh, ltm, style, materials);
        return;
    }
    const glm::vec3* newNormals = normals && normals->size() == n ? normals->data() : nullptr;
    // The mesh's first vertex in the shared array. After a mesh of 100 vertices the next has base
    // 100, so its index 7 is queued as 107; the 32-bit indices leave room for many meshes.
    const std::size_t base = r.movingCount;
    r.movingCount += n;
    if (r.movingVertices.size() < r.movingCount) r.movingVertices.resize(r.movingCount);
    // The matrix lies column by column, so m[12] to m[14] are the translation. The products are
    // written out for an affine matrix, whose bottom row is not looked at.
    const float* m = glm::value_ptr(ltm);
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(ltm)));
    for (std::size_t i = 0; i < n; ++i) {
        const Im3DVertex& kept = mesh.staging[i];
        Im3DVertex& v = r.movingVertices[base + i];
        const glm::vec3 p = positions[i], o = newNormals ? newNormals[i] : kept.normal;
        v.position = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        // Normals keep whatever length the matrix gives them, as the shader normalizes them.
        v.normal = {nm[0][0] * o.x + nm[1][0] * o.y + nm[2][0] * o.z, nm[0][1] * o.x + nm[1][1] * o.y + nm[2][1] * o.z,
                    nm[0][2] * o.x + nm[1][2] * o.y + nm[2][2] * o.z};
        v.colour = kept.colour;
        v.u = kept.u;
        v.v = kept.v;
    }
    const glm::mat4& viewProjection = r.camera->GetViewProjection();
    for (std::size_t k = 0; k < mesh.ranges.size(); ++k) {
        const GpuMesh::Range& range = mesh.ranges[k];
        // The vertices are in world space already, so the view projection and an identity normal
        // matrix are what remains. All data is copied, hence q.mesh stays null and the mesh's
        // queued count is not raised.
        QueuedDraw& q = Queue(r.looks[k], viewProjection, glm::mat3(1.0f), style);
        q.vao = r.movingVao;
        q.first = static_cast<int>(r.movingIndices.size());
        q.count = range.count;
        const std::uint16_t* from = mesh.indices.data() + range.first;
        for (int j = 0; j < range.count; ++j) r.movingIndices.push_back(static_cast<std::uint32_t>(base) + from[j]);
    }
}

void BeginBatch() {
    FlushBatch();
    R().batching = true;
}

void FlushBatch() {
    Renderer& r = R();
    if (r.queue.empty()) return;
    r.order.resize(r.queue.size());
    for (std::size_t i = 0; i < r.order.size(); ++i) r.order[i] = static_cast<int>(i);
    // Queue order breaks ties, as a stable sort would, without the buffer one allocates.
    std::sort(r.order.begin(), r.order.end(), [&r](int a, int b) {
        // Sorting by features, texture and sampler keeps program and texture changes few. Changing
        // the order is acceptable for ranges that do not blend, the kind Batchable lets in.
        const DrawState &da = r.queue[a].d, &db = r.queue[b].d;
        return std::tie(da.features, da.texture, da.sampler, a) < std::tie(db.features, db.texture, db.sampler, b);
    });
    // One draw for each run of ranges that OneDraw joins, one for each range of a kept mesh.
    r.runs.clear();
    // Comparing with the first range of the run is enough, since OneDraw tests for equality. If
    // ranges 0 to 2 join while 3 and 4 stand alone, runs becomes 0, 3, 4 and then 5 as the end
    // mark.
    for (std::size_t k = 0; k < r.order.size(); ++k)
        if (r.runs.empty() || !OneDraw(r.queue[r.order[r.runs.back()]], r.queue[r.order[k]])) r.runs.push_back(k);
    r.runs.push_back(r.order.size());
    // The moving meshes' vertices and indices in the order drawn, each draw's vertices one
    // stretch that holds only those its triangles use, so that the driver shades no other;
    // sent in one update each. A run's indices lie side by side.
    if (r.movingCount > 0) {
        r.movingSent.clear();
        r.movingDrawn.clear();
        // Draws are numbered from 1, so 0 marks a vertex no draw has used yet. movingSlot needs no
        // clearing: it is read only where movingDraw holds the present draw.
        r.movingDraw.assign(r.movingCount, 0);
        r.movingSlot.resize(r.movingCount);
        for (std::size_t run = 0; run + 1 < r.runs.size(); ++run) {
            if (r.queue[r.order[r.runs[run]]].mesh) continue;
            const auto draw = static_cast<std::uint32_t>(run + 1);
            for (std::size_t k = r.runs[run]; k < r.runs[run + 1]; ++k) {
                QueuedDraw& q = r.queue[r.order[k]];
                // Taken from the old first before the next line replaces it with the place in the
                // new index list.
                const std::uint32_t* from = r.movingIndices.data() + q.first;
                q.first = static_cast<int>(r.movingDrawn.size());
                for (int i = 0; i < q.count; ++i) {
                    const std::uint32_t v = from[i];
                    // A vertex is sent on its first use within the draw. Triangles 0, 1, 2 and 2,
                    // 1, 3 send four vertices and the indices 0, 1, 2, 2, 1, 3. A vertex used by
                    // two draws is sent for each of them.
                    if (r.movingDraw[v] != draw) {
                        r.movingDraw[v] = draw;
                        r.movingSlot[v] = static_cast<std::uint32_t>(r.movingSent.size());
                        r.movingSent.push_back(r.movingVertices[v]);
                    }
                    r.movingDrawn.push_back(r.movingSlot[v]);
                }
            }
        }
        // Bound before the uploads, so that the index buffer attaches to this vertex array and not
        // to another mesh's.
        glBindVertexArray(r.movingVao);
        Upload(GL_ARRAY_BUFFER, r.movingVbo, r.movingCapacity, r.movingSent.data(), static_cast<int>(r.movingSent.size()));
        Upload(GL_ELEMENT_ARRAY_BUFFER, r.movingIbo, r.movingIndexCapacity, r.movingDrawn.data(),
               static_cast<int>(r.movingDrawn.size()));
    }
    for (std::size_t run = 0; run + 1 < r.runs.size(); ++run) {
        const QueuedDraw& q = r.queue[r.order[r.runs[run]]];
        int count = 0;
        // The run's indices were written one after the other, so one draw from the first range's
        // start with the summed count covers all its ranges.
        for (std::size_t k = r.runs[run]; k < r.runs[run + 1]; ++k) count += r.queue[r.order[k]].count;
        // Counted down before the program check, so a range that cannot be drawn does not leave
        // the mesh marked as queued. One step is enough, as a kept mesh's range is a run of its
        // own.
        if (q.mesh) --q.mesh->queued;
        const Program* p = Apply(q.d, q.zTest, q.zWrite);
        if (!p) continue;
        glBindVertexArray(q.vao);
        SetMeshUniforms(p, q.mvp, q.normalMat, q.lit, q.prelit, &q.lighting);
        // Moving meshes have 32-bit indices, kept meshes 16-bit ones.
        DrawRange(p, q.first, count, q.material, q.surface, !q.mesh);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    // Clearing keeps the memory for the next batch; movingVertices even keeps its elements, with
    // movingCount telling how many are in use.
    r.queue.clear();
    r.movingCount = 0;
    r.movingIndices.clear();
}

void EndBatch() {
    // Comes first so that the queue is empty whenever batching is off.
    FlushBatch();
    R().batching = false;
}

}  // namespace renderer

bool Im3DTransform(const Im3DVertex* vertices, int count, const glm::mat4* ltm, unsigned flags) {
    Renderer& r = R();
    if (!r.started || !r.camera || !vertices || count <= 0) return false;
    const glm::mat4 model = ltm ? *ltm : glm::mat4(1.0f);
    // Matrix and opacity are fixed here for all primitives until Im3DEnd, so a later change of
    // view does not affect them. The vertices are uploaded at once, and the caller's array is not
    // needed afterwards.
    r.im3dMvp = r.camera->GetViewProjection() * model;
    r.im3dCount = count;
    r.im3dOpaque = AllOpaque(vertices, count);
    Upload(GL_ARRAY_BUFFER, r.im3dVbo, r.im3dCapacity, vertices, count);
    r.haveTransformed = (flags & Im3DScreenInfo) != 0;
    if (r.haveTransformed) {
        if (r.transformed.size() < static_cast<std::size_t>(count)) r.transformed.resize(count);
        const renderer::View& cam = *r.camera;
        const glm::mat4 toCamera = cam.GetWorldToCamera() * model;
        const Raster* raster = cam.GetRaster();
        const float w = raster ? static_cast<float>(raster->Width()) : 1.0f;
        const float h = raster ? static_cast<float>(raster->Height()) : 1.0f;
        const glm::vec2 vw = cam.GetViewWindow();
        const float n = cam.GetNearClipPlane(), f = cam.GetFarClipPlane();
        for (int i = 0; i < count; ++i) {
            Im3DTransformed& t = r.transformed[i];
            t.camera = glm::vec3(toCamera * glm::vec4(vertices[i].position, 1.0f));
            const float z = t.camera.z;
            t.recipZ = z != 0.0f ? 1.0f / z : 0.0f;
            // The view window holds half sizes at distance 1, and camera x grows to the left on
            // screen. With vw.x = 0.5, z = 10 and x = 5, sx is 0.5 - 5 / 10 = 0, the left edge. A
            // vertex at z = 0 has no projection and gets 0.
            const float sx = z != 0.0f ? 0.5f - t.camera.x / (2.0f * vw.x * z) : 0.0f;
            const float sy = z != 0.0f ? 0.5f - t.camera.y / (2.0f * vw.y * z) : 0.0f;
            // Maps the near plane to 0 and the far plane to 1, not evenly: with n = 1 and f = 100,
            // z = 2 already gives about 0.505.
            const float sz = z != 0.0f ? ((f + n) / (f - n) - 2.0f * f * n / ((f - n) * z)) * 0.5f + 0.5f : 0.0f;
            t.screen = glm::vec3(sx * w, sy * h, sz);
            // A vertex can carry several flags, for instance near and left together. The side
            // flags compare fractions of the raster, so its size in pixels plays no part.
            t.clip = 0;
            if (z < n) t.clip |= ClipNear;
            if (z > f) t.clip |= ClipFar;
            if (sx < 0) t.clip |= ClipLeft;
            if (sx > 1) t.clip |= ClipRight;
            if (sy < 0) t.clip |= ClipTop;
            if (sy > 1) t.clip |= ClipBottom;
        }
    }
    return true;
}

const Im3DTransformed* Im3DGetTransformed() {
    // Only the first im3dCount entries belong to the open batch, as the array is never made
    // smaller.
    return R().im3dCount > 0 && R().haveTransformed ? R().transformed.data() : nullptr;
}

namespace {

bool Im3DDraw(PrimitiveType type, const std::uint16_t* indices, int count) {
    Renderer& r = R();
    if (!r.started || !r.camera || r.im3dCount <= 0) return false;
    // Earlier queued meshes are drawn first, and before Apply, whose program and texture the flush
    // would replace.
    renderer::FlushBatch();
    if (indices) {
        // One index outside the batch refuses the whole primitive, as GL would read past the
        // uploaded vertices.
        for (int i = 0; i < count; ++i)
            if (indices[i] >= r.im3dCount) return false;
    }
    const Program* p = Apply(DescribeImmediate(0, r.im3dOpaque));
    if (!p) return false;
    glUniformMatrix4fv(p->mvp, 1, GL_FALSE, glm::value_ptr(r.im3dMvp));
    // The mesh shader in its plainest form: no light, the vertex colours as given and a white
    // material.
    glUniform1i(p->lit, 0);
    glUniform1i(p->prelit, 1);
    glUniform4f(p->material, 1, 1, 1, 1);
    glBindVertexArray(r.im3dVao);
    ++r.counters.batches;
    // Counts the whole vertex batch for each primitive, even when the indices use only part of it.
    r.counters.vertices += r.im3dCount;
    if (indices) {
        // The vertex array bound above takes up the index buffer here, so the draw can read it
        // from offset 0.
        Upload(GL_ELEMENT_ARRAY_BUFFER, r.im3dIbo, r.im3dIndexCapacity, indices, count);
        glDrawElements(Primitive(type), count, GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(Primitive(type), 0, r.im3dCount);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    return true;
}

bool Im2DDraw(PrimitiveType type, const Im2DVertex* vertices, int count, const std::uint16_t* indices, int indexCount) {
    Renderer& r = R();
    // The view's raster supplies the size in pixels that screen positions are divided by, so
    // nothing can be drawn without one.
    if (!r.started || !r.camera || !r.camera->GetRaster() || !vertices || count <= 0) return false;
    renderer::FlushBatch();
    if (indices) {
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= count) return false;
    }
    const Program* p = Apply(DescribeImmediate(ScreenVertices, AllOpaque(vertices, count)));
    if (!p) return false;
    glUniform2f(p->size, static_cast<float>(r.camera->GetRaster()->Width()),
                static_cast<float>(r.camera->GetRaster()->Height()));
    glBindVertexArray(r.im2dVao);
    Upload(GL_ARRAY_BUFFER, r.im2dVbo, r.im2dCapacity, vertices, count);
    if (indices) {
        Upload(GL_ELEMENT_ARRAY_BUFFER, r.im2dIbo, r.im2dIndexCapacity, indices, indexCount);
        glDrawElements(Primitive(type), indexCount, GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(Primitive(type), 0, count);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    return true;
}

}  // namespace

Im3DCounters& GetIm3DCounters() { return R().counters; }

bool Im3DRenderPrimitive(PrimitiveType type) { return Im3DDraw(type, nullptr, 0); }

bool Im3DRenderIndexedPrimitive(PrimitiveType type, const std::uint16_t* indices, int count) {
    // Null indices would tell Im3DDraw to draw all vertices in order, so they are refused here.
    if (!indices || count <= 0) return false;
    return Im3DDraw(type, indices, count);
}

bool Im3DEnd() {
    // The uploaded vertices stay in the buffer, but with a count of 0 no primitive can use them
    // until the next transform.
    R().im3dCount = 0;
    R().haveTransformed = false;
    return true;
}

// These match the screen shader, which takes z = 0 to the near end of GL's depth range and z = 1
// to the far end.
float Im2DGetNearScreenZ() { return 0.0f; }
float Im2DGetFarScreenZ() { return 1.0f; }

bool Im2DRenderPrimitive(PrimitiveType type, const Im2DVertex* vertices, int count) {
    return Im2DDraw(type, vertices, count, nullptr, 0);
}

bool Im2DRenderIndexedPrimitive(PrimitiveType type, const Im2DVertex* vertices, int count,
                                const std::uint16_t* indices, int indexCount) {
    // As with the 3D call, null indices would otherwise be taken as a plain draw of all the
    // vertices.
    if (!indices || indexCount <= 0) return false;
    return Im2DDraw(type, vertices, count, indices, indexCount);
}

}  // namespace engine
