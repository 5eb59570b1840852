#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/AudioTypes.h"

// A RIFF WAVE file: its format, the size of its samples and, on request, the samples.
// Chunks are found by identifier inside the "RIFF" chunk of form "WAVE"; every size read
// from the file is clipped to the file, so a damaged file is never read or allocated past
// its end.
class SWave {
public:
    SWave();
    SWave(const std::string& path, int loadSamples);
    virtual ~SWave();
    SWave(const SWave&) = delete;
    SWave& operator=(const SWave&) = delete;

    int Open(const std::string& path, int loadSamples);
    int ReadFormat(audio::WaveFormat* out);
    int ReadDataSize(std::uint32_t* out);
    int LoadData();
    // Copies the first length bytes of the samples (reading them from the file when they
    // are not in memory); returns the number of bytes copied, 0 on failure.
    std::uint32_t CopyData(void* destination, std::uint32_t length);
    void Close();

    const audio::WaveFormat& GetFormat() const { return m_wfFormat; }
    std::uint32_t GetDataSize() const { return m_dwSize; }
    const std::uint8_t* GetData() const { return m_pData.get(); }
    const std::string& GetPath() const { return m_strPath; }

protected:
    audio::WaveFormat m_wfFormat{};

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool OpenFile();
    // Places the file at the data of the chunk id and gives its size, clipped to the file.
    bool FindChunk(const char* id, std::uint32_t* size);

    std::unique_ptr<std::FILE, FileCloser> m_hFile;
    std::uint64_t m_nFileSize = 0;
    std::unique_ptr<std::uint8_t[]> m_pData;
    std::uint32_t m_dwSize = 0;
    std::string m_strPath;
};
