#include "engine/stream/Stream.h"

#include <cstring>

#include "engine/stream/Chunk.h"
#include "platform/FilePath.h"

namespace engine {

std::uint32_t VersionOfStamp(std::uint32_t stamp) {
    if (stamp & 0xFFFF0000u) return (((stamp >> 14) & 0x3FF00u) + 0x30000u) | ((stamp >> 16) & 0x3Fu);
    return stamp << 8;
}

std::unique_ptr<Stream> Stream::Open(const std::string& path, Mode mode) {
    std::unique_ptr<Stream> s(new Stream());
    s->mode_ = mode;
    const auto flags = mode == Mode::Read ? std::ios::in | std::ios::binary
                                          : std::ios::out | std::ios::binary | std::ios::trunc;
    if (mode == Mode::Read && !platform::FileExists(path)) return nullptr;
    s->file_.open(platform::ResolvePath(path), flags);
    if (!s->file_.is_open()) return nullptr;
    return s;
}

bool Stream::Close() {
    if (!file_.is_open()) return !failed_;
    if (mode_ == Mode::Write) file_.flush();
    const bool good = !failed_ && (mode_ == Mode::Read || file_.good());
    file_.close();
    return good;
}

bool Stream::Read(void* data, std::size_t size) {
    if (mode_ != Mode::Read) return false;
    file_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file_.gcount()) == size;
}

bool Stream::Write(const void* data, std::size_t size) {
    if (mode_ != Mode::Write) return false;
    file_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file_.good()) failed_ = true;
    return !failed_;
}

bool Stream::Skip(std::size_t size) {
    if (mode_ != Mode::Read) return false;
    file_.seekg(static_cast<std::streamoff>(size), std::ios::cur);
    return file_.good();
}

bool Stream::ReadChunkHeader(std::uint32_t& type, std::uint32_t& size, std::uint32_t& stamp) {
    std::uint8_t h[12];
    if (!Read(h, 12)) return false;
    ByteReader r(h, 12);
    type = r.u32();
    size = r.u32();
    stamp = r.u32();
    return true;
}

bool Stream::FindChunk(std::uint32_t type, std::uint32_t* size, std::uint32_t* version) {
    std::uint32_t t = 0, s = 0, stamp = 0;
    while (ReadChunkHeader(t, s, stamp)) {
        if (t == type) {
            if (size) *size = s;
            if (version) *version = VersionOfStamp(stamp);
            return true;
        }
        if (!Skip(s)) return false;
    }
    return false;
}

std::unique_ptr<std::uint8_t[]> Stream::ReadBytes(std::size_t size) {
    if (mode_ != Mode::Read) return nullptr;
    // A damaged size must not allocate beyond what the file still holds.
    const auto at = file_.tellg();
    file_.seekg(0, std::ios::end);
    const auto end = file_.tellg();
    file_.seekg(at);
    if (at < 0 || end < at || static_cast<std::uint64_t>(end - at) < size) return nullptr;
    // Not zeroed first: the read overwrites every byte.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!Read(bytes.get(), size)) return nullptr;
    return bytes;
}

bool ByteReader::failed(void* out, std::size_t n) {
    ok_ = false;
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
    return at;
}

void ByteWriter::end(std::size_t at) {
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
