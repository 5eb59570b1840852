/*
 * Reads and writes the chunk parts that geometry and clumps are built from: extensions, material
 * lists and triangles grouped by material. Plug-in chunks pass through as raw bytes, so data the
 * engine does not interpret survives loading and saving. Material lists keep sharing intact by
 * storing a repeated material as an index to an earlier entry.
 */
#include "engine/stream/StreamMaterials.h"

#include <algorithm>

namespace engine::stream {

// Appends to out, leaving out chunks of dropType. A damaged chunk ends the loop quietly and those
// already read are kept.
void ReadExtension(ByteReader& ext, std::vector<RawChunk>& out, std::uint32_t dropType) {
    while (ext.remaining() >= 12) {
        std::uint32_t type = 0, stamp = 0;
        ByteReader body;
        if (!ext.chunk(type, stamp, body)) return;
        if (type == dropType) continue;
        RawChunk c;
        c.type = type;
        c.data.resize(body.remaining());
        body.bytes(c.data.data(), c.data.size());
        out.push_back(std::move(c));
    }
}

void WriteExtension(ByteWriter& w, const std::vector<RawChunk>& chunks) {
    const std::size_t at = w.begin(ChunkExtension);
    w.raw(chunks);
    w.end(at);
}

namespace {

std::shared_ptr<Material> ReadMaterial(ByteReader& m, std::uint32_t version) {
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!m.find(ChunkStruct, stamp, s)) return nullptr;
    auto mat = std::make_shared<Material>();
    // Read only to step over it to the colour; WriteMaterialList stores zero here.
    s.u32();
    mat->colour.r = s.u8();
    mat->colour.g = s.u8();
    mat->colour.b = s.u8();
    mat->colour.a = s.u8();
    s.u32();
    const bool textured = s.u32() != 0;
    if (version > 0x30400 || s.remaining() >= 12) {
        // A struct without these twelve bytes is not an error: the material keeps its default
        // surface.
        if (s.remaining() >= 12) {
            mat->surface.ambient = s.f32();
            mat->surface.specular = s.f32();
            mat->surface.diffuse = s.f32();
        }
    }
    if (!s.ok()) return nullptr;
    if (textured) {
        ByteReader t;
        if (!m.find(ChunkTexture, stamp, t)) return nullptr;
        ByteReader ts, name, mask;
        if (!t.find(ChunkStruct, stamp, ts)) return nullptr;
        const std::uint32_t filter = ts.u32();
        if (!t.find(ChunkString, stamp, name)) return nullptr;
        const std::string textureName = name.string();
        std::string maskName;
        if (t.remaining() >= 12 && t.find(ChunkString, stamp, mask)) maskName = mask.string();
        // A missing texture chunk fails the material, but a texture that cannot be loaded does
        // not; the material just goes without it.
        if (auto texture = TextureRead(textureName, maskName)) {
            texture->SetFilterAddressing(filter);
            mat->SetTexture(texture.get());
        }
    }
    ByteReader ext;
    if (m.remaining() >= 12 && m.find(ChunkExtension, stamp, ext)) ReadExtension(ext, mat->extension);
    return mat;
}

}  // namespace

// On failure out may already hold part of the list, so callers must discard it.
bool ReadMaterialList(ByteReader& list, std::uint32_t version, std::vector<std::shared_ptr<Material>>& out) {
    std::uint32_t stamp = 0;
    ByteReader s;
    if (!list.find(ChunkStruct, stamp, s)) return false;
    const std::int32_t count = s.s32();
    if (count < 0 || static_cast<std::size_t>(count) > s.remaining() / 4) return false;
    out.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        // A negative index means a material chunk follows; otherwise the entry shares an earlier
        // one. Indices -1, -1, 0 read two chunks, and the third entry points to the first
        // material.
        const std::int32_t index = s.s32();
        if (index >= 0) {
            if (index >= i) return false;  // forward references are invalid
            out.push_back(out[index]);
            continue;
        }
        ByteReader m;
        if (!list.find(ChunkMaterial, stamp, m)) return false;
        // A stamp that yields version zero falls back to the version of the enclosing data.
        auto mat = ReadMaterial(m, VersionOfStamp(stamp) ? VersionOfStamp(stamp) : version);
        if (!mat) return false;
        out.push_back(std::move(mat));
    }
    return s.ok();
}

void WriteMaterialList(ByteWriter& w, const std::vector<std::shared_ptr<Material>>& materials) {
    const std::size_t list = w.begin(ChunkMaterialList);
    const std::size_t st = w.begin(ChunkStruct);
    w.s32(static_cast<std::int32_t>(materials.size()));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        std::int32_t index = -1;
        // Compares pointers, not contents, so equal but separate materials are both written. The
        // latest earlier match wins: A, B, A, A gives -1, -1, 0, 2, which the reader resolves to
        // the same sharing.
        for (std::size_t j = 0; j < i; ++j)
            if (materials[j] == materials[i]) index = static_cast<std::int32_t>(j);
        w.s32(index);
    }
    w.end(st);
    for (std::size_t i = 0; i < materials.size(); ++i) {
        bool repeated = false;
        // Must agree with the index pass above, because the reader expects one chunk for each -1.
        for (std::size_t j = 0; j < i; ++j) repeated = repeated || materials[j] == materials[i];
        if (repeated) continue;
        const Material& m = *materials[i];
        const std::size_t at = w.begin(ChunkMaterial);
        const std::size_t ms = w.begin(ChunkStruct);
        w.u32(0);
        w.u8(m.colour.r);
        w.u8(m.colour.g);
        w.u8(m.colour.b);
        w.u8(m.colour.a);
        w.u32(0);
        // Has to match the test below: when this is set, the reader fails without a texture chunk.
        w.u32(m.GetTexture() ? 1 : 0);
        w.f32(m.surface.ambient);
        w.f32(m.surface.specular);
        w.f32(m.surface.diffuse);
        w.end(ms);
        if (const Texture* t = m.GetTexture()) {
            const std::size_t tc = w.begin(ChunkTexture);
            const std::size_t ts = w.begin(ChunkStruct);
            w.u32(t->GetFilterAddressing());
            w.end(ts);
            w.string(t->GetName());
            w.string(t->GetMaskName());
            WriteExtension(w, {});
            w.end(tc);
        }
        WriteExtension(w, m.extension);
        w.end(at);
    }
    w.end(list);
}

// Groups the triangles' vertex indices by material, three per triangle. One triangle each with
// materials 0, 2 and 0 gives a group of 6 indices for 0 and a group of 3 for 2, so used is 2 and
// total is 9.
void WriteBinMesh(ByteWriter& w, const std::vector<Triangle>& triangles, std::size_t materialCount) {
    std::vector<std::vector<std::uint32_t>> meshes(std::max<std::size_t>(materialCount, 1));
    for (const Triangle& t : triangles) {
        // Ids beyond the material count extend the table instead of writing past its end.
        if (t.material >= meshes.size()) meshes.resize(t.material + 1u);
        meshes[t.material].insert(meshes[t.material].end(), {t.v[0], t.v[1], t.v[2]});
    }
    std::uint32_t used = 0, total = 0;
    for (const auto& m : meshes) {
        used += m.empty() ? 0 : 1;
        total += static_cast<std::uint32_t>(m.size());
    }
    const std::size_t at = w.begin(ChunkBinMesh);
    w.u32(0);
    w.u32(used);
    w.u32(total);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // Empty groups are left out, in line with the used count already written.
        if (meshes[i].empty()) continue;
        w.u32(static_cast<std::uint32_t>(meshes[i].size()));
        w.u32(static_cast<std::uint32_t>(i));
        for (std::uint32_t index : meshes[i]) w.u32(index);
    }
    w.end(at);
}

}  // namespace engine::stream
