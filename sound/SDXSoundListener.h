#pragma once
#include <memory>

#include "sound/SDXSoundBuffer.h"

// The device's 3D listener, taken from its primary buffer.
class SDXSoundListener : public SDXSoundBuffer {
public:
    explicit SDXSoundListener(audio::Device* device);

    int CreateListener();
    audio::Listener* GetListener() const { return m_pListener.get(); }

private:
    std::unique_ptr<audio::Listener> m_pListener;
};
