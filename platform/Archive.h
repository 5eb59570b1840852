#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A binary archive over a file or a block of memory, in the class library's encodings:
// little-endian typed values and length-prefixed strings. Typed reads throw
// ArchiveEndOfFile when the data ends early; block reads return a short count.
namespace platform {

class ArchiveEndOfFile : public std::runtime_error {
public:
    ArchiveEndOfFile() : std::runtime_error("unexpected end of file") {}
};

class Archive {
public:
    enum class Mode { Load, Store };

    // nullptr when the file cannot be opened (the path goes through ResolvePath).
    static std::unique_ptr<Archive> Open(const std::string& path, Mode mode);
    // A loading archive over bytes in memory; path is the file name it stands for.
    static std::unique_ptr<Archive> FromMemory(std::vector<std::uint8_t> bytes, std::string path);
    // A storing archive that collects its bytes in memory (see Bytes()).
    static std::unique_ptr<Archive> ToMemory(std::string path);

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return mode_ == Mode::Load; }
    bool IsStoring() const { return mode_ == Mode::Store; }
    const std::string& GetFilePath() const { return path_; }
    std::string GetFileName() const;  // without its folder

    // Block reads and writes.
    std::size_t Read(void* buffer, std::size_t size);
    void Write(const void* buffer, std::size_t size);
    // Reads up to size bytes from the start (missing bytes become 0), then seeks back to the start.
    std::size_t ReadHeader(void* buffer, std::size_t size);
    void SeekToBegin();
    // Bytes not yet read (loading) or written so far (storing).
    std::uint64_t Remaining() const;
    std::uint64_t Length() const;

    // Typed reads: little-endian, throw ArchiveEndOfFile.
    std::uint8_t ReadUInt8();
    std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadUInt8()); }
    std::uint16_t ReadUInt16();
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    float ReadFloat();
    double ReadDouble();
    // The class library's string: a length byte; 0xFF then a 16-bit length; 0xFF 0xFFFF then
    // a 32-bit length; then the characters. A 16-bit 0xFFFE marks a wide string.
    std::string ReadString();

    void WriteUInt8(std::uint8_t v) { Write(&v, 1); }
    void WriteInt8(std::int8_t v) { WriteUInt8(static_cast<std::uint8_t>(v)); }
    void WriteUInt16(std::uint16_t v);
    void WriteInt16(std::int16_t v) { WriteUInt16(static_cast<std::uint16_t>(v)); }
    void WriteUInt32(std::uint32_t v);
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& s);

    // The collected bytes of a memory archive that stores.
    const std::vector<std::uint8_t>& Bytes() const { return memory_; }
    // Flushes a file archive; false when a write failed.
    bool Flush();

private:
    Archive(Mode mode, std::string path) : mode_(mode), path_(std::move(path)) {}
    void ReadExact(void* buffer, std::size_t size);

    Mode mode_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t fileLength_ = 0;
    std::vector<std::uint8_t> memory_;
    std::size_t memoryPos_ = 0;
    bool writeFailed_ = false;
};

}  // namespace platform
