#include "matchdata/DisplayRecords.h"

#include <cstring>
#include <vector>

#include "platform/Archive.h"
#include "platform/ByteOrder.h"

std::string TextOf(const char* field, std::size_t size) {
    if (size == 0) return {};  // a zero-length field may come without storage
    const void* end = std::memchr(field, '\0', size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

std::string TeamNameOf(const ShowTeam& team) { return TextOf(team.name, sizeof(team.name)); }

void SetTeamNameField(ShowTeam& team, const std::string& name) {
    std::memset(team.name, 0, sizeof(team.name));
    std::memcpy(team.name, name.data(), name.size() < sizeof(team.name) ? name.size() : sizeof(team.name));
}

bool ReadUlogMessage(platform::Archive& ar, std::size_t limit, std::int16_t& board, std::string& text) {
    std::uint16_t rawBoard, length;
    if (ar.Read(&rawBoard, 2) < 2 || ar.Read(&length, 2) < 2) return false;
    board = static_cast<std::int16_t>(platform::NetToHost16(rawBoard));
    length = platform::NetToHost16(length);
    const std::size_t kept = length < limit ? length : limit;
    std::vector<char> buffer(kept);
    if (ar.Read(buffer.data(), kept) < kept) return false;
    for (std::size_t rest = length - kept; rest > 0;) {
        char skip[256];
        const std::size_t n = rest < sizeof(skip) ? rest : sizeof(skip);
        if (ar.Read(skip, n) < n) return false;
        rest -= n;
    }
    text = TextOf(buffer.data(), kept);
    return true;
}
