/*
 * Obtains the 3D listener through a temporary primary buffer, which is released on return while
 * m_pListener stays; 1 means success, 0 failure.
 */
#include "sound/SDXSoundListener.h"

SDXSoundListener::SDXSoundListener(audio::Device* device) {
    m_pDS = device;
    CreateListener();
}

int SDXSoundListener::CreateListener() {
    if (!m_pDS) return 0;
    audio::BufferDesc desc;
    desc.flags = audio::CapsPrimary | audio::CapsCtrl3D;
    std::unique_ptr<audio::Buffer> primary;
    if (m_pDS->CreateBuffer(desc, primary) != audio::Ok) return 0;
    return primary->QueryListener(m_pListener) == audio::Ok ? 1 : 0;
}
