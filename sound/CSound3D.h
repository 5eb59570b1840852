#pragma once
#include <map>
#include <memory>
#include <string>

#include "audio/AudioTypes.h"

namespace audio {
class Device;
}
class SDX3DSoundBuffer;
class SDXSoundListener;

// The sound manager: plays, loops and stops WAVE files by name. A name's file is loaded
// into its own buffer the first time it is played and kept until the manager goes.
// Callers on different threads must serialise their calls; the manager keeps no
// per-thread state.
class CSound3D {
public:
    CSound3D();
    ~CSound3D();
    CSound3D(const CSound3D&) = delete;
    CSound3D& operator=(const CSound3D&) = delete;

    // Sets the folder every name is looked for in; returns the former one.
    std::string SetPath(std::string folder);
    // Opens the sound device; 0 after a message box.
    int InitDSound(audio::Window window = nullptr);
    // flags 1 loops, 0 plays once; always 1.
    int Play(const std::string& name, int flags);
    // 0 when the name was never played.
    int Stop(const std::string& name);
    int StopAll();

    audio::Device* GetDevice() const { return m_pDS.get(); }
    SDXSoundListener* GetListener() const { return m_pListener.get(); }
    // The buffer loaded for a name, null when it was never played.
    SDX3DSoundBuffer* Lookup(const std::string& name) const;
    std::size_t GetCount() const { return m_mapSounds.size(); }

private:
    std::string m_strPath;
    std::unique_ptr<audio::Device> m_pDS;
    std::map<std::string, std::unique_ptr<SDX3DSoundBuffer>> m_mapSounds;
    std::unique_ptr<SDXSoundListener> m_pListener;
};
