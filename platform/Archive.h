#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A binary archive over a file or a block of memory, in the class library's encodings:
// little-endian typed values and length-prefixed strings. Typed reads throw
// ArchiveEndOfFile when the data ends early; block reads return a short count. A file that
// is loaded is read through a window of kWindowSize bytes, one system call per window, and
// every read is served from memory.
namespace platform {

class ArchiveEndOfFile : public std::runtime_error {
public:
    ArchiveEndOfFile() : std::runtime_error("unexpected end of file") {}
};

class Archive {
public:
    enum class Mode { Load, Store };
    static constexpr std::size_t kWindowSize = 256 * 1024;

    // nullptr when the file cannot be opened (the path goes through ResolvePath). A file to
    // load is opened as OpenToLoad opens it.
    static std::unique_ptr<Archive> Open(const std::string& path, Mode mode);
    // A loading archive over a regular file, or nullptr and why not, in words that follow the
    // file's name ("cannot be found", "is a folder", "is not a regular file", "cannot be read:
    // permission denied"). Anything else is refused before it is opened: a pipe would block
    // the open, a device would stream without end.
    static std::unique_ptr<Archive> OpenToLoad(const std::string& path, std::string& whyNot);
    // Why a file could not be examined or opened, for a system error number (errno).
    static std::string WhyNotOpened(int error);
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
    std::size_t Read(void* buffer, std::size_t size) {
        if (size == 0 || size > Available()) return ReadMore(buffer, size);
        std::memcpy(buffer, next_, size);
        next_ += size;
        return size;
    }
    // The next size bytes in one piece, without copying them, valid until the next read or
    // seek: fewer at the end of the data. A file archive hands out at most kWindowSize bytes.
    std::span<const std::uint8_t> ReadView(std::size_t size);
    // Passes over up to size bytes; the number passed over (fewer at the end of the data).
    std::size_t Skip(std::size_t size);
    void Write(const void* buffer, std::size_t size);
    // Reads up to size bytes from the start (missing bytes become 0), then seeks back to the start.
    std::size_t ReadHeader(void* buffer, std::size_t size);
    void SeekToBegin();
    // Bytes not yet read (loading) or written so far (storing).
    std::uint64_t Remaining() const;
    std::uint64_t Length() const;

    // Typed reads: little-endian, throw ArchiveEndOfFile.
    std::uint8_t ReadUInt8() { return ReadValue<std::uint8_t>(); }
    std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadUInt8()); }
    std::uint16_t ReadUInt16() { return ReadValue<std::uint16_t>(); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint32_t ReadUInt32() { return ReadValue<std::uint32_t>(); }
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
    std::size_t Available() const { return static_cast<std::size_t>(end_ - next_); }
    void ReadExact(void* buffer, std::size_t size) {
        if (Read(buffer, size) != size) throw ArchiveEndOfFile();
    }
    template <typename T>
    T ReadValue() {
        T v;
        ReadExact(&v, sizeof v);
        return v;
    }
    // Read once the bytes at hand run out.
    std::size_t ReadMore(void* buffer, std::size_t size);
    // A loaded file: moves the unread bytes to the front of the window and reads behind them
    // until at least wanted bytes are at hand or the file ends.
    void Fill(std::size_t wanted);

    Mode mode_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t fileLength_ = 0;
    std::vector<std::uint8_t> memory_;
    // The bytes at hand that are not read yet: the rest of a memory archive's data, or of a
    // loaded file's window, which ends at file offset windowEnd_.
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowEnd_ = 0;
    bool writeFailed_ = false;
};

}  // namespace platform
