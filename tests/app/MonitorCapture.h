#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Datagrams captured by a monitor client: each a 4-byte little-endian length, then its bytes.
// A frame cut short ends the list.
inline std::vector<std::string> ReadCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> datagrams;
    std::size_t at = 0;
    while (bytes.size() - at >= 4) {
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
        at += 4;
        if (bytes.size() - at < length) break;
        datagrams.push_back(bytes.substr(at, length));
        at += length;
    }
    return datagrams;
}

// The big-endian mode word a datagram begins with; -1 when it has none.
inline int ModeOf(const std::string& datagram) {
    if (datagram.size() < 2) return -1;
    return static_cast<std::int16_t>((static_cast<unsigned char>(datagram[0]) << 8) | static_cast<unsigned char>(datagram[1]));
}
