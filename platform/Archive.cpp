#include "platform/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/FilePath.h"

namespace platform {

static_assert(std::endian::native == std::endian::little, "archives are read on little-endian hosts");

std::unique_ptr<Archive> Archive::Open(const std::string& path, Mode mode) {
    const std::string resolved = mode == Mode::Load ? ResolvePath(path) : path;
    std::FILE* file = std::fopen(resolved.c_str(), mode == Mode::Load ? "rb" : "wb");
    if (!file) return nullptr;
    std::unique_ptr<Archive> ar(new Archive(mode, resolved));
    ar->file_ = file;
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    if (mode == Mode::Load && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        ar->fileLength_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        std::fseek(file, 0, SEEK_SET);
    }
    return ar;
}

std::unique_ptr<Archive> Archive::FromMemory(std::vector<std::uint8_t> bytes, std::string path) {
    std::unique_ptr<Archive> ar(new Archive(Mode::Load, std::move(path)));
    ar->memory_ = std::move(bytes);
    return ar;
}

std::unique_ptr<Archive> Archive::ToMemory(std::string path) {
    return std::unique_ptr<Archive>(new Archive(Mode::Store, std::move(path)));
}

Archive::~Archive() {
    if (file_) std::fclose(file_);
}

std::string Archive::GetFileName() const { return FileNameOf(path_); }

std::size_t Archive::Read(void* buffer, std::size_t size) {
    if (!IsLoading() || size == 0) return 0;
    if (file_) return std::fread(buffer, 1, size, file_);
    const std::size_t n = std::min(size, memory_.size() - memoryPos_);
    if (n == 0) return 0;  // an empty archive has no storage to copy from
    std::memcpy(buffer, memory_.data() + memoryPos_, n);
    memoryPos_ += n;
    return n;
}

void Archive::Write(const void* buffer, std::size_t size) {
    if (!IsStoring() || size == 0) return;
    if (file_) {
        if (std::fwrite(buffer, 1, size, file_) != size) writeFailed_ = true;
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    memory_.insert(memory_.end(), bytes, bytes + size);
}

std::size_t Archive::ReadHeader(void* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    SeekToBegin();
    const std::size_t n = Read(buffer, size);
    SeekToBegin();
    return n;
}

void Archive::SeekToBegin() {
    if (file_) std::fseek(file_, 0, SEEK_SET);
    memoryPos_ = 0;
}

std::uint64_t Archive::Length() const { return file_ ? fileLength_ : memory_.size(); }

std::uint64_t Archive::Remaining() const {
    if (IsStoring()) return 0;
    if (file_) {
        const long pos = std::ftell(file_);
        return pos < 0 || static_cast<std::uint64_t>(pos) > fileLength_ ? 0 : fileLength_ - static_cast<std::uint64_t>(pos);
    }
    return memory_.size() - memoryPos_;
}

void Archive::ReadExact(void* buffer, std::size_t size) {
    if (Read(buffer, size) != size) throw ArchiveEndOfFile();
}

std::uint8_t Archive::ReadUInt8() {
    std::uint8_t v;
    ReadExact(&v, 1);
    return v;
}

std::uint16_t Archive::ReadUInt16() {
    std::uint16_t v;
    ReadExact(&v, 2);
    return v;
}

std::uint32_t Archive::ReadUInt32() {
    std::uint32_t v;
    ReadExact(&v, 4);
    return v;
}

float Archive::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

double Archive::ReadDouble() {
    std::uint64_t v;
    ReadExact(&v, 8);
    return std::bit_cast<double>(v);
}

std::string Archive::ReadString() {
    bool wide = false;
    std::uint64_t length = 0;
    for (;;) {
        const std::uint8_t b = ReadUInt8();
        if (b < 0xFF) { length = b; break; }
        const std::uint16_t w = ReadUInt16();
        if (w == 0xFFFE) { wide = true; continue; }  // wide marker, the length follows
        length = w < 0xFFFF ? w : ReadUInt32();
        break;
    }
    const std::uint64_t bytes = wide ? length * 2 : length;
    // A length beyond the data would end in an end-of-file error anyway: fail before allocating.
    if (bytes > Remaining()) throw ArchiveEndOfFile();
    std::string raw(static_cast<std::size_t>(bytes), '\0');
    ReadExact(raw.data(), raw.size());
    if (!wide) return raw;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const unsigned code = static_cast<unsigned char>(raw[2 * i]) | (static_cast<unsigned char>(raw[2 * i + 1]) << 8);
        narrow[i] = code < 0x100 ? static_cast<char>(code) : '?';
    }
    return narrow;
}

void Archive::WriteUInt16(std::uint16_t v) { Write(&v, 2); }
void Archive::WriteUInt32(std::uint32_t v) { Write(&v, 4); }
void Archive::WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }
void Archive::WriteDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Write(&bits, 8);
}

void Archive::WriteString(const std::string& s) {
    const std::uint64_t n = s.size();
    if (n < 0xFF) {
        WriteUInt8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteUInt8(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(n));
    } else {
        WriteUInt8(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(n));
    }
    Write(s.data(), s.size());
}

bool Archive::Flush() {
    if (file_ && std::fflush(file_) != 0) writeFailed_ = true;
    return !writeFailed_;
}

}  // namespace platform
