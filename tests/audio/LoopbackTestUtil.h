#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/Device.h"

// Loopback checks: a stereo 16-bit pattern whose frame i holds (i + 1, -(i + 1)), so every
// rendered frame tells exactly which frame of the buffer it came from.
namespace loopback {

constexpr int Silence = -1;
constexpr int Garbage = -2;

inline std::vector<std::int16_t> Pattern(int frames) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(i + 1));
        samples.push_back(static_cast<std::int16_t>(-(i + 1)));
    }
    return samples;
}

// For each rendered frame: the pattern frame it carries, Silence, or Garbage.
inline std::vector<int> Render(audio::Device& device, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * audio::LoopbackChannels);
    device.Render(out.data(), frames);
    std::vector<int> positions;
    for (int i = 0; i < frames; ++i) {
        float left = out[2 * i] * 32768.0f;
        float right = out[2 * i + 1] * 32768.0f;
        if (left == 0.0f && right == 0.0f) {
            positions.push_back(Silence);
        } else if (left == -right && left >= 1.0f && left == std::round(left)) {
            positions.push_back(static_cast<int>(left) - 1);
        } else {
            positions.push_back(Garbage);
        }
    }
    return positions;
}

// first, first + 1, ... for count frames.
inline std::vector<int> Span(int first, int count) {
    std::vector<int> run;
    for (int i = 0; i < count; ++i) run.push_back(first + i);
    return run;
}

inline std::vector<int> Quiet(int count) {
    return std::vector<int>(static_cast<std::size_t>(count), Silence);
}

inline std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Makes every later device the loopback device while it lives.
class LoopbackChoice {
public:
    explicit LoopbackChoice(audio::DeviceChoice choice = {}) {
        choice.backend = audio::DeviceChoice::Backend::Loopback;
        previous_ = audio::ChooseDevice(choice);
    }
    ~LoopbackChoice() { audio::ChooseDevice(previous_); }
    LoopbackChoice(const LoopbackChoice&) = delete;
    LoopbackChoice& operator=(const LoopbackChoice&) = delete;

private:
    audio::DeviceChoice previous_;
};

}  // namespace loopback
