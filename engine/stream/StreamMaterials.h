#pragma once
#include "engine/scene/Clump.h"
#include "engine/stream/Stream.h"

// Material lists, shared by clump geometries and worlds.
namespace engine::stream {

bool ReadMaterialList(ByteReader& list, std::uint32_t version, std::vector<std::shared_ptr<Material>>& out);
void WriteMaterialList(ByteWriter& w, const std::vector<std::shared_ptr<Material>>& materials);
// Plug-in chunks of an Extension; the listed types are dropped (the writer makes them anew).
void ReadExtension(ByteReader& ext, std::vector<RawChunk>& out, std::uint32_t dropType = 0);
void WriteExtension(ByteWriter& w, const std::vector<RawChunk>& chunks);
// A triangle-list bin mesh grouped by material.
void WriteBinMesh(ByteWriter& w, const std::vector<Triangle>& triangles, std::size_t materialCount);

}  // namespace engine::stream
