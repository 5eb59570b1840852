/*
 * Builds a small skinned clump in memory and carries clumps to and from model files, so that tests
 * can compare a figure before and after.
 */
#include "AnimatedModels.h"

#include "engine/stream/Stream.h"

using namespace engine;

std::unique_ptr<Clump> MakeSkinnedQuad(float h, RGBA colour, const std::vector<AnimSpec>& animations) {
    auto clump = Clump::Create();
    Frame* root = clump->GetFrame();
    // The order of these calls gives the frame numbers that the skin and AnimSpec::frame use: top
    // 1, bottom 2, top's child 3.
    Frame* top = clump->AddFrame(root);
    clump->AddFrame(root);
    clump->AddFrame(top);
    auto g = std::make_shared<Geometry>();
    g->flags = GeoPositions | GeoNormals | GeoModulateMaterialColour;
    MorphTarget t;
    t.positions = {{h, h, 0}, {-h, h, 0}, {-h, -h, 0}, {h, -h, 0}};
    t.normals.assign(4, glm::vec3(0, 0, -1));
    g->morphTargets.push_back(std::move(t));
    g->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    auto m = std::make_shared<Material>();
    m->colour = colour;
    g->materials.push_back(m);
    g->skin = std::make_unique<Skin>();
    // One entry per corner in the order of the positions, each wholly on one frame.
    for (std::uint8_t f : {1, 1, 2, 2}) {
        SkinVertex v;
        v.frames[0] = f;
        v.weights[0] = 1.0f;
        g->skin->vertices.push_back(v);
    }
    clump->AddAtomic(root, std::move(g));
    for (const AnimSpec& a : animations) {
        FrameAnimation keys;
        keys.name = a.name;
        keys.duration = a.duration;
        keys.keys = {AnimKey{0.0f, glm::quat(1, 0, 0, 0), glm::vec3(0.0f)},
                     AnimKey{a.duration, glm::quat(1, 0, 0, 0), a.move}};
        // The frame number is not checked; it must be 0 to 3.
        clump->Frames()[static_cast<std::size_t>(a.frame)]->animations.push_back(std::move(keys));
    }
    return clump;
}

bool SaveClump(const Clump& clump, const std::string& path) {
    auto out = Stream::Open(path, Stream::Mode::Write);
    // Close counts too, so a failure at the end of writing is reported.
    return out && clump.StreamWrite(*out) && out->Close();
}

std::unique_ptr<Clump> LoadClump(const std::string& path) {
    auto in = Stream::Open(path, Stream::Mode::Read);
    std::uint32_t size = 0, version = 0;
    // A file that cannot be opened or holds no clump gives null.
    if (!in || !in->FindChunk(ChunkClump, &size, &version)) return nullptr;
    return Clump::StreamRead(*in, size, version);
}
