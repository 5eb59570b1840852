/*
 * Turns a world chunk into a World and back: a struct of totals and flags, a material list, a tree
 * of planes with sectors at its leaves, then an extension. StreamRead loads the chunk into memory
 * and walks it through ReadNode and ReadSector; StreamWrite gathers the bytes in a ByteWriter
 * through WriteNode and WriteSector. The world's flags settle the layout of its sectors, so both
 * directions must derive it alike. Materials are read before the tree because triangles are
 * checked against their number.
 */
#include <algorithm>

#include "engine/stream/StreamMaterials.h"
#include "engine/scene/World.h"

namespace engine {

using namespace stream;

namespace {

// Bounds the recursion of both ReadNode and WriteNode. The root has depth 0, so a node at depth 64
// passes and one at 65 fails. With different limits a world could be written that cannot be read
// back.
constexpr int kMaxDepth = 64;

struct WorldReadContext {
    std::uint32_t flags = 0;
    int texSets = 0;
    std::size_t materialCount = 0;
    // Filled in the order the leaves are met. Nodes refer to a sector by index, since entries move
    // when the vector grows.
    std::vector<WorldSector>* sectors = nullptr;
};

bool ReadSector(ByteReader& a, const WorldReadContext& ctx) {
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!a.find(ChunkStruct, stamp, s)) return false;
    const std::int32_t base = s.s32();
    const std::int32_t numTriangles = s.s32();
    const std::int32_t numVertices = s.s32();
    for (int i = 0; i < 6; ++i) s.f32();
    s.u32();
    s.u32();
    // Triangle corners are 16-bit indices, so vertices past 65536 could not be addressed.
    if (!s.ok() || base < 0 || numTriangles < 0 || numVertices < 0 || numVertices > 65536) return false;
    const std::size_t nV = static_cast<std::size_t>(numVertices);
    std::size_t perVertex = 12 + ((ctx.flags & GeoNormals) ? 4 : 0) + ((ctx.flags & GeoPrelit) ? 4 : 0) + 8u * ctx.texSets;
    // Compares the counts with the bytes left before anything is resized, so a huge count cannot
    // cause a huge allocation. With normals, prelit colours and one texture set a vertex takes 12
    // + 4 + 4 + 8 = 28 bytes; 100 vertices and 50 triangles need 2800 + 400 = 3200.
    if (nV * perVertex + 8u * static_cast<std::size_t>(numTriangles) > s.remaining()) return false;
    WorldSector sector;
    sector.positions.resize(nV);
    // Braces evaluate their items from left to right, which keeps x, y and z in stream order.
    for (glm::vec3& p : sector.positions) p = {s.f32(), s.f32(), s.f32()};
    if (ctx.flags & GeoNormals) {
        sector.normals.resize(nV);
        for (glm::vec3& n : sector.normals) {
            const auto x = static_cast<std::int8_t>(s.u8()), y = static_cast<std::int8_t>(s.u8()),
                       z = static_cast<std::int8_t>(s.u8());
            s.u8();
            n = glm::vec3(x, y, z) / 128.0f;
        }
    }
    if (ctx.flags & GeoPrelit) {
        sector.prelit.resize(nV);
        for (RGBA& c : sector.prelit) s.bytes(&c, 4);
    }
    for (int t = 0; t < ctx.texSets; ++t) {
        std::vector<glm::vec2> uv(nV);
        for (glm::vec2& v : uv) v = {s.f32(), s.f32()};
        sector.texCoords.push_back(std::move(uv));
    }
    sector.triangles.resize(static_cast<std::size_t>(numTriangles));
    for (Triangle& t : sector.triangles) {
        // The stored index is relative to the sector's base: base 10 and index 3 give material 13.
        // The sum is checked in 32 bits before it is narrowed.
        const std::uint32_t material = static_cast<std::uint32_t>(base) + s.u16();
        t.v[0] = s.u16();
        t.v[1] = s.u16();
        t.v[2] = s.u16();
        if (material >= ctx.materialCount || t.v[0] >= nV || t.v[1] >= nV || t.v[2] >= nV) return false;
        t.material = static_cast<std::uint16_t>(material);
    }
    if (!s.ok()) return false;
    sector.ComputeBox();
    ctx.sectors->push_back(std::move(sector));
    return true;
}

// The chunk does not get to choose its kind: the parent's struct tells whether a plane or a sector
// follows, and the caller passes that on. A null from any depth travels up and drops the nodes
// built so far.
std::unique_ptr<WorldNode> ReadNode(ByteReader& parent, bool isSector, const WorldReadContext& ctx, int depth) {
    if (depth > kMaxDepth) return nullptr;
    std::uint32_t stamp = 0;
    ByteReader body;
    auto node = std::make_unique<WorldNode>();
    if (isSector) {
        if (!parent.find(ChunkAtomicSection, stamp, body) || !ReadSector(body, ctx)) return nullptr;
        node->isSector = true;
        // ReadSector has just appended this leaf's sector, so it is the last entry.
        node->sector = static_cast<int>(ctx.sectors->size()) - 1;
        return node;
    }
    ByteReader s;
    if (!parent.find(ChunkPlaneSection, stamp, body) || !body.find(ChunkStruct, stamp, s)) return nullptr;
    node->isSector = false;
    node->type = s.s32();
    node->value = s.f32();
    const bool leftIsSector = s.u32() != 0;
    const bool rightIsSector = s.u32() != 0;
    node->leftValue = s.f32();
    node->rightValue = s.f32();
    if (!s.ok()) return nullptr;
    // Left comes before right, as WriteNode puts them, and both are searched for in the same body.
    node->left = ReadNode(body, leftIsSector, ctx, depth + 1);
    if (!node->left) return nullptr;
    node->right = ReadNode(body, rightIsSector, ctx, depth + 1);
    if (!node->right) return nullptr;
    return node;
}

// A count in bits 16 to 23 wins, so 0x00030000 gives 3; only when it is zero do the texture flags
// decide.
int TexSets(std::uint32_t flags) {
    const int sets = static_cast<int>((flags >> 16) & 0xFF);
    if (sets) return sets;
    return (flags & GeoTextured2) ? 2 : (flags & GeoTextured) ? 1 : 0;
}

void WriteSector(ByteWriter& w, const WorldSector& s, std::uint32_t flags, std::size_t materialCount) {
    const std::size_t at = w.begin(ChunkAtomicSection);
    const std::size_t st = w.begin(ChunkStruct);
    const std::size_t nV = s.positions.size();
    // The base is zero because the triangles already hold indices into the whole material list.
    w.s32(0);
    w.s32(static_cast<std::int32_t>(s.triangles.size()));
    w.s32(static_cast<std::int32_t>(nV));
    BBox box = BBox::Empty();
    for (const glm::vec3& p : s.positions) box.AddPoint(p);
    if (nV == 0) box = BBox{glm::vec3(0.0f), glm::vec3(0.0f)};
    for (float v : {box.inf.x, box.inf.y, box.inf.z, box.sup.x, box.sup.y, box.sup.z}) w.f32(v);
    w.u32(0);
    w.u32(0);
    for (const glm::vec3& p : s.positions) {
        w.f32(p.x);
        w.f32(p.y);
        w.f32(p.z);
    }
    if (flags & GeoNormals) {
        for (std::size_t i = 0; i < nV; ++i) {
            // The flags, not the sector, decide what is written: a missing normal becomes zero, a
            // missing colour white, a missing coordinate zero. Leaving one out would shift all the
            // data after it.
            const glm::vec3 n = i < s.normals.size() ? s.normals[i] : glm::vec3(0.0f);
            // 1.0 scales to 128, which a signed byte cannot hold; it is clamped to 127 and reads
            // back as 127 / 128, about 0.992.
            for (float c : {n.x, n.y, n.z})
                w.u8(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(c * 128.0f, -128.0f, 127.0f))));
            w.u8(0);
        }
    }
    if (flags & GeoPrelit) {
        for (std::size_t i = 0; i < nV; ++i) {
            const RGBA c = i < s.prelit.size() ? s.prelit[i] : RGBA{255, 255, 255, 255};
            w.bytes(&c, 4);
        }
    }
    for (int t = 0; t < TexSets(flags); ++t) {
        for (std::size_t i = 0; i < nV; ++i) {
            const glm::vec2 uv = t < static_cast<int>(s.texCoords.size()) && i < s.texCoords[t].size()
                                     ? s.texCoords[t][i] : glm::vec2(0.0f);
            w.f32(uv.x);
            w.f32(uv.y);
        }
    }
    for (const Triangle& t : s.triangles) {
        w.u16(t.material);
        w.u16(t.v[0]);
        w.u16(t.v[1]);
        w.u16(t.v[2]);
    }
    w.end(st);
    const std::size_t ext = w.begin(ChunkExtension);
    WriteBinMesh(w, s.triangles, materialCount);
    w.end(ext);
    w.end(at);
}

bool WriteNode(ByteWriter& w, const WorldNode& node, const World& world, int depth) {
    if (depth > kMaxDepth) return false;
    if (node.isSector) {
        if (node.sector < 0 || node.sector >= static_cast<int>(world.sectors.size())) return false;
        WriteSector(w, world.sectors[node.sector], world.flags, world.materials.size());
        return true;
    }
    if (!node.left || !node.right) return false;
    const std::size_t at = w.begin(ChunkPlaneSection);
    const std::size_t st = w.begin(ChunkStruct);
    w.s32(node.type);
    w.f32(node.value);
    w.u32(node.left->isSector ? 1 : 0);
    w.u32(node.right->isSector ? 1 : 0);
    w.f32(node.leftValue);
    w.f32(node.rightValue);
    w.end(st);
    // A failure here leaves chunks open in the writer; StreamWrite then drops the whole buffer.
    if (!WriteNode(w, *node.left, world, depth + 1) || !WriteNode(w, *node.right, world, depth + 1)) return false;
    w.end(at);
    return true;
}

std::size_t CountPlanes(const WorldNode& node) {
    if (node.isSector || !node.left || !node.right) return 0;
    return 1 + CountPlanes(*node.left) + CountPlanes(*node.right);
}

}  // namespace

std::unique_ptr<World> World::StreamRead(Stream& stream, std::uint32_t size, std::uint32_t version) {
    const auto bytes = stream.ReadBytes(size);
    if (!bytes) return nullptr;
    ByteReader r(bytes.get(), size);
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!r.find(ChunkStruct, stamp, s)) return nullptr;
    const std::size_t structSize = s.remaining();
    std::unique_ptr<World> world(new World());
    const bool rootIsSector = s.u32() != 0;
    const glm::vec3 inverseOrigin{s.f32(), s.f32(), s.f32()};
    world->origin = -inverseOrigin;
    // Without the surface the struct takes 16 + 24 = 40 bytes, with its three floats 52, the size
    // StreamWrite makes. The version decides only for sizes other than 40, 52 and 64.
    if (structSize == 52 || (structSize != 64 && structSize != 40 && version < 0x34000)) {
        world->surface.ambient = s.f32();
        world->surface.specular = s.f32();
        world->surface.diffuse = s.f32();
    }
    // These counts are passed over, as the tree itself tells how many sectors and planes there
    // are.
    s.s32();
    s.s32();
    s.s32();
    s.s32();
    s.u32();
    world->flags = s.u32();
    if (!s.ok() || (world->flags & GeoNative)) return nullptr;
    ByteReader list;
    if (!r.find(ChunkMaterialList, stamp, list) || !ReadMaterialList(list, version, world->materials)) return nullptr;
    WorldReadContext ctx;
    ctx.flags = world->flags;
    ctx.texSets = TexSets(world->flags);
    ctx.materialCount = world->materials.size();
    ctx.sectors = &world->sectors;
    auto root = ReadNode(r, rootIsSector, ctx, 0);
    if (!root) return nullptr;
    // A world of one sector keeps a null root, the case StreamWrite handles by making its own top
    // node.
    if (!root->isSector) world->root = std::move(root);
    ByteReader ext;
    if (r.remaining() >= 12 && r.find(ChunkExtension, stamp, ext)) ReadExtension(ext, world->extension);
    return world;
}

bool World::StreamWrite(Stream& stream) const {
    WorldNode single;
    const WorldNode* top = root.get();
    if (!top) {
        if (sectors.size() != 1) return false;
        // This path depends on WorldNode's default values, since nothing is set on the node here.
        top = &single;
    }
    std::size_t triangles = 0, vertices = 0;
    for (const WorldSector& s : sectors) {
        triangles += s.triangles.size();
        vertices += s.positions.size();
    }
    ByteWriter w;
    const std::size_t at = w.begin(ChunkWorld);
    const std::size_t st = w.begin(ChunkStruct);
    w.u32(top->isSector ? 1 : 0);
    w.f32(-origin.x);
    w.f32(-origin.y);
    w.f32(-origin.z);
    w.f32(surface.ambient);
    w.f32(surface.specular);
    w.f32(surface.diffuse);
    w.s32(static_cast<std::int32_t>(triangles));
    w.s32(static_cast<std::int32_t>(vertices));
    w.s32(static_cast<std::int32_t>(CountPlanes(*top)));
    w.s32(static_cast<std::int32_t>(sectors.size()));
    w.s32(0);
    // StreamRead refuses a world with this flag, and the sectors above are written as plain
    // arrays.
    w.u32(flags & ~static_cast<std::uint32_t>(GeoNative));
    w.end(st);
    WriteMaterialList(w, materials);
    if (!WriteNode(w, *top, *this, 0)) return false;
    WriteExtension(w, extension);
    w.end(at);
    // The stream is touched only here, so a world that fails earlier leaves nothing in it.
    return stream.Write(w.data.data(), w.data.size());
}

}  // namespace engine
