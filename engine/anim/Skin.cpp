/*
 * Moves the vertices of a clump's first atomic with its frames, on the CPU, and reads and writes
 * the weights as a chunk. Setup records the vertices and frame matrices as the rest pose, so it
 * has to run while the frames stand in it. Update then rewrites the geometry's first morph target
 * from that record, not from its own last result, so rounding errors do not build up.
 */
#include "engine/anim/Skin.h"

#include <algorithm>

#include "engine/base/Chunk.h"

namespace engine {

namespace {

Atomic* FirstAtomic(Clump& clump) { return clump.Atomics().empty() ? nullptr : clump.Atomics().front().get(); }

// Without a frame the atomic's own space is taken as world space.
glm::mat4 AtomicLTM(const Atomic& atomic) { return atomic.frame ? atomic.frame->GetLTM() : glm::mat4(1.0f); }

}  // namespace

Clump* BoneSet::Setup(Clump& clump) {
    Atomic* atomic = FirstAtomic(clump);
    if (!clump.GetFrame() || !atomic || !atomic->geometry || atomic->geometry->NumVertices() == 0) return nullptr;
    Geometry& g = *atomic->geometry;
    auto set = std::make_unique<BoneSet>();
    set->restPositions_ = g.morphTargets[0].positions;
    set->restNormals_ = g.morphTargets[0].normals;
    set->atomicRest_ = AtomicLTM(*atomic);
    // Kept in the order of clump.Frames(), which the frame indices of the skin also count in;
    // reordering the frames afterwards would pair them with the wrong rest matrices.
    for (const auto& frame : clump.Frames()) set->restInverse_.push_back(glm::inverse(frame->GetLTM()));
    set->bones_.resize(clump.Frames().size());
    g.dynamicVertices = true;
    g.Invalidate();
    // A repeated Setup replaces the record with whatever pose the vertices and frames have by
    // then.
    clump.bones = std::move(set);
    return &clump;
}

void BoneSet::Update(Clump& clump) {
    Atomic* atomic = FirstAtomic(clump);
    if (!clump.bones || !atomic || !atomic->geometry) return;
    BoneSet& set = static_cast<BoneSet&>(*clump.bones);
    Geometry& g = *atomic->geometry;
    if (!g.skin || g.morphTargets.empty()) return;
    auto& positions = g.morphTargets[0].positions;
    auto& normals = g.morphTargets[0].normals;
    // The shortest list sets the limit; vertices beyond it are left as they are.
    const std::size_t n = std::min({positions.size(), set.restPositions_.size(), g.skin->vertices.size()});
    const std::size_t frames = std::min(clump.Frames().size(), set.restInverse_.size());
    // Each frame's move from its rest pose, seen from the atomic's own frame.
    const glm::mat4 toAtomic = glm::inverse(AtomicLTM(*atomic));
    // Read from right to left: atomic space to world at rest, into the frame's rest space, out
    // again by the frame's present matrix, and back into the atomic. If nothing has moved, the
    // product is the identity.
    for (std::size_t f = 0; f < frames; ++f)
        set.bones_[f] = toAtomic * clump.Frames()[f]->GetLTM() * set.restInverse_[f] * set.atomicRest_;
    const bool withNormals = normals.size() == positions.size() && set.restNormals_.size() == set.restPositions_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SkinVertex& v = g.skin->vertices[i];
        glm::vec3 p(0.0f), nrm(0.0f);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = v.weights[k];
            // An index past the known frames is skipped along with its weight, which then stays
            // out of the total too.
            if (w == 0.0f || v.frames[k] >= frames) continue;
            const glm::mat4& m = set.bones_[v.frames[k]];
            p += w * glm::vec3(m * glm::vec4(set.restPositions_[i], 1.0f));
            // The 3x3 part leaves out the translation, which must not act on a direction.
            if (withNormals) nrm += w * (glm::mat3(m) * set.restNormals_[i]);
            total += w;
        }
        // No usable weight: dividing by the total would be a division by zero, so the vertex goes
        // back to its rest place.
        if (total == 0.0f) {
            positions[i] = set.restPositions_[i];
            if (withNormals) normals[i] = set.restNormals_[i];
            continue;
        }
        // Makes weights count relative to their sum: 2 and 2 act like 0.5 and 0.5. If one frame
        // moved the vertex by 2 along x and the other not at all, it moves by 1.
        positions[i] = p / total;
        // Opposite normals can cancel out, and a zero vector cannot be normalised.
        if (withNormals) normals[i] = glm::length(nrm) > 0.0f ? glm::normalize(nrm) : set.restNormals_[i];
    }
}

namespace stream {

std::unique_ptr<Skin> ReadSkin(std::vector<RawChunk>& extension, std::size_t vertexCount) {
    const auto it = std::find_if(extension.begin(), extension.end(),
                                 [](const RawChunk& c) { return c.type == ChunkSkin; });
    if (it == extension.end()) return nullptr;
    const RawChunk chunk = std::move(*it);
    extension.erase(it);
    ByteReader r(chunk.data.data(), chunk.data.size());
    const std::uint32_t count = r.u32();
    // A vertex takes 4 index bytes and 4 floats, 20 bytes in all. Checking before the resize keeps
    // a damaged count from causing a huge allocation.
    if (!r.ok() || count != vertexCount || count > r.remaining() / 20) return nullptr;
    auto skin = std::make_unique<Skin>();
    skin->vertices.resize(count);
    for (SkinVertex& v : skin->vertices) {
        for (auto& f : v.frames) f = r.u8();
        for (auto& w : v.weights) w = r.f32();
    }
    return r.ok() ? std::move(skin) : nullptr;
}

RawChunk WriteSkin(const Skin& skin, const std::vector<std::int32_t>& frameIndex) {
    ByteWriter w;
    w.u32(static_cast<std::uint32_t>(skin.vertices.size()));
    for (const SkinVertex& v : skin.vertices) {
        // With the map {2, -1, 5}, frames 0, 1 and 2 are written as 2, 0 and 5; an index past the
        // map also becomes 0.
        for (std::uint8_t f : v.frames)
            w.u8(f < frameIndex.size() && frameIndex[f] >= 0 ? static_cast<std::uint8_t>(frameIndex[f]) : 0);
        for (float weight : v.weights) w.f32(weight);
    }
    return RawChunk{ChunkSkin, std::move(w.data)};
}

}  // namespace stream
}  // namespace engine
