#pragma once
#include <string>
#include <vector>

namespace tools {

constexpr int kSampleRate = 22050;

// Mono samples from -1 to 1, written as a 16-bit PCM RIFF WAVE file.
bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate = kSampleRate);

// Every sound the system plays, synthesised, under Sounds/Match/; false when a file could
// not be written.
bool WriteSounds(const std::string& folder);

}  // namespace tools
