/*
 * Reads a wave file by walking its chunks with FindChunk, which leaves the file positioned at the
 * data it found, so the callers read straight on from there. Open runs the steps in a fixed order:
 * format, data size, then the samples if asked for, and closes the file on success. CopyData later
 * serves the samples from memory or opens the file again by its stored path.
 */
#include "sound/SWave.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/FilePath.h"

namespace {

constexpr std::uint64_t ChunkHeaderSize = 8;

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

SWave::SWave() = default;

SWave::SWave(const std::string& path, int loadSamples) {
    Open(path, loadSamples);
}

SWave::~SWave() {
    Close();
}

int SWave::Open(const std::string& path, int loadSamples) {
    Close();
    m_strPath = path;
    if (!OpenFile()) return 0;
    if (!ReadFormat(&m_wfFormat)) return 0;
    if (!ReadDataSize(&m_dwSize)) return 0;
    if (loadSamples && !LoadData()) return 0;
    // ReadFormat, ReadDataSize and LoadData all need the open file, so after a successful Open
    // they return 0.
    m_hFile.reset();
    return 1;
}

bool SWave::OpenFile() {
    m_hFile.reset(std::fopen(platform::ResolvePath(m_strPath).c_str(), "rb"));
    if (!m_hFile) return false;
    if (std::fseek(m_hFile.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(m_hFile.get());
    m_nFileSize = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    return true;
}

bool SWave::FindChunk(const char* id, std::uint32_t* size) {
    std::FILE* file = m_hFile.get();
    unsigned char header[12];
    // The first top-level "RIFF" chunk of form "WAVE"; its extent is clipped to the file.
    std::uint64_t pos = 0;
    std::uint64_t end = 0;
    for (;;) {
        if (pos + ChunkHeaderSize > m_nFileSize) return false;
        if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) return false;
        // Twelve bytes are wanted for the form type, but eight are enough to step over a tiny last
        // chunk.
        if (std::fread(header, 1, 12, file) < ChunkHeaderSize) return false;
        std::uint64_t chunkSize = Le32(header + 4);
        if (std::memcmp(header, "RIFF", 4) == 0 && pos + 12 <= m_nFileSize && std::memcmp(header + 8, "WAVE", 4) == 0) {
            // A 100-byte file whose header claims 5000 gives min(5008, 100), so the search ends at
            // 100.
            end = std::min(pos + ChunkHeaderSize + chunkSize, m_nFileSize);
            pos += 12;
            break;
        }
        // Odd sizes carry one pad byte: a chunk of 5 advances 8 + 5 + 1 = 14. The 64-bit sum keeps
        // a huge size from wrapping round.
        pos += ChunkHeaderSize + chunkSize + (chunkSize & 1);
    }
    // The first sub-chunk with the identifier; chunks are padded to an even size.
    while (pos + ChunkHeaderSize <= end) {
        if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) return false;
        if (std::fread(header, 1, ChunkHeaderSize, file) != ChunkHeaderSize) return false;
        std::uint64_t chunkSize = Le32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            *size = static_cast<std::uint32_t>(std::min(chunkSize, end - (pos + ChunkHeaderSize)));
            return true;
        }
        pos += ChunkHeaderSize + chunkSize + (chunkSize & 1);
    }
    return false;
}

int SWave::ReadFormat(audio::WaveFormat* out) {
    if (!m_hFile || !out) return 0;
    std::uint32_t size = 0;
    if (!FindChunk("fmt ", &size)) return 0;
    // Always the first 18 bytes, whatever the chunk says; a file that ends sooner gives zeros.
    unsigned char bytes[audio::WaveFormatFileSize] = {};
    std::fread(bytes, 1, sizeof bytes, m_hFile.get());
    if (std::ferror(m_hFile.get())) return 0;
    out->formatTag = Le16(bytes);
    out->channels = Le16(bytes + 2);
    out->samplesPerSec = Le32(bytes + 4);
    out->avgBytesPerSec = Le32(bytes + 8);
    out->blockAlign = Le16(bytes + 12);
    out->bitsPerSample = Le16(bytes + 14);
    out->extraSize = Le16(bytes + 16);
    return 1;
}

int SWave::ReadDataSize(std::uint32_t* out) {
    if (!m_hFile || !out) return 0;
    return FindChunk("data", out) ? 1 : 0;
}

int SWave::LoadData() {
    if (m_dwSize == 0 || !m_hFile) return 0;
    std::uint32_t size = 0;
    // Searching again puts the file back at the samples; the size has to match the one Open
    // stored.
    if (!FindChunk("data", &size) || size != m_dwSize) return 0;
    m_pData.reset(new (std::nothrow) std::uint8_t[m_dwSize]());
    if (!m_pData) return 0;
    if (std::fread(m_pData.get(), 1, m_dwSize, m_hFile.get()) != m_dwSize) return 0;
    return 1;
}

std::uint32_t SWave::CopyData(void* destination, std::uint32_t length) {
    // A length beyond the data is refused, not shortened: with 1000 bytes, asking for 1001 copies
    // nothing.
    if (length > m_dwSize || !destination) return 0;
    if (m_pData) {
        std::memcpy(destination, m_pData.get(), length);
        return length;
    }
    if (!OpenFile()) return 0;
    std::uint32_t size = 0;
    if (!FindChunk("data", &size)) return 0;
    // The data chunk may have changed since Open, hence the second limit and the returned count of
    // bytes really read.
    std::size_t read = std::fread(destination, 1, std::min(length, size), m_hFile.get());
    if (std::ferror(m_hFile.get())) return 0;
    m_hFile.reset();
    return static_cast<std::uint32_t>(read);
}

void SWave::Close() {
    m_pData.reset();
    m_hFile.reset();
}
