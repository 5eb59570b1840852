#include <benchmark/benchmark.h>

#include <unistd.h>

#include "sound/CSound3D.h"
#include "sound/SDX3DSoundBuffer.h"
#include "sound/SWave.h"
#include "tests/audio/LoopbackTestUtil.h"
#include "tests/sound/WaveFiles.h"

namespace {

// One second of stereo 16-bit sound, as the match sounds are.
std::filesystem::path SoundFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tavrinox-bench-sound-" + std::to_string(::getpid()));
        wavefiles::Write(d / "Kick04.wav", wavefiles::Wave(loopback::Pattern(44100)));
        return d;
    }();
    return dir;
}

// A play request for a sound already loaded, as each kick message makes.
void BM_PlayLoadedSound(benchmark::State& state) {
    loopback::LoopbackChoice choice;
    CSound3D sound;
    sound.SetPath(SoundFolder().string());
    sound.InitDSound();
    sound.Play("Kick04.wav", 0);
    const std::string name = "Kick04.wav";
    for (auto _ : state) benchmark::DoNotOptimize(sound.Play(name, 0));
}
BENCHMARK(BM_PlayLoadedSound);

void BM_StopAllOfElevenSounds(benchmark::State& state) {
    loopback::LoopbackChoice choice;
    CSound3D sound;
    sound.SetPath(SoundFolder().string());
    sound.InitDSound();
    for (int i = 0; i < 11; ++i) sound.Play(i == 0 ? "Kick04.wav" : "Missing" + std::to_string(i), 1);
    for (auto _ : state) benchmark::DoNotOptimize(sound.StopAll());
}
BENCHMARK(BM_StopAllOfElevenSounds);

// The first play of a name: reading the file whole.
void BM_ReadWaveFile(benchmark::State& state) {
    const std::string path = (SoundFolder() / "Kick04.wav").string();
    for (auto _ : state) {
        SWave wave(path, 1);
        benchmark::DoNotOptimize(wave.GetData());
    }
    state.SetBytesProcessed(state.iterations() * 44100 * 4);
}
BENCHMARK(BM_ReadWaveFile);

// The first play of a name: reading the file and filling its device buffer.
void BM_LoadSoundBuffer(benchmark::State& state) {
    loopback::LoopbackChoice choice;
    CSound3D sound;
    sound.InitDSound();
    const std::string path = (SoundFolder() / "Kick04.wav").string();
    for (auto _ : state) {
        SDX3DSoundBuffer buffer(sound.GetDevice(), path, 1, 0xF2);
        benchmark::DoNotOptimize(buffer.GetBuffer());
    }
}
BENCHMARK(BM_LoadSoundBuffer);

}  // namespace
