/*
 * Adds the 3D handle to a sound buffer as soon as the base constructor has made it.
 */
#include "sound/SDX3DSoundBuffer.h"

SDX3DSoundBuffer::SDX3DSoundBuffer(audio::Device* device, const std::string& path, int load,
                                   std::uint32_t capabilityFlags)
    : SDXSoundBuffer(device, path, load, capabilityFlags) {
    Get3DInterface();
}

// The handle comes from the current buffer, so call this again after CreateBuffer has replaced
// that buffer.
int SDX3DSoundBuffer::Get3DInterface() {
    if (!m_pDSBuffer) return 0;
    m_p3DBuffer.reset();
    return m_pDSBuffer->QueryBuffer3D(m_p3DBuffer) == audio::Ok ? 1 : 0;
}
