/*
 * Keeps one buffer per sound name and plays, stops and looks them up through a map. InitDSound has
 * to come before the first Play, because new buffers are made from the device it opens. Stopping
 * leaves a buffer loaded, so playing the name again needs no file access.
 */
#include "sound/CSound3D.h"

#include <cstdio>

#include "audio/Device.h"
#include "platform/MessageBox.h"
#include "sound/SDX3DSoundBuffer.h"
#include "sound/SDXSoundListener.h"

namespace {

constexpr std::uint32_t SoundCaps = audio::CapsStatic | audio::CapsCtrl3D | audio::CapsCtrlFrequency |
                                    audio::CapsCtrlPan | audio::CapsCtrlVolume;

}  // namespace

CSound3D::CSound3D() = default;

// Buffers go first, stopped before release, then the listener, and the device last, since the
// others were made from it.
CSound3D::~CSound3D() {
    for (auto& [name, buffer] : m_mapSounds) {
        if (buffer->GetBuffer()) buffer->GetBuffer()->Stop();
        buffer.reset();
    }
    m_mapSounds.clear();
    m_pListener.reset();
    m_pDS.reset();
}

std::string CSound3D::SetPath(std::string folder) {
    std::string previous = std::move(m_strPath);
    m_strPath = std::move(folder);
    return previous;
}

int CSound3D::InitDSound(audio::Window window) {
    std::unique_ptr<audio::Device> device;
    if (audio::Result result = audio::Device::Create(device); result != audio::Ok) {
        char text[96];
        std::snprintf(text, sizeof text, "[CSound3D::InitDSound] : Unable to create DxSound Object. #%i",
                      static_cast<int>(result));
        platform::MessageBox(text);
        return 0;
    }
    // The manager owns the device from here on; the listener follows only once the remaining steps
    // have succeeded.
    m_pDS = std::move(device);
    if (m_pDS->Initialize(nullptr) != audio::Ok) {
        platform::MessageBox("[CSound3D::InitDSound] : Unable to intialize DxSound Object.");
        return 0;
    }
    if (m_pDS->SetCooperativeLevel(window, audio::CoopNormal) != audio::Ok) {
        platform::MessageBox("[CSound3D::InitDSound] : Unable to set cooperative level\n");
        return 0;
    }
    m_pListener = std::make_unique<SDXSoundListener>(m_pDS.get());
    return 1;
}

int CSound3D::Play(const std::string& name, int flags) {
    // The key is the bare name, not the path, so a name already loaded keeps its sound after
    // SetPath changes the folder.
    if (auto found = m_mapSounds.find(name); found != m_mapSounds.end()) {
        found->second->Play(static_cast<std::uint32_t>(flags));
        return 1;
    }
    // With the folder "snd", "goal.wav" becomes "snd\goal.wav"; without a folder the name is used
    // as it stands.
    std::string path = m_strPath.empty() ? name : m_strPath + "\\" + name;
    auto buffer = std::make_unique<SDX3DSoundBuffer>(m_pDS.get(), path, 1, SoundCaps);
    // The map takes ownership, and its entries do not move when others are added, so the plain
    // pointer stays good. The entry is kept even if loading failed, so the file is not tried
    // again.
    SDX3DSoundBuffer* stored = m_mapSounds.emplace(name, std::move(buffer)).first->second.get();
    stored->Play(static_cast<std::uint32_t>(flags));
    return 1;
}

int CSound3D::Stop(const std::string& name) {
    auto found = m_mapSounds.find(name);
    if (found == m_mapSounds.end()) return 0;
    if (audio::Buffer* buffer = found->second->GetBuffer()) buffer->Stop();
    return 1;
}

// Only halts playback: all buffers stay in the map, and the result is 0 in every case.
int CSound3D::StopAll() {
    for (auto& [name, buffer] : m_mapSounds) {
        if (buffer->GetBuffer()) buffer->GetBuffer()->Stop();
    }
    return 0;
}

SDX3DSoundBuffer* CSound3D::Lookup(const std::string& name) const {
    auto found = m_mapSounds.find(name);
    return found == m_mapSounds.end() ? nullptr : found->second.get();
}
