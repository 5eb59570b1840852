#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "sound/CSound3D.h"
#include "sound/SWave.h"
#include "support/TestPaths.h"
#include "tests/sound/WaveFiles.h"

// Real playback: OpenAL's wave-file backend writes what the default device plays, in real
// time, and the file is read back with the system's own reader.
namespace {

constexpr int Rate = 44100;
constexpr double ToneHz = 440.0;

std::vector<std::int16_t> Tone(int frames) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * ToneHz * i / Rate)));
    }
    return samples;
}

// OpenAL reads its settings once per process, so one output file serves every test.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = ScratchDir("wave-backend");
        std::ofstream conf(d / "alsoft.conf");
        conf << "[general]\nchannels=stereo\nsample-type=int16\nfrequency=44100\n[wave]\nfile=" << (d / "out.wav").string()
             << "\n";
        conf.close();
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (d / "alsoft.conf").c_str(), 1);
        wavefiles::Write(d / "Sounds" / "Match" / "Tone.wav", wavefiles::Wave(Tone(Rate / 4), 1));
        wavefiles::Write(d / "Sounds" / "Match" / "Short.wav", wavefiles::Wave(Tone(Rate / 10), 1));
        return d;
    }();
    return dir;
}

struct Heard {
    double seconds = 0;        // length of the file
    double loudSeconds = 0;    // how long it carries sound
    double hertz = 0;          // the loud part's frequency by its zero crossings
    bool quietAtTheEnd = false;
};

Heard Listen() {
    SWave out((Folder() / "out.wav").string(), 1);
    const audio::WaveFormat& format = out.GetFormat();
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.samplesPerSec, static_cast<std::uint32_t>(Rate));
    Heard heard;
    if (!out.GetData() || format.channels != 2 || format.bitsPerSample != 16) return heard;
    const auto* samples = reinterpret_cast<const std::int16_t*>(out.GetData());
    const std::size_t frames = out.GetDataSize() / 4;
    std::size_t loud = 0;
    std::size_t crossings = 0;
    std::size_t lastLoud = 0;
    bool wasPositive = false;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t left = samples[2 * i];
        if (std::abs(left) < 200 && std::abs(samples[2 * i + 1]) < 200) continue;
        ++loud;
        lastLoud = i;
        const bool positive = left > 0;
        if (positive && !wasPositive) ++crossings;
        wasPositive = positive;
    }
    heard.seconds = double(frames) / Rate;
    heard.loudSeconds = double(loud) / Rate;
    heard.hertz = loud ? crossings / heard.loudSeconds : 0;
    heard.quietAtTheEnd = frames - lastLoud > Rate / 20;
    return heard;
}

void Wait(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Runs the calls on a manager over the default device, then closes it so that the file is complete.
template <typename Calls>
Heard Played(Calls calls) {
    {
        CSound3D sound;
        sound.SetPath(Folder().string() + "\\Sounds\\Match");
        EXPECT_EQ(sound.InitDSound(), 1);
        calls(sound);
    }
    return Listen();
}

TEST(WaveBackend, TonePlayedOnceComesOutOnce) {
    Heard heard = Played([](CSound3D& sound) {
        sound.Play("Tone.wav", 0);
        Wait(700);
    });
    EXPECT_GE(heard.seconds, 0.6);
    EXPECT_NEAR(heard.loudSeconds, 0.25, 0.02);
    EXPECT_NEAR(heard.hertz, ToneHz, 10.0);
    EXPECT_TRUE(heard.quietAtTheEnd);
}

TEST(WaveBackend, LoopedToneComesOutUntilStopped) {
    Heard heard = Played([](CSound3D& sound) {
        sound.Play("Short.wav", 1);
        Wait(600);
        sound.Stop("Short.wav");
        Wait(300);
    });
    EXPECT_GE(heard.seconds, 0.8);
    // Far more than the one pass of 0.1 s, and nothing after the stop.
    EXPECT_GE(heard.loudSeconds, 0.4);
    EXPECT_LE(heard.loudSeconds, heard.seconds - 0.2);
    EXPECT_NEAR(heard.hertz, ToneHz, 10.0);
    EXPECT_TRUE(heard.quietAtTheEnd);
}

}  // namespace
