/*
 * Turns the wave data held by the SWave base into a device buffer and plays it. CreateBuffer makes
 * the buffer and Fill copies the samples in; Play repeats the copy through Restore when the device
 * has lost the memory.
 */
#include "sound/SDXSoundBuffer.h"

SDXSoundBuffer::SDXSoundBuffer() = default;

SDXSoundBuffer::SDXSoundBuffer(audio::Device* device, const std::string& path, int load,
                               std::uint32_t capabilityFlags)
    : SWave(path, load), m_pDS(device), m_dwFlags(capabilityFlags) {
    if (load) CreateBuffer();
}

SDXSoundBuffer::~SDXSoundBuffer() {
    ReleaseBuffer();
}

int SDXSoundBuffer::CreateBuffer() {
    // The old buffer goes first, so a failed call leaves none, and Play then returns 0.
    ReleaseBuffer();
    if (!m_pDS) return 0;
    audio::BufferDesc desc;
    desc.flags = m_dwFlags;
    desc.bytes = GetDataSize();
    desc.format = &m_wfFormat;
    if (m_pDS->CreateBuffer(desc, m_pDSBuffer) != audio::Ok) return 0;
    return Fill();
}

// Copies the samples into the whole buffer.
int SDXSoundBuffer::Fill() {
    void* region = nullptr;
    std::uint32_t bytes = 0;
    // A lock of the whole buffer from offset 0 does not wrap round, so the second region is not
    // asked for.
    if (m_pDSBuffer->Lock(0, GetDataSize(), &region, &bytes, nullptr, nullptr) != audio::Ok) return 0;
    std::uint32_t copied = CopyData(region, bytes);
    return m_pDSBuffer->Unlock(region, copied, nullptr, 0) == audio::Ok ? 1 : 0;
}

int SDXSoundBuffer::Play(std::uint32_t playFlags) {
    if (!m_pDSBuffer) return 0;
    std::uint32_t status = 0;
    // A lost buffer has to be restored before it can play.
    if (m_pDSBuffer->GetStatus(&status) == audio::Ok && (status & audio::StatusLost)) Restore();
    m_pDSBuffer->Play(0, 0, playFlags);
    return 1;
}

int SDXSoundBuffer::Restore() {
    if (!m_pDSBuffer) return 0;
    if (m_pDSBuffer->Restore() != audio::Ok) return 0;
    // Restoring brings back the memory but not its contents, so the samples are copied again.
    return Fill();
}

void SDXSoundBuffer::ReleaseBuffer() {
    m_pDSBuffer.reset();
}
