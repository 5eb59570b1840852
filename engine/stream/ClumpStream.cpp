/*
 * Converts a clump to and from nested chunks: counts, frame list, geometry list, atomics and
 * extension. Reading loads the whole body into memory, then builds frames, geometries and atomics
 * in that order, because atomics refer to the other two by index. Writing flattens the frame tree
 * and collects the distinct geometries first, since those two orders define the indices stored in
 * the file. It assembles everything in a buffer and hands it to the stream in one write. The field
 * order in the reading and writing halves must stay matched.
 */
#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/scene/Clump.h"
#include "engine/stream/StreamMaterials.h"
#include "engine/anim/FrameAnimation.h"
#include "engine/anim/Skin.h"

namespace engine {

using namespace stream;

namespace {

// Below this version each atomic carries its own geometry chunk; from it on, atomics index a
// shared list.
constexpr std::uint32_t kNoGeometryListBefore = 0x30400;

// Returns null on damaged data. Element counts are compared with the bytes left before memory is
// sized from them, and dividing the remainder instead of multiplying the count avoids overflow.
std::shared_ptr<Geometry> ReadGeometry(ByteReader& g, std::uint32_t version) {
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!g.find(ChunkStruct, stamp, s)) return nullptr;
    auto geo = std::make_shared<Geometry>();
    geo->flags = s.u32();
    const std::int32_t numTriangles = s.s32();
    const std::int32_t numVertices = s.s32();
    const std::int32_t numMorphTargets = s.s32();
    // Triangles store 16-bit indices, so 65536 vertices is the most they can address. A morph
    // target takes at least 24 bytes: four sphere floats and two 32-bit markers.
    if (!s.ok() || (geo->flags & GeoNative) || numTriangles < 0 || numVertices < 0 || numVertices > 65536 ||
        numMorphTargets < 1 || static_cast<std::size_t>(numMorphTargets) > s.remaining() / 24)
        return nullptr;
    if (version < 0x34000) {
        geo->surface.ambient = s.f32();
        geo->surface.specular = s.f32();
        geo->surface.diffuse = s.f32();
    }
    const std::size_t nV = static_cast<std::size_t>(numVertices);
    if (geo->flags & GeoPrelit) {
        if (nV > s.remaining() / 4) return nullptr;
        geo->prelit.resize(nV);
        for (RGBA& c : geo->prelit) s.bytes(&c, 4);
    }
    // Bits 16 to 23 hold the number of texture coordinate sets, so 0x00020000 means two. When they
    // are zero the count falls back to the two texture flags.
    int numTexSets = static_cast<int>((geo->flags >> 16) & 0xFF);
    if (numTexSets == 0) numTexSets = (geo->flags & GeoTextured2) ? 2 : (geo->flags & GeoTextured) ? 1 : 0;
    for (int i = 0; i < numTexSets; ++i) {
        if (nV > s.remaining() / 8) return nullptr;
        std::vector<glm::vec2> uv(nV);
        if (nV) s.floats(glm::value_ptr(uv.front()), nV * 2);
        geo->texCoords.push_back(std::move(uv));
    }
    if (static_cast<std::size_t>(numTriangles) > s.remaining() / 8) return nullptr;
    geo->triangles.resize(static_cast<std::size_t>(numTriangles));
    for (Triangle& t : geo->triangles) {
        // The file stores second vertex, first vertex, material, third vertex: 5, 4, 0, 6 becomes
        // vertices 4, 5, 6 with material 0. WriteGeometry applies the same swap in reverse.
        const std::uint16_t d0 = s.u16(), d1 = s.u16(), d2 = s.u16(), d3 = s.u16();
        t.v[0] = d1;
        t.v[1] = d0;
        t.v[2] = d3;
        t.material = d2;
        if (t.v[0] >= nV || t.v[1] >= nV || t.v[2] >= nV) return nullptr;
    }
    for (std::int32_t m = 0; m < numMorphTargets; ++m) {
        MorphTarget target;
        // The braces guarantee left-to-right evaluation, which these successive reads depend on.
        target.sphere = {s.f32(), s.f32(), s.f32(), s.f32()};
        const bool hasVertices = s.u32() != 0;
        const bool hasNormals = s.u32() != 0;
        // Every target places every vertex: one whose positions are not in the chunk is damaged.
        if (!hasVertices && nV > 0) return nullptr;
        if (hasVertices) {
            if (nV > s.remaining() / 12) return nullptr;
            target.positions.resize(nV);
            if (nV) s.floats(glm::value_ptr(target.positions.front()), nV * 3);
        }
        if (hasNormals) {
            if (nV > s.remaining() / 12) return nullptr;
            target.normals.resize(nV);
            if (nV) s.floats(glm::value_ptr(target.normals.front()), nV * 3);
        }
        geo->morphTargets.push_back(std::move(target));
    }
    // Catches a struct that ran out during reads made without a size check of their own.
    if (!s.ok()) return nullptr;
    ByteReader list;
    if (!g.find(ChunkMaterialList, stamp, list) || !ReadMaterialList(list, version, geo->materials)) return nullptr;
    // Possible only now that the list is loaded. A geometry with triangles therefore needs at
    // least one material.
    for (const Triangle& t : geo->triangles)
        if (t.material >= geo->materials.size()) return nullptr;
    ByteReader ext;
    // Twelve bytes is one chunk header. The bin mesh chunk is dropped because WriteGeometry
    // derives it again from the triangles; keeping it would store it twice.
    if (g.remaining() >= 12 && g.find(ChunkExtension, stamp, ext)) ReadExtension(ext, geo->extension, ChunkBinMesh);
    geo->skin = ReadSkin(geo->extension, nV);
    return geo;
}

// frameIndex maps a position in the clump's frames_ to the frame's position in the written list;
// it is needed only for the skin.
void WriteGeometry(ByteWriter& w, const Geometry& g, const std::vector<std::int32_t>& frameIndex) {
    const std::size_t at = w.begin(ChunkGeometry);
    const std::size_t st = w.begin(ChunkStruct);
    const std::size_t nV = static_cast<std::size_t>(g.NumVertices());
    const bool prelit = (g.flags & GeoPrelit) && g.prelit.size() == nV;
    // Clears the set count and the prelit and strip bits, then puts back what is really written:
    // prelit only with one colour per vertex, and the actual number of sets.
    std::uint32_t flags = (g.flags & 0xFF00FFFFu & ~static_cast<std::uint32_t>(GeoPrelit | GeoTriStrip)) |
                          (prelit ? GeoPrelit : 0u) | (static_cast<std::uint32_t>(g.texCoords.size()) << 16);
    w.u32(flags);
    w.s32(static_cast<std::int32_t>(g.triangles.size()));
    w.s32(static_cast<std::int32_t>(nV));
    w.s32(static_cast<std::int32_t>(g.morphTargets.size()));
    w.f32(g.surface.ambient);
    w.f32(g.surface.specular);
    w.f32(g.surface.diffuse);
    if (prelit)
        for (const RGBA& c : g.prelit) w.bytes(&c, 4);
    for (const auto& set : g.texCoords) {
        for (std::size_t i = 0; i < nV; ++i) {
            // A short set is padded with zeros, because the reader expects exactly nV pairs in
            // each one.
            const glm::vec2 t = i < set.size() ? set[i] : glm::vec2(0.0f);
            w.f32(t.x);
            w.f32(t.y);
        }
    }
    for (const Triangle& t : g.triangles) {
        w.u16(t.v[1]);
        w.u16(t.v[0]);
        w.u16(t.material);
        w.u16(t.v[2]);
    }
    for (const MorphTarget& m : g.morphTargets) {
        // The bounding sphere is worked out afresh and the stored one ignored. Its centre is the
        // middle of the box and its radius reaches the farthest vertex: points at x = 0 and x = 4
        // give centre 2, radius 2.
        BBox box = BBox::Empty();
        for (const glm::vec3& p : m.positions) box.AddPoint(p);
        const glm::vec3 centre = m.positions.empty() ? glm::vec3(0.0f) : (box.sup + box.inf) * 0.5f;
        float radius = 0.0f;
        for (const glm::vec3& p : m.positions) radius = std::max(radius, glm::length(p - centre));
        w.f32(centre.x);
        w.f32(centre.y);
        w.f32(centre.z);
        w.f32(radius);
        const bool normals = m.normals.size() == nV && nV > 0;
        // Positions are always marked present, as the reader rejects a target without them;
        // missing ones are padded with zeros below.
        w.u32(1);
        w.u32(normals ? 1 : 0);
        for (std::size_t i = 0; i < nV; ++i) {
            const glm::vec3 p = i < m.positions.size() ? m.positions[i] : glm::vec3(0.0f);
            w.f32(p.x);
            w.f32(p.y);
            w.f32(p.z);
        }
        if (normals) {
            for (const glm::vec3& n : m.normals) {
                w.f32(n.x);
                w.f32(n.y);
                w.f32(n.z);
            }
        }
    }
    w.end(st);
    WriteMaterialList(w, g.materials);
    const std::size_t ext = w.begin(ChunkExtension);
    WriteBinMesh(w, g.triangles, g.materials.size());
    w.raw(g.extension);
    if (g.skin) w.raw({WriteSkin(*g.skin, frameIndex)});
    w.end(ext);
    w.end(at);
}

}  // namespace

class ClumpReader {
public:
    static std::unique_ptr<Clump> Read(ByteReader& c, std::uint32_t version);
};

// Any early return frees the half-built clump along with the frames and atomics it holds.
std::unique_ptr<Clump> ClumpReader::Read(ByteReader& c, std::uint32_t version) {
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!c.find(ChunkStruct, stamp, s)) return nullptr;
    const std::int32_t numAtomics = s.s32();
    // A struct holding just the atomic count is accepted and leaves both of these at zero.
    const std::int32_t numLights = s.remaining() >= 8 ? s.s32() : 0;
    const std::int32_t numCameras = s.remaining() >= 4 ? s.s32() : 0;
    if (!s.ok() || numAtomics < 0 || numLights < 0 || numCameras < 0) return nullptr;

    std::unique_ptr<Clump> clump(new Clump());
    ByteReader frameList, fs;
    if (!c.find(ChunkFrameList, stamp, frameList) || !frameList.find(ChunkStruct, stamp, fs)) return nullptr;
    const std::int32_t numFrames = fs.s32();
    // A frame takes 56 bytes: twelve matrix floats, the parent index and the flags. Three frames
    // need 168.
    if (numFrames < 1 || static_cast<std::size_t>(numFrames) > fs.remaining() / 56) return nullptr;
    for (std::int32_t i = 0; i < numFrames; ++i) {
        // Only three rows are stored per column; the bottom row stays 0, 0, 0, 1 from the
        // identity.
        glm::mat4 m(1.0f);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) m[col][row] = fs.f32();
        const std::int32_t parent = fs.s32();
        const std::uint32_t matrixFlags = fs.u32();
        // This also rules out cycles and keeps the frames_ lookup below in range. A negative
        // parent marks a root.
        if (parent >= i) return nullptr;  // a parent comes before its children
        clump->frames_.push_back(Frame::Create());
        Frame* frame = clump->frames_.back().get();
        frame->GetMatrix() = m;
        frame->matrixFlags = matrixFlags;
        if (parent >= 0) clump->frames_[parent]->AddChild(frame);
    }
    // Extensions are matched to frames by position alone. If the list ends early, the remaining
    // frames simply have none.
    for (std::int32_t i = 0; i < numFrames && frameList.remaining() >= 12; ++i) {
        ByteReader ext;
        if (!frameList.find(ChunkExtension, stamp, ext)) break;
        Frame* frame = clump->frames_[i].get();
        ReadExtension(ext, frame->extension);
        ReadFrameAnimations(frame->extension, frame->animations);
    }

    std::vector<std::shared_ptr<Geometry>> geometries;
    if (version >= kNoGeometryListBefore) {
        ByteReader gl, gs;
        if (!c.find(ChunkGeometryList, stamp, gl) || !gl.find(ChunkStruct, stamp, gs)) return nullptr;
        const std::int32_t numGeometries = gs.s32();
        if (!gs.ok() || numGeometries < 0 || static_cast<std::size_t>(numGeometries) > gl.remaining() / 12) return nullptr;
        for (std::int32_t i = 0; i < numGeometries; ++i) {
            ByteReader g;
            if (!gl.find(ChunkGeometry, stamp, g)) return nullptr;
            // Uses the version stamped on the geometry's own chunk, which find has just put into
            // stamp, not the clump's.
            auto geo = ReadGeometry(g, VersionOfStamp(stamp));
            if (!geo) return nullptr;
            geometries.push_back(std::move(geo));
        }
    }
    for (std::int32_t i = 0; i < numAtomics; ++i) {
        ByteReader a, as;
        if (!c.find(ChunkAtomic, stamp, a) || !a.find(ChunkStruct, stamp, as)) return nullptr;
        const std::int32_t frameIndex = as.s32();
        std::shared_ptr<Geometry> geo;
        if (version >= kNoGeometryListBefore) {
            const std::int32_t geometryIndex = as.s32();
            if (geometryIndex < 0 || geometryIndex >= static_cast<std::int32_t>(geometries.size())) return nullptr;
            // Atomics with the same index share one geometry object, and StreamWrite relies on
            // that identity to store it once.
            geo = geometries[geometryIndex];
        }
        const std::uint32_t flags = as.u32();
        if (!as.ok() || frameIndex < 0 || frameIndex >= numFrames) return nullptr;
        // The embedded geometry is a separate chunk after the struct, so it is read once the
        // struct's fields are done.
        if (version < kNoGeometryListBefore) {
            ByteReader g;
            if (!a.find(ChunkGeometry, stamp, g) || !(geo = ReadGeometry(g, version))) return nullptr;
        }
        Atomic* atomic = clump->AddAtomic(clump->frames_[frameIndex].get(), geo);
        atomic->flags = flags;
        ByteReader ext;
        if (a.remaining() >= 12 && a.find(ChunkExtension, stamp, ext)) ReadExtension(ext, atomic->extension);
    }
    // Lights and cameras of the clump are not used; the extension follows them.
    ByteReader rest;
    std::uint32_t type = 0;
    // Other chunk types are stepped over, and a broken chunk here ends the loop without failing
    // the clump.
    while (c.remaining() >= 12 && c.chunk(type, stamp, rest)) {
        if (type == ChunkExtension) ReadExtension(rest, clump->extension);
    }
    return clump;
}

// The caller has already consumed the chunk header and passes its size and version. The buffer is
// freed on return, so the clump must not keep pointers into it.
std::unique_ptr<Clump> Clump::StreamRead(Stream& stream, std::uint32_t size, std::uint32_t version) {
    const auto bytes = stream.ReadBytes(size);
    if (!bytes) return nullptr;
    ByteReader r(bytes.get(), size);
    return ClumpReader::Read(r, version);
}

// Fails before anything reaches the stream if there are no frames, or if an atomic lacks geometry
// or sits on a frame not reachable from the first one.
bool Clump::StreamWrite(Stream& stream) const {
    if (frames_.empty()) return false;
    // Parents before children: the root, then each frame's children depth first.
    std::vector<const Frame*> order;
    std::vector<const Frame*> pending{frames_.front().get()};
    while (!pending.empty()) {
        const Frame* f = pending.back();
        pending.pop_back();
        order.push_back(f);
        // Pushed in reverse so the first child is popped first. A root R with children A and B,
        // where A has child C, gives R, A, C, B.
        for (auto it = f->GetChildren().rbegin(); it != f->GetChildren().rend(); ++it) pending.push_back(*it);
    }
    // Gives -1 for a frame outside the order, including the null parent of the root, which is the
    // value the reader takes as no parent.
    auto indexOf = [&](const Frame* f) {
        const auto it = std::find(order.begin(), order.end(), f);
        return it == order.end() ? -1 : static_cast<std::int32_t>(it - order.begin());
    };
    std::vector<const Geometry*> geometries;
    for (const auto& a : atomics_) {
        if (!a->geometry || indexOf(a->frame) < 0) return false;
        if (std::find(geometries.begin(), geometries.end(), a->geometry.get()) == geometries.end())
            geometries.push_back(a->geometry.get());
    }

    ByteWriter w;
    const std::size_t clump = w.begin(ChunkClump);
    const std::size_t st = w.begin(ChunkStruct);
    w.s32(static_cast<std::int32_t>(atomics_.size()));
    w.s32(0);
    w.s32(0);
    w.end(st);
    const std::size_t fl = w.begin(ChunkFrameList);
    const std::size_t fs = w.begin(ChunkStruct);
    w.s32(static_cast<std::int32_t>(order.size()));
    for (const Frame* f : order) {
        const glm::mat4& m = f->GetMatrix();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) w.f32(m[col][row]);
        w.s32(indexOf(f->GetParent()));
        w.u32(f->matrixFlags);
    }
    w.end(fs);
    // Each frame gets an extension, even an empty one, or the reader would assign later ones to
    // the wrong frames.
    for (const Frame* f : order) {
        if (f->animations.empty()) {
            WriteExtension(w, f->extension);
            continue;
        }
        // Works on a copy so that saving does not add the animation chunk to the frame itself.
        std::vector<RawChunk> chunks = f->extension;
        chunks.push_back(WriteFrameAnimations(f->animations));
        WriteExtension(w, chunks);
    }
    w.end(fl);
    const std::size_t gl = w.begin(ChunkGeometryList);
    const std::size_t gs = w.begin(ChunkStruct);
    w.s32(static_cast<std::int32_t>(geometries.size()));
    w.end(gs);
    std::vector<std::int32_t> frameIndex;
    // frames_ need not be in written order: with R, A, B, C there and R, A, C, B written, this
    // becomes 0, 1, 3, 2.
    for (const auto& f : frames_) frameIndex.push_back(indexOf(f.get()));
    for (const Geometry* g : geometries) WriteGeometry(w, *g, frameIndex);
    w.end(gl);
    for (const auto& a : atomics_) {
        const std::size_t at = w.begin(ChunkAtomic);
        const std::size_t as = w.begin(ChunkStruct);
        w.s32(indexOf(a->frame));
        w.s32(static_cast<std::int32_t>(std::find(geometries.begin(), geometries.end(), a->geometry.get()) - geometries.begin()));
        w.u32(a->flags);
        w.u32(0);
        w.end(as);
        WriteExtension(w, a->extension);
        w.end(at);
    }
    WriteExtension(w, extension);
    w.end(clump);
    return stream.Write(w.data.data(), w.data.size());
}

}  // namespace engine
