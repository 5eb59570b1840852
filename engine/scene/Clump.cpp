/*
 * Models are built, copied and drawn here: a tree of frames, and atomics that each pair a frame
 * with a geometry that others may share. Render builds a geometry's GPU mesh when it has no valid
 * one and keeps it for later calls. Morphing and dynamic geometries pass their positions along
 * with each draw, while the rest draw the mesh as built. Clone copies the frames before the
 * atomics, because it finds each atomic's new frame through a map from old frames to new.
 */
#include "engine/scene/Clump.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/render/Renderer.h"

namespace engine {

// Defined here because the header only declares GpuMesh, and destroying the unique_ptr to it needs
// the complete type.
Geometry::Geometry() = default;
Geometry::~Geometry() = default;

// The next Render that draws this geometry builds the mesh again from the current arrays.
void Geometry::Invalidate() { gpu.reset(); }

void Atomic::InterpolatedPositions(std::vector<glm::vec3>& out) const {
    out.clear();
    if (!geometry || geometry->morphTargets.empty()) return;
    const auto& targets = geometry->morphTargets;
    if (targets.size() == 1) {
        out = targets[0].positions;
        return;
    }
    // Target numbers outside the list are clamped to its ends, so a bad index picks the first or
    // last target.
    const auto last = static_cast<int>(targets.size()) - 1;
    const auto& a = targets[std::clamp(interpolator.startTarget, 0, last)].positions;
    const auto& b = targets[std::clamp(interpolator.endTarget, 0, last)].positions;
    // The blend factor is the share of the interval passed: position 0.25 of time 0.5 gives 0.5,
    // halfway between the targets. A time of 0 gives the start target.
    const float f = interpolator.time != 0.0f ? interpolator.position / interpolator.time : 0.0f;
    out.resize(a.size());
    // Vertices that the end target lacks keep their start position.
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = i < b.size() ? a[i] * (1.0f - f) + b[i] * f : a[i];
}

std::unique_ptr<Clump> Clump::Create() {
    std::unique_ptr<Clump> clump(new Clump());
    clump->frames_.push_back(Frame::Create());
    return clump;
}

namespace {

std::shared_ptr<Geometry> CopyGeometry(const Geometry& g) {
    auto copy = std::make_shared<Geometry>();
    copy->flags = g.flags;
    copy->surface = g.surface;
    copy->triangles = g.triangles;
    copy->morphTargets = g.morphTargets;
    copy->prelit = g.prelit;
    copy->texCoords = g.texCoords;
    // Null entries are copied as null, so the materials after them keep their index. The GPU mesh
    // is not copied; the copy gets its own when first rendered.
    for (const auto& m : g.materials) copy->materials.push_back(m ? std::make_shared<Material>(*m) : nullptr);
    copy->extension = g.extension;
    if (g.skin) copy->skin = std::make_unique<Skin>(*g.skin);
    copy->dynamicVertices = g.dynamicVertices;
    return copy;
}

}  // namespace

std::unique_ptr<Clump> Clump::Clone() const {
    std::unique_ptr<Clump> copy(new Clump());
    std::unordered_map<const Frame*, Frame*> frames;
    for (const auto& f : frames_) {
        copy->frames_.push_back(Frame::Create());
        Frame* c = copy->frames_.back().get();
        c->GetMatrix() = f->GetMatrix();
        c->matrixFlags = f->matrixFlags;
        c->animations = f->animations;
        c->extension = f->extension;
        frames[f.get()] = c;
    }
    // Links are made in a second pass, once every frame has its copy, and in the order of each
    // child list. Children that this clump does not hold are left out.
    for (const auto& f : frames_)
        for (const Frame* child : f->GetChildren())
            if (const auto it = frames.find(child); it != frames.end()) frames[f.get()]->AddChild(it->second);
    // Atomics that shared a geometry share its copy.
    std::unordered_map<const Geometry*, std::shared_ptr<Geometry>> geometries;
    for (const auto& a : atomics_) {
        std::shared_ptr<Geometry> geometry;
        if (a->geometry) {
            auto& made = geometries[a->geometry.get()];
            if (!made) made = CopyGeometry(*a->geometry);
            geometry = made;
        }
        const auto frame = frames.find(a->frame);
        // An atomic whose frame is not in this clump passes null here, and AddAtomic then places
        // it on the copy's root.
        Atomic* c = copy->AddAtomic(frame != frames.end() ? frame->second : nullptr, std::move(geometry));
        c->flags = a->flags;
        c->interpolator = a->interpolator;
        c->extension = a->extension;
    }
    copy->extension = extension;
    return copy;
}

Clump::~Clump() {
    // Atomics hold plain pointers to the frames, so they go first.
    atomics_.clear();
    // Children first, so no frame outlives its parent's bookkeeping.
    while (!frames_.empty()) frames_.pop_back();
}

Frame* Clump::AddFrame(Frame* parent) {
    frames_.push_back(Frame::Create());
    // The pointer stays good while the list grows, because the list moves the unique_ptr and not
    // the frame.
    Frame* frame = frames_.back().get();
    if (parent) parent->AddChild(frame);
    return frame;
}

Atomic* Clump::AddAtomic(Frame* frame, std::shared_ptr<Geometry> geometry) {
    atomics_.push_back(std::make_unique<Atomic>());
    Atomic* atomic = atomics_.back().get();
    atomic->frame = frame ? frame : GetFrame();
    atomic->geometry = std::move(geometry);
    return atomic;
}

// Needs an open camera update and draws nothing without one. The lights are gathered once and
// serve all the atomics of this call.
void Clump::Render() {
    Camera* camera = Camera::Current();
    if (!camera) return;
    renderer::Lighting lighting;
    GatherLights(camera->GetWorldLights(), LightAtomics, lighting);
    // Keeps its storage between calls to save allocations; each morphing atomic overwrites the
    // contents.
    static thread_local std::vector<glm::vec3> positions;
    for (const auto& atomic : atomics_) {
        Geometry* g = atomic->geometry.get();
        if (!(atomic->flags & AtomicRender) || !g || g->morphTargets.empty() || g->triangles.empty()) continue;
        const bool morphing = g->morphTargets.size() > 1;
        const bool changing = morphing || g->dynamicVertices;
        if (!g->gpu || !g->gpu->Valid()) {
            g->gpu = std::make_unique<GpuMesh>();
            const MorphTarget& t = g->morphTargets[0];
            renderer::MeshSource source;
            source.positions = t.positions.data();
            // The source has one vertex count for all its arrays, so normals, colours and texture
            // coordinates are passed only when they are as long as the positions, and as null
            // otherwise.
            source.normals = t.normals.size() == t.positions.size() ? t.normals.data() : nullptr;
            source.prelit = g->prelit.size() == t.positions.size() ? g->prelit.data() : nullptr;
            source.texCoords = !g->texCoords.empty() && g->texCoords[0].size() == t.positions.size()
                                   ? g->texCoords[0].data() : nullptr;
            source.vertexCount = static_cast<int>(t.positions.size());
            source.triangles = &g->triangles;
            // Staging is kept just for geometry that changes, since new positions can only be put
            // into a mesh built with it.
            if (!renderer::BuildMesh(*g->gpu, source, changing)) continue;
        }
        renderer::MeshStyle style;
        style.lighting = (g->flags & GeoLight) ? &lighting : nullptr;
        style.prelit = (g->flags & GeoPrelit) && !g->prelit.empty();
        style.modulate = true;
        style.textured = (g->flags & (GeoTextured | GeoTextured2)) != 0;
        const glm::mat4 ltm = atomic->frame ? atomic->frame->GetLTM() : glm::mat4(1.0f);
        if (morphing) {
            // Only positions are interpolated, so no normals are handed over with them.
            atomic->InterpolatedPositions(positions);
            renderer::DrawMovingMesh(*g->gpu, ltm, style, g->materials, positions);
        } else if (g->dynamicVertices) {
            const MorphTarget& t = g->morphTargets[0];
            renderer::DrawMovingMesh(*g->gpu, ltm, style, g->materials, t.positions,
                                     t.normals.size() == t.positions.size() ? &t.normals : nullptr);
        } else {
            renderer::DrawMesh(*g->gpu, ltm, style, g->materials);
        }
    }
}

// The queue belongs to the renderer and not to a clump, which lets one batch span several Render
// calls.
void ClumpBatchBegin() { renderer::BeginBatch(); }
void ClumpBatchEnd() { renderer::EndBatch(); }

}  // namespace engine
