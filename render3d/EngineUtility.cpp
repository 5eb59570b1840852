/*
 * Loads models and worlds, swaps textures on them, ties cameras and clumps to a world's origin,
 * and measures or outlines atomics. Loading goes through LoadChunk, which points the engine's
 * image search path at the model's texture folder before it reads; LoadClump adds a one-entry
 * cache in front. The texture functions also change that search path and leave it changed, so
 * later image reads depend on the last call made. The drawing functions share one static vertex
 * buffer and leave their render states set.
 */
#include "render3d/EngineUtility.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Immediate.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture.h"
#include "engine/stream/Stream.h"
#include "platform/FilePath.h"

using namespace engine;

namespace {

constexpr int kFolderSize = 256;
constexpr int kLineBufferSize = 10000;
// Even, so that no line of two vertices is split between two batches.
constexpr int kBatchSize = 1000;
constexpr RGBA kYellow{255, 255, 0, 255};
constexpr RGBA kCyan{0, 255, 255, 255};

// The shared line buffer: only position and colour are written.
std::array<Im3DVertex, kLineBufferSize> g_lineBuffer;

std::string FolderText(const char* fileName) {
    char folder[kFolderSize];
    GetTextureFolder(fileName, folder);
    return folder;
}

// Null when the file does not open or holds no chunk of the type. The image path is set first,
// even if the load then fails, so that textures named in the chunk are sought in the file's own
// folder.
template <typename T>
std::unique_ptr<T> LoadChunk(const char* fileName, std::uint32_t type) {
    SetImagePathFromFile(fileName);
    auto stream = Stream::Open(fileName ? fileName : "", Stream::Mode::Read);
    if (!stream) return nullptr;
    std::unique_ptr<T> result;
    std::uint32_t size = 0, version = 0;
    if (stream->FindChunk(type, &size, &version)) result = T::StreamRead(*stream, size, version);
    stream->Close();
    return result;
}

// An empty prefix matches any name; "skin" matches "SKIN01" but not "ski".
bool StartsWithIgnoringCase(const std::string& name, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (name.size() < n) return false;
    // The casts matter: tolower is undefined for a negative char, as accented letters can be.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

void SetLineStates() {
    RenderStateSet(RsTextureRaster, 0);
    RenderStateSet(RsShadeMode, ShadeFlat);
    RenderStateSet(RsZTestEnable, 1);
    RenderStateSet(RsZWriteEnable, 1);
}

// An atomic without a frame is drawn untransformed, through the identity.
glm::mat4 AtomicLTM(const Atomic* atomic) { return atomic->frame ? atomic->frame->GetLTM() : glm::mat4(1.0f); }

}  // namespace

// Scans back from the end for the dot: "models/hero.dff" has it at index 11 and gives
// "models/hero/". A null or empty name gives "/".
int GetTextureFolder(const char* fileName, char* folder) {
    const std::size_t length = fileName ? std::strlen(fileName) : 0;
    std::size_t cut = 0;
    if (length > 0) {
        cut = length - 1;
        while (cut > 0 && fileName[cut] != '.') --cut;
        if (cut == 0) cut = 1;  // no dot after the first character
    }
    // At most 254 characters are kept, leaving the last two of the 256 bytes for the slash and the
    // terminator.
    cut = std::min<std::size_t>(cut, kFolderSize - 2);
    std::memcpy(folder, fileName ? fileName : "", cut);
    folder[cut] = '/';
    folder[cut + 1] = '\0';
    return 1;
}

int SetImagePathFromFile(const char* fileName) {
    ImageSetPath(FolderText(fileName));
    return 1;
}

namespace {

// The model file read last, kept as it was read: the players load one file eleven times
// over, and a copy costs less than reading the file again. The file's bytes are kept too:
// a rewrite of the same size within one tick of the file clock keeps its time.
struct ReadModel {
    std::string path;
    std::filesystem::file_time_type written;
    std::string bytes;
    std::unique_ptr<Clump> clump;
};
// A null clump means that nothing is kept.
ReadModel g_readModel;

// The whole file of that size; false when it cannot be read, or holds more by now.
bool ReadWholeFile(const std::string& path, std::uintmax_t size, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A size too large for memory makes resize throw; the caller then just goes without the cache.
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        return false;
    }
    // A file that shrank fails the read, and one that grew fails the end test. An empty file
    // passes.
    return in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) && in.peek() == EOF;
}

// A copy is what a new read would give while every texture it names is still the one the
// texture dictionary finds by that name.
bool TexturesCurrent(const Clump& clump) {
    for (const auto& atomic : clump.Atomics()) {
        if (!atomic->geometry) continue;
        for (const auto& material : atomic->geometry->materials) {
            const Texture* texture = material ? material->GetTexture() : nullptr;
            // Compares pointers, not names: a texture read again under the same name is a
            // different object and makes the copy stale.
            if (texture && TexDictionary::Current().FindNamedTexture(texture->GetName()) != texture) return false;
        }
    }
    return true;
}

}  // namespace

// Any trouble in getting the size, time or bytes leaves known false. The model is then still
// loaded in the ordinary way, but not kept.
std::unique_ptr<Clump> LoadClump(const char* fileName) {
    const std::string path = platform::ResolvePath(fileName ? fileName : "");
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const auto written = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    // Read before the model is, so that a rewrite meanwhile makes the next load read it again.
    std::string bytes;
    const bool known = !error && ReadWholeFile(path, size, bytes);
    // The cheap tests come first. The null test on the clump must stay ahead of TexturesCurrent,
    // which dereferences it.
    if (known && g_readModel.clump && g_readModel.path == path && g_readModel.written == written &&
        g_readModel.bytes == bytes && TexturesCurrent(*g_readModel.clump)) {
        // Has the same effect on the search path as a real read, so callers cannot tell a cached
        // load from a fresh one by it.
        SetImagePathFromFile(fileName);
        return g_readModel.clump->Clone();
    }
    auto clump = LoadChunk<Clump>(fileName, ChunkClump);
    // The old entry goes even when this load failed, so there is one model kept at most.
    g_readModel = ReadModel();
    // The cache owns a clone, while the caller owns the clump that was read.
    if (clump && known) g_readModel = {path, written, std::move(bytes), clump->Clone()};
    return clump;
}

// The kept clump sits in a global, and would otherwise last until static destruction at program
// exit.
void ForgetLoadedClump() { g_readModel = ReadModel(); }

std::unique_ptr<World> LoadWorld(const char* fileName) { return LoadChunk<World>(fileName, ChunkWorld); }

int CameraAddToWorld(World* world, Camera* camera) {
    if (!world || !camera || !camera->GetFrame()) return 0;
    camera->GetFrame()->Translate(world->GetOrigin(), Combine::Precat);
    world->AddCamera(camera);
    return 1;
}

// A camera without a frame is still removed; just the shift by the negated origin is skipped.
int CameraRemoveFromWorld(World* world, Camera* camera) {
    if (!world || !camera) return 0;
    if (camera->GetFrame()) camera->GetFrame()->Translate(-world->GetOrigin(), Combine::Postcat);
    world->RemoveCamera(camera);
    return 1;
}

int ClumpOffsetByWorldOrigin(World* world, Clump* clump) {
    if (!world || !clump || !clump->GetFrame()) return 0;
    clump->GetFrame()->Translate(world->GetOrigin(), Combine::Postcat);
    return 1;
}

Texture* TextureFindOrRead(const std::string& folder, const std::string& name, const std::string& maskName) {
    // Set before the lookup, so the search path changes even when the dictionary already has the
    // texture.
    ImageSetPath(folder, "\\");
    if (Texture* found = TexDictionary::Current().FindNamedTexture(name)) return found;
    return TextureRead(name, maskName).get();
}

// The replacement is looked up or read before the clump is tested, so a null clump still sets the
// path and can load the texture.
void ClumpReplaceTexture(Clump* clump, const char* folder, const char* oldName, const char* newName,
                         const char* maskName, int matchMode) {
    const std::string base = folder ? folder : "";
    ImageSetPath(base, "\\");
    const std::string wanted = newName ? newName : "";
    Texture* replacement = TexDictionary::Current().FindNamedTexture(wanted);
    if (!replacement) replacement = TextureFindOrRead(base, wanted, maskName ? maskName : "");
    if (!clump) return;
    const char* old = oldName ? oldName : "";
    for (const auto& atomic : clump->Atomics()) {
        if (!atomic->geometry) continue;
        for (const auto& material : atomic->geometry->materials) {
            const Texture* texture = material->GetTexture();
            // Skipping the replacement itself matters for prefix matching, where "skin" would also
            // match a replacement called "skin02".
            if (!texture || texture == replacement) continue;
            // With oldName "skin", mode 0 takes "skin" alone, while other modes take "Skin_01"
            // too. A null oldName counts as empty, which in those other modes matches every named
            // or unnamed texture.
            const bool match = matchMode == 0 ? texture->GetName() == old : StartsWithIgnoringCase(texture->GetName(), old);
            if (match) material->SetTexture(replacement);
        }
    }
}

// matchMode reaches the clumps; the world's own materials are compared by full name with case in
// either mode.
void WorldReplaceTexture(World* world, const char* folder, const char* oldName, const char* newName, int matchMode) {
    if (!world) return;
    for (Clump* clump : world->Clumps()) ClumpReplaceTexture(clump, folder, oldName, newName, "", matchMode);
    const std::string old = oldName ? oldName : "";
    for (const auto& material : world->materials) {
        const Texture* texture = material->GetTexture();
        if (!texture || texture->GetName() != old) continue;
        // The replacement is sought once a material matches, so a world without a match triggers
        // no read here.
        ImageSetPath(folder ? folder : "", "\\");
        const std::string wanted = newName ? newName : "";
        Texture* replacement = TexDictionary::Current().FindNamedTexture(wanted);
        if (!replacement) replacement = TextureRead(wanted, "").get();
        // Without a replacement the remaining materials keep their textures.
        if (!replacement) return;
        material->SetTexture(replacement);
    }
}

// Materials that had no texture get one too. If the texture cannot be found or read, the clump
// stays as it was.
void ClumpSetTexture(Clump* clump, const std::string& folder, const std::string& name) {
    Texture* texture = TextureFindOrRead(folder, name, "");
    if (!texture || !clump) return;
    for (const auto& atomic : clump->Atomics()) {
        if (!atomic->geometry) continue;
        for (const auto& material : atomic->geometry->materials) material->SetTexture(texture);
    }
}

Atomic* ClumpGetFirstAtomic(Clump* clump) {
    return clump && !clump->Atomics().empty() ? clump->Atomics().front().get() : nullptr;
}

// Returns 1 even when an argument is missing, and then leaves the box untouched. The result is in
// the atomic's own space; AtomicDrawBoundingBox applies the world matrix.
int AtomicGetBoundingBox(Atomic* atomic, BBox* box) {
    if (!atomic || !atomic->geometry || !box) return 1;
    // Static to reuse its storage between calls, so two threads must not run this at once.
    static std::vector<glm::vec3> positions;
    atomic->InterpolatedPositions(positions);
    *box = BBox::Empty();
    for (const glm::vec3& p : positions) box->AddPoint(p);
    return 1;
}

// Measures the first atomic, not the whole clump; 0 means that there is none.
int ClumpGetBoundingBox(Clump* clump, BBox* box) {
    Atomic* atomic = ClumpGetFirstAtomic(clump);
    if (!atomic) return 0;
    return AtomicGetBoundingBox(atomic, box);
}

void AtomicDrawBoundingBox(Atomic* atomic, const BBox* box) {
    if (!atomic || !box) return;
    // The bits of i choose the corner: 1 for x, 2 for y, 4 for z. Corner 5 takes sup.x, inf.y and
    // sup.z.
    for (int i = 0; i < 8; ++i) {
        Im3DVertex& v = g_lineBuffer[i];
        v.position = {(i & 1) ? box->sup.x : box->inf.x, (i & 2) ? box->sup.y : box->inf.y,
                      (i & 4) ? box->sup.z : box->inf.z};
        v.colour = kYellow;
    }
    // Twelve edges as index pairs that differ in one bit: the inf.z face, the sup.z face, then the
    // four edges joining them.
    static const std::uint16_t lines[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    SetLineStates();
    const glm::mat4 ltm = AtomicLTM(atomic);
    // Im3DEnd pairs with a successful transform, so it stays inside the condition.
    if (Im3DTransform(g_lineBuffer.data(), 8, &ltm, 0)) {
        Im3DRenderIndexedPrimitive(PrimitiveType::LineList, lines, 24);
        Im3DEnd();
    }
}

void AtomicDrawWireframe(Atomic* atomic) {
    if (!atomic || !atomic->geometry) return;
    static std::vector<glm::vec3> positions;
    atomic->InterpolatedPositions(positions);
    const auto& triangles = atomic->geometry->triangles;
    SetLineStates();
    const glm::mat4 ltm = AtomicLTM(atomic);
    // A mesh of more than 1666 triangles goes in several fillings of the buffer.
    constexpr std::size_t perFill = kLineBufferSize / 6;
    // With 2000 triangles the first filling takes 1666 (9996 vertices) and the second the other
    // 334 (2004 vertices).
    for (std::size_t first = 0; first < triangles.size(); first += perFill) {
        const std::size_t last = std::min(triangles.size(), first + perFill);
        int n = 0;
        for (std::size_t t = first; t < last; ++t) {
            const auto& v = triangles[t].v;
            // Three edges of two vertices make six per triangle, the 6 in perFill. An edge shared
            // by two triangles is drawn twice.
            for (int corner : {0, 1, 1, 2, 2, 0}) {
                const std::size_t index = v[corner];
                Im3DVertex& out = g_lineBuffer[n++];
                // An index beyond the positions falls back to the local origin instead of reading
                // past the vector.
                out.position = index < positions.size() ? positions[index] : glm::vec3(0.0f);
                out.colour = kCyan;
            }
        }
        // 2004 vertices go out as 1000, 1000 and 4.
        for (int start = 0; start < n; start += kBatchSize) {
            const int count = std::min(kBatchSize, n - start);
            // A failed transform drops this batch alone; the following ones are still tried.
            if (!Im3DTransform(g_lineBuffer.data() + start, count, &ltm, 0)) continue;
            Im3DRenderPrimitive(PrimitiveType::LineList);
            Im3DEnd();
        }
    }
}
