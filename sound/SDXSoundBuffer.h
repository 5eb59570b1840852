/*
 * Couples a wave file with one device buffer: the SWave base reads the format and samples, and
 * this class adds the device pointer, the owned buffer and its capability flags.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "audio/Buffer.h"
#include "audio/Device.h"
#include "sound/SWave.h"

// A wave whose samples fill one static buffer of the sound device.
class SDXSoundBuffer : public SWave {
public:
    SDXSoundBuffer();
    SDXSoundBuffer(audio::Device* device, const std::string& path, int load, std::uint32_t capabilityFlags);
    ~SDXSoundBuffer() override;

    int CreateBuffer();
    int Play(std::uint32_t playFlags);
    int Restore();
    void ReleaseBuffer();

    audio::Buffer* GetBuffer() const { return m_pDSBuffer.get(); }
    std::uint32_t GetFlags() const { return m_dwFlags; }

protected:
    // Held as a raw pointer, so nothing here deletes the device.
    audio::Device* m_pDS = nullptr;
    std::unique_ptr<audio::Buffer> m_pDSBuffer;
    std::uint32_t m_dwFlags = audio::CapsStatic | audio::CapsCtrl3D;

private:
    int Fill();
};
