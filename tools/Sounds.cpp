/*
 * Synthesises the match sounds and a short tune as float samples and writes them as 16-bit mono
 * WAV files. Each generator fills a buffer from sines, triangles and seeded noise, then scales it
 * to a chosen peak. One-shot sounds and the tune are ramped at their ends before that scaling, so
 * the peak holds for the finished samples; the ambience loops blend their ends instead.
 * WriteSounds holds the table of file names and generators and runs them one after another.
 */
#include "tools/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/Picture.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
constexpr float kTwoPi = 6.2831853f;
constexpr float kRate = static_cast<float>(kSampleRate);

// Writes the lowest byte first, as WAV files require, whatever the byte order of the machine. The
// value 16 in four bytes becomes 16, 0, 0, 0.
void Put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

int Count(float seconds) { return static_cast<int>(seconds * kRate); }

void Normalise(std::vector<float>& s, float peak) {
    float top = 0.0f;
    for (float v : s) top = std::max(top, std::abs(v));
    // A silent or empty buffer is left as it is, since there is no peak to divide by.
    if (top > 0.0f)
        for (float& v : s) v *= peak / top;
}

// Attack and release ramps at both ends, so no sound starts or stops with a click.
void Ramp(std::vector<float>& s, float attack, float release) {
    const int a = Count(attack), r = Count(release), n = static_cast<int>(s.size());
    for (int i = 0; i < n; ++i) {
        float g = 1.0f;
        if (i < a) g = static_cast<float>(i) / a;
        // Taking the smaller gain handles sounds so short that the two ramps overlap. A ramp of
        // zero samples is never entered, so neither division can be by zero.
        if (i > n - r) g = std::min(g, static_cast<float>(n - i) / r);
        s[i] *= g;
    }
}

// Crowd noise: white noise through two low-pass stages, with the lowest rumble taken out.
std::vector<float> CrowdNoise(int count, std::uint32_t seed, float cutoff) {
    Random r(seed);
    std::vector<float> s(count);
    // The smoothing factor of a one-pole low-pass at the cutoff frequency; it lies between 0 and
    // 1, and a higher cutoff follows the input faster.
    const float k = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
    const float h = 1.0f - std::exp(-kTwoPi * 120.0f / kRate);
    float a = 0, b = 0, low = 0;
    for (int i = 0; i < count; ++i) {
        a += k * (r.Signed() - a);
        b += k * (a - b);
        // Tracks what lies below about 120 Hz, which the next line subtracts.
        low += h * (b - low);
        s[i] = b - low;
    }
    return s;
}

// Many voices singing round a pitch, each with its own vibrato: the "oooh" of a crowd.
void AddVoices(std::vector<float>& s, std::uint32_t seed, float pitch, float rise, float level) {
    Random r(seed);
    for (int v = 0; v < 24; ++v) {
        const float f = pitch * (0.8f + 0.4f * r.Unit()), vib = 4.0f + 3.0f * r.Unit(), start = r.Unit();
        float phase = kTwoPi * r.Unit();
        for (std::size_t i = 0; i < s.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float freq = f * (1.0f + rise * t) * (1.0f + 0.02f * std::sin(kTwoPi * vib * t + start * 6));
            // The phase is summed step by step because the frequency keeps changing; computing it
            // from the time alone would give the wrong pitch.
            phase += kTwoPi * freq / kRate;
            s[i] += level * (std::sin(phase) + 0.4f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase)) / 24.0f;
        }
    }
}

std::vector<float> Kick() {
    std::vector<float> s(Count(0.15f));
    Random r(41);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The thump falls from 160 Hz to 85 Hz over its 0.15 s. The noise beside it dies away
        // about three times as fast, leaving only the slap at the start.
        phase += kTwoPi * (160.0f - 500.0f * t) / kRate;
        s[i] = std::sin(phase) * std::exp(-t * 28.0f) + 0.6f * r.Signed() * std::exp(-t * 90.0f);
    }
    Ramp(s, 0.001f, 0.01f);
    Normalise(s, 0.85f);
    return s;
}

// A pea whistle: a high tone trilled by the pea, with some breath.
std::vector<float> Whistle() {
    std::vector<float> s(Count(0.8f));
    Random r(43);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The same wave moves both the pitch, between 2830 and 2970 Hz, and the loudness.
        const float trill = std::sin(kTwoPi * 27.0f * t);
        phase += kTwoPi * (2900.0f + 70.0f * trill) / kRate;
        s[i] = (0.65f + 0.35f * trill) * (std::sin(phase) + 0.2f * std::sin(2 * phase)) + 0.08f * r.Signed();
    }
    Ramp(s, 0.02f, 0.12f);
    Normalise(s, 0.8f);
    return s;
}

// A crowd reaction: noise and voices under an envelope.
struct Reaction {
    float cutoff, noise;        // the noise's low-pass and level against the voices
    float pitch, rise, voices;  // the voices' pitch, its change per second, their level
    float peak;
    std::function<float(float t, float seconds)> envelope;
};

std::vector<float> React(const Reaction& r, std::uint32_t seed, float seconds) {
    std::vector<float> s = CrowdNoise(Count(seconds), seed, r.cutoff);
    // The noise is brought to its level before the voices are added, so that the mix does not
    // depend on how loud the filtered noise came out.
    Normalise(s, r.noise);
    AddVoices(s, seed + 1, r.pitch, r.rise, r.voices);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= r.envelope(static_cast<float>(i) / kRate, seconds);
    Ramp(s, 0.01f, 0.1f);
    Normalise(s, r.peak);
    return s;
}

// The crowd's roar on a goal: a swell that rises, holds and fades.
const Reaction kRoar{1300.0f, 1.0f, 260.0f, 0.05f, 0.8f, 0.85f, [](float t, float seconds) {
                         // Over three seconds it rises until 0.35 s, holds until 1.8 s and then
                         // fades to the end.
                         return std::min(1.0f, t / 0.35f) * std::min(1.0f, (seconds - t) / 1.2f);
                     }};
// Disappointment at a goal kick: a falling "oooh".
const Reaction kSigh{900.0f, 0.5f, 210.0f, -0.12f, 1.0f, 0.75f,
                     [](float t, float) { return std::min(1.0f, t / 0.2f) * std::exp(-t * 0.9f); }};

// Crowd ambience that loops without a seam: the murmur swells with a period that divides
// the loop, and the tail is faded into the head.
std::vector<float> Ambience(std::uint32_t seed, float seconds, float cutoff, float swell) {
    const int n = Count(seconds), fade = Count(0.25f);
    // The extra quarter second is the natural continuation of the loop's end, to be blended into
    // its start.
    std::vector<float> raw = CrowdNoise(n + fade, seed, cutoff);
    std::vector<float> s(n);
    for (int i = 0; i < n; ++i) {
        float v = raw[i];
        if (i < fade) {
            const float w = static_cast<float>(i) / fade;
            // At i = 0 this is exactly raw[n], the sample that follows the loop's last one, so the
            // jump back is not heard. By the end of the fade only the head's own noise is left. A
            // Ramp here would put a gap at the seam.
            v = raw[i] * w + raw[n + i] * (1.0f - w);
        }
        const float t = static_cast<float>(i) / kRate;
        s[i] = v * (1.0f + swell * std::sin(kTwoPi * t * 2.0f / seconds));
    }
    Normalise(s, 0.45f);
    return s;
}

// Takes radians like a sine, but starts at its top: 1 at phase 0, -1 at half a turn. The floor
// makes it repeat for any phase.
float Triangle(float phase) {
    const float x = phase / kTwoPi - std::floor(phase / kTwoPi);
    return 4.0f * std::abs(x - 0.5f) - 1.0f;
}

// A short loop of four bars at 120 beats a minute: chords, bass, a simple tune, drums.
std::vector<float> Music() {
    constexpr float kBeat = 0.5f;
    const int n = Count(16 * kBeat);
    std::vector<float> s(n, 0.0f);
    const float roots[4] = {130.81f, 110.0f, 87.31f, 98.0f};  // C, A minor, F, G
    const int thirds[4] = {4, 3, 4, 4};
    const int tune[16] = {7, 4, 0, 4, 7, 9, 7, 4, 5, 9, 12, 9, 7, 11, 14, 11};
    Random r(47);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Count cuts off after 16 beats, so beat stays within 0..15 and bar within 0..3, as the
        // tables need. At 5.25 s, beat is 10 and bar is 2: an F chord under the tune's 12, a C at
        // 523 Hz.
        const int beat = static_cast<int>(t / kBeat), bar = beat / 4;
        const float inBeat = t - beat * kBeat;
        const float root = roots[bar];
        float v = 0.0f;
        // Steps are semitones above the root, each a factor of the twelfth root of two; 7 is the
        // fifth.
        for (const int step : {0, thirds[bar], 7})
            v += 0.12f * Triangle(kTwoPi * root * 2.0f * std::pow(2.0f, step / 12.0f) * t);
        v += 0.35f * std::sin(kTwoPi * root * 0.5f * t) * std::exp(-inBeat * 4.0f);
        const float note = 261.63f * std::pow(2.0f, tune[beat] / 12.0f);
        v += 0.22f * Triangle(kTwoPi * note * t) * std::exp(-inBeat * 3.0f);
        if (beat % 2 == 0) v += 0.6f * std::sin(kTwoPi * (110.0f - 300.0f * inBeat) * inBeat) * std::exp(-inBeat * 20.0f);
        // Negative in the first half of the beat, so the noise tick sounds only on the off-beat.
        const float off = inBeat - kBeat / 2;
        if (off >= 0) v += 0.12f * r.Signed() * std::exp(-off * 60.0f);
        s[i] = v;
    }
    Ramp(s, 0.005f, 0.005f);
    Normalise(s, 0.7f);
    return s;
}

}  // namespace

bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size counts everything after these first eight bytes: 36 bytes of header and the
    // samples. It is known in advance, so the header needs no later correction.
    Put(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono.
    Put(out, static_cast<std::uint32_t>(rate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, bytes, 4);
    for (float v : samples) {
        // Clamping first keeps the rounded value within -32767..32767, so it always fits 16 bits.
        const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        Put(out, static_cast<std::uint16_t>(q), 2);
    }
    // A file that could not be opened ends up here too, as its failed stream ignores the writes
    // and then yields false.
    return static_cast<bool>(out.flush());
}

bool WriteSounds(const std::string& folder) {
    const fs::path sounds = fs::path(folder) / "Sounds" / "Match";
    std::error_code ec;
    fs::create_directories(sounds, ec);
    if (ec) return false;
    const std::pair<const char*, std::function<std::vector<float>()>> files[] = {
        {"Kick04.wav", Kick},
        {"Whistle 03.wav", Whistle},
        {"Reaction 15.wav", [] { return React(kRoar, 51, 3.0f); }},
        {"Reaction 08.wav", [] { return React(kRoar, 53, 3.0f); }},
        {"Reaction 10.wav", [] { return React(kSigh, 55, 2.0f); }},
        {"Reaction 09.wav", [] { return React(kSigh, 57, 2.0f); }},
        {"Loop 35.wav", [] { return Ambience(61, 4.0f, 700.0f, 0.15f); }},
        {"Loop 09.wav", [] { return Ambience(63, 4.0f, 1000.0f, 0.25f); }},
        {"Loop 10.wav", [] { return Ambience(65, 4.0f, 850.0f, 0.1f); }},
        {"Loop 36.wav", [] { return Ambience(67, 4.0f, 1200.0f, 0.3f); }},
        {"Music01.wav", Music},
    };
    // Each sound is made only when its turn comes. The first failure ends the loop and leaves the
    // files already written in place.
    for (const auto& [name, make] : files)
        if (!WriteWave((sounds / name).string(), make())) return false;
    return true;
}

}  // namespace tools
