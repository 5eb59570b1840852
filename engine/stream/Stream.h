#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "engine/base/Chunk.h"

// Chunked model and world files on disk.
namespace engine {

class Stream {
public:
    enum class Mode { Read, Write };
    // Opens the file (the name goes through the platform path layer); null when it cannot.
    static std::unique_ptr<Stream> Open(const std::string& path, Mode mode);
    bool Close();  // false when writing failed

    bool Read(void* data, std::size_t size);
    bool Write(const void* data, std::size_t size);
    bool Skip(std::size_t size);
    bool ReadChunkHeader(std::uint32_t& type, std::uint32_t& size, std::uint32_t& stamp);
    // Skips top-level chunks until one of the type; its header is then consumed.
    bool FindChunk(std::uint32_t type, std::uint32_t* size, std::uint32_t* version);
    // The next size bytes of the file; null when it holds fewer.
    std::unique_ptr<std::uint8_t[]> ReadBytes(std::size_t size);

private:
    Stream() = default;
    std::fstream file_;
    Mode mode_ = Mode::Read;
    bool failed_ = false;
};

}  // namespace engine
