#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The kit's chunked binary stream: 12-byte chunk headers (type, payload size, library id
// stamp) around nested chunks, little-endian.
namespace engine {

enum ChunkType : std::uint32_t {
    ChunkStruct = 0x01,
    ChunkString = 0x02,
    ChunkExtension = 0x03,
    ChunkCamera = 0x05,
    ChunkTexture = 0x06,
    ChunkMaterial = 0x07,
    ChunkMaterialList = 0x08,
    ChunkAtomicSection = 0x09,
    ChunkPlaneSection = 0x0A,
    ChunkWorld = 0x0B,
    ChunkFrameList = 0x0E,
    ChunkGeometry = 0x0F,
    ChunkClump = 0x10,
    ChunkLight = 0x12,
    ChunkAtomic = 0x14,
    ChunkGeometryList = 0x1A,
    ChunkBinMesh = 0x50E,
};

// What the writer stamps: version 3.3.0.2, build 0xFFFF.
constexpr std::uint32_t kWriteStamp = 0x0C02FFFF;
// The library version (0x33002 for 3.3.0.2) of a stamp of either style.
std::uint32_t VersionOfStamp(std::uint32_t stamp);

// A plug-in chunk the engine does not interpret, kept as bytes so it is written back.
struct RawChunk {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const RawChunk&) const = default;
};

// Bounds-checked reading of a chunk's bytes; every read past the end fails the reader.
class ByteReader {
public:
    ByteReader() : data_(nullptr), size_(0) {}
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    std::uint32_t u32() {
        std::uint8_t b[4];
        if (!bytes(b, 4)) return 0;
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16() {
        std::uint8_t b[2];
        if (!bytes(b, 2)) return 0;
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint8_t u8() {
        std::uint8_t b = 0;
        bytes(&b, 1);
        return b;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    bool bytes(void* out, std::size_t n) {
        if (!ok_ || n > size_ - pos_) return failed(out, n);
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // Count floats in one step, as a model's vertices and animation keys are read.
    bool floats(float* out, std::size_t count);
    // A child chunk: its header, then a reader over its payload; the parent skips past it.
    bool chunk(std::uint32_t& type, std::uint32_t& stamp, ByteReader& body);
    // The next child chunk of the type, skipping others.
    bool find(std::uint32_t type, std::uint32_t& stamp, ByteReader& body);
    std::string string();  // the payload of a String chunk up to its first NUL
    void fail() { ok_ = false; }

private:
    bool failed(void* out, std::size_t n);
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Builds a chunk tree in memory; sizes are patched when a chunk ends.
class ByteWriter {
public:
    std::size_t begin(std::uint32_t type);
    void end(std::size_t at);
    void u32(std::uint32_t v);
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v);
    void u8(std::uint8_t v) { data.push_back(v); }
    void f32(float v);
    void bytes(const void* p, std::size_t n);
    void string(const std::string& s);  // a whole String chunk
    void raw(const std::vector<struct RawChunk>& chunks);  // plug-in chunks as they were read
    std::vector<std::uint8_t> data;
    std::uint32_t stamp = kWriteStamp;  // written into every header
};

}  // namespace engine
