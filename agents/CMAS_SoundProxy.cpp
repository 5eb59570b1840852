/*
 * Passes play and stop requests by file name to the attached CSound3D, if there is one.
 */
#include "agents/CMAS_SoundProxy.h"

#include "sound/CSound3D.h"

void CMAS_SoundProxy::PlaySound(const char* fileName, int flags) {
    if (m_pSound != nullptr) m_pSound->Play(fileName, flags);
}

void CMAS_SoundProxy::StopSound(const char* fileName) {
    if (m_pSound != nullptr) m_pSound->Stop(fileName);
}
