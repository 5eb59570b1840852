#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Builds RIFF files chunk by chunk, with true or false sizes.
namespace wavefiles {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

struct Chunk {
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declaredSize;   // a size other than the body's
};

// A chunk with its header and, when its size is odd, the pad byte.
inline Bytes Encode(const Chunk& chunk) {
    Bytes out(chunk.id.begin(), chunk.id.end());
    Put32(out, chunk.declaredSize.value_or(static_cast<std::uint32_t>(chunk.body.size())));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2 && !chunk.declaredSize) out.push_back(0);
    return out;
}

inline Bytes Riff(const std::vector<Chunk>& chunks, const std::string& form = "WAVE",
                  std::optional<std::uint32_t> declaredSize = {}) {
    Chunk riff{"RIFF", Bytes(form.begin(), form.end()), declaredSize};
    for (const Chunk& chunk : chunks) {
        Bytes encoded = Encode(chunk);
        riff.body.insert(riff.body.end(), encoded.begin(), encoded.end());
    }
    return Encode(riff);
}

// A PCM "fmt " chunk of 16 bytes, or 18 with the extra-size field.
inline Chunk Fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, bool withExtraSize = false) {
    Chunk chunk{"fmt ", {}, {}};
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    Put16(chunk.body, 1);
    Put16(chunk.body, channels);
    Put32(chunk.body, rate);
    Put32(chunk.body, rate * align);
    Put16(chunk.body, align);
    Put16(chunk.body, bits);
    if (withExtraSize) Put16(chunk.body, 0);
    return chunk;
}

inline Chunk Data(const std::vector<std::int16_t>& samples) {
    Chunk chunk{"data", {}, {}};
    for (std::int16_t s : samples) Put16(chunk.body, static_cast<std::uint16_t>(s));
    return chunk;
}

inline void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A whole 16-bit PCM file.
inline Bytes Wave(const std::vector<std::int16_t>& samples, std::uint16_t channels = 2, std::uint32_t rate = 44100) {
    return Riff({Fmt(channels, rate, 16), Data(samples)});
}

}  // namespace wavefiles
