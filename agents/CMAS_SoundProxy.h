#pragma once

class CSound3D;

// The world's handle on the sound manager, which it does not own. Without a manager every
// request does nothing.
class CMAS_SoundProxy {
public:
    void PlaySound(const char* fileName, int flags);
    void StopSound(const char* fileName);

    CSound3D* m_pSound = nullptr;
};
