#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sound/SDXSoundBuffer.h"

// A sound buffer that also holds its 3D handle.
class SDX3DSoundBuffer : public SDXSoundBuffer {
public:
    SDX3DSoundBuffer(audio::Device* device, const std::string& path, int load, std::uint32_t capabilityFlags);

    int Get3DInterface();
    audio::Buffer3D* Get3DBuffer() const { return m_p3DBuffer.get(); }

private:
    std::unique_ptr<audio::Buffer3D> m_p3DBuffer;
};
