/*
 * Reads and writes nested little-endian chunks. ByteReader walks over bytes it does not own and
 * stays failed after the first bad read, so callers may read several values and check ok() once.
 * ByteWriter appends to one vector, and each begin needs its end, inner chunks first.
 */
#include "engine/base/Chunk.h"

namespace engine {

std::uint32_t VersionOfStamp(std::uint32_t stamp) {
    // Example: 0x0C02FFFF gives 0x3000 + 0x30000 from the first part and 2 from the second, so
    // 0x33002. A stamp with no high bits, such as 0x310, gives 0x31000.
    if (stamp & 0xFFFF0000u) return (((stamp >> 14) & 0x3FF00u) + 0x30000u) | ((stamp >> 16) & 0x3Fu);
    return stamp << 8;
}

bool ByteReader::failed(void* out, std::size_t n) {
    ok_ = false;
    // Zeroes the output so that a caller who checks later does not work on leftover memory.
    if (out && n) std::memset(out, 0, n);
    return false;
}

bool ByteReader::floats(float* out, std::size_t count) {
    if (count > remaining() / 4) return failed(out, count * 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, data_ + pos_, count * 4);
        pos_ += count * 4;
    } else {
        for (std::size_t i = 0; i < count; ++i) out[i] = f32();
    }
    return true;
}

bool ByteReader::chunk(std::uint32_t& type, std::uint32_t& stamp, ByteReader& body) {
    type = u32();
    const std::uint32_t size = u32();
    stamp = u32();
    // Also covers a header that was cut short, since ok_ is false by then.
    if (!ok_ || size > size_ - pos_) {
        ok_ = false;
        return false;
    }
    body = ByteReader(data_ + pos_, size);
    pos_ += size;
    return true;
}

bool ByteReader::find(std::uint32_t type, std::uint32_t& stamp, ByteReader& body) {
    std::uint32_t t = 0;
    while (remaining() >= 12) {
        if (!chunk(t, stamp, body)) return false;
        if (t == type) return true;
    }
    // Not finding the type fails the reader, and skipped chunks are not visited again, so search
    // in stream order.
    ok_ = false;
    return false;
}

std::string ByteReader::string() {
    std::string s(reinterpret_cast<const char*>(data_ + pos_), remaining());
    pos_ = size_;
    const auto nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::size_t ByteWriter::begin(std::uint32_t type) {
    const std::size_t at = data.size();
    u32(type);
    u32(0);
    u32(stamp);
    // An offset, not a pointer, as the vector may move while it grows.
    return at;
}

void ByteWriter::end(std::size_t at) {
    // The size leaves out the 12-byte header.
    const std::uint32_t size = static_cast<std::uint32_t>(data.size() - at - 12);
    for (int i = 0; i < 4; ++i) data[at + 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

void ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::u16(std::uint16_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
}

void ByteWriter::bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data.insert(data.end(), b, b + n);
}

void ByteWriter::string(const std::string& s) {
    const std::size_t at = begin(ChunkString);
    bytes(s.data(), s.size());
    // Leaves room for at least one NUL: 3 characters take 4 bytes, 4 take 8.
    const std::size_t padded = (s.size() + 4) & ~std::size_t{3};
    data.insert(data.end(), padded - s.size(), 0);
    end(at);
}

void ByteWriter::raw(const std::vector<RawChunk>& chunks) {
    for (const RawChunk& c : chunks) {
        const std::size_t at = begin(c.type);
        bytes(c.data.data(), c.data.size());
        end(at);
    }
}

}  // namespace engine
