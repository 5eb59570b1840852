#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Archive.h"
#include "platform/ByteOrder.h"

// The soccer server's binary display records, byte for byte as they travel in log files and
// monitor datagrams. Every integer is big-endian there; a record converted in place holds
// host order. Pad bytes are never read.

// Mode words that lead every display record.
enum DisplayMode : std::int16_t {
    kModeNone = 0,
    kModeShow = 1,
    kModeMessage = 2,
    kModeDraw = 3,
    kModeBlank = 4,
    kModePlayMode = 5,
    kModeTeam = 6,
    kModePlayerType = 7,
    kModeServerParams = 8,
    kModePlayerParams = 9,
};

constexpr int kTeamNameLength = 16;

struct ShowTeam {
    char name[kTeamNameLength];  // NUL-terminated only when shorter than the field
    std::int16_t score;
};

// One entry of the version-1 position array; entry 0 is the ball.
struct ShowPos {
    std::int16_t enable;  // state word, 0 = not on the field
    std::int16_t side;    // 1 left, -1 right, 0 ball
    std::int16_t unum;
    std::int16_t angle;   // degrees
    std::int16_t x;       // metres * 16
    std::int16_t y;
};

constexpr int kPositions = 23;

struct ShowInfo {
    std::uint8_t playMode;
    std::uint8_t pad;
    ShowTeam teams[2];
    ShowPos positions[kPositions];
    std::uint16_t time;
};

constexpr int kBoardTextLength = 2048;

// Message boards: the referee's calls and the players' says come on board 1; board 2 is where
// the server logs every command the players send (its record_messages setting).
constexpr int kMessageBoard = 1;
constexpr int kCommandBoard = 2;
// A message-board text that is the referee's call, not a player's say or a coach's words.
inline bool IsRefereeCall(int board, std::string_view text) {
    return board == kMessageBoard && text.starts_with("(referee ");
}
// The referee's call a message-board text holds, up to its closing parenthesis: a version-1
// server does not end its texts, so what follows is left over from longer ones. Empty for a
// text that is no call, or no whole one.
inline std::string_view RefereeCallOf(int board, std::string_view text) {
    if (!IsRefereeCall(board, text)) return {};
    const std::size_t close = text.find(')');
    return close == std::string_view::npos ? std::string_view() : text.substr(0, close + 1);
}

struct BoardMessage {
    std::int16_t board;
    char text[kBoardTextLength];
};

// One record of a raw version-1 log.
struct DisplayRecord {
    std::int16_t mode;
    union {
        ShowInfo show;
        BoardMessage message;
    } body;
};

struct BallInfo2 {
    std::int32_t x;  // metres * 65536
    std::int32_t y;
    std::int32_t deltaX;  // metres per cycle * 65536
    std::int32_t deltaY;
};

struct PlayerInfo2 {
    std::int16_t mode;  // state word, 0 = not on the field
    std::int16_t type;
    std::int32_t x;  // metres * 65536
    std::int32_t y;
    std::int32_t deltaX;
    std::int32_t deltaY;
    std::int32_t bodyAngle;  // radians * 65536
    std::int32_t neckAngle;  // relative to the body
    std::int32_t viewWidth;
    std::int16_t viewQuality;
    std::int16_t pad;
    std::int32_t stamina;
    std::int32_t effort;
    std::int32_t recovery;
    std::int16_t counters[8];
};

constexpr int kPlayers = 22;

struct ShowInfo2 {
    std::uint8_t playMode;
    std::uint8_t pad1;
    ShowTeam teams[2];
    std::int16_t pad2;
    BallInfo2 ball;
    PlayerInfo2 players[kPlayers];  // 0..10 left uniform numbers 1..11, 11..21 right 1..11
    std::uint16_t time;
    std::int16_t pad3;
};

// The show payload of a "ULG" version-3 log: play mode and teams come in records of their own.
struct UlgShowPayload {
    BallInfo2 ball;
    PlayerInfo2 players[kPlayers];
    std::uint16_t time;
    std::int16_t pad;
};

struct PlayerTypeRecord {
    std::int16_t id;
    std::int16_t pad;
    std::int32_t values[11];
    std::uint8_t unconverted[40];
};

struct ServerParamRecord {
    std::int32_t block1[21];
    std::int16_t word1;
    std::int16_t pad1;
    std::int32_t block2[33];
    std::int16_t word2;
    std::int16_t pad2;
    std::int32_t block3[2];
    std::int16_t words3[25];
    std::int16_t pad3;
    std::int32_t block4[11];
    std::int16_t words4[4];
    std::uint8_t unconverted[60];
};

struct PlayerParamRecord {
    std::int16_t words[3];
    std::int16_t pad;
    std::int32_t values[16];
    std::uint8_t unconverted[60];
};

static_assert(sizeof(ShowTeam) == 18 && offsetof(ShowTeam, score) == 16);
static_assert(sizeof(ShowPos) == 12 && offsetof(ShowPos, y) == 10);
static_assert(sizeof(ShowInfo) == 316);
static_assert(offsetof(ShowInfo, teams) == 2 && offsetof(ShowInfo, positions) == 38 && offsetof(ShowInfo, time) == 314);
static_assert(sizeof(BoardMessage) == 2050 && offsetof(BoardMessage, text) == 2);
static_assert(sizeof(DisplayRecord) == 2052 && offsetof(DisplayRecord, body) == 2);
static_assert(sizeof(BallInfo2) == 16);
static_assert(sizeof(PlayerInfo2) == 64);
static_assert(offsetof(PlayerInfo2, x) == 4 && offsetof(PlayerInfo2, bodyAngle) == 20 && offsetof(PlayerInfo2, neckAngle) == 24);
static_assert(offsetof(PlayerInfo2, viewQuality) == 32 && offsetof(PlayerInfo2, stamina) == 36 && offsetof(PlayerInfo2, counters) == 48);
static_assert(sizeof(ShowInfo2) == 1468);
static_assert(offsetof(ShowInfo2, teams) == 2 && offsetof(ShowInfo2, ball) == 40 && offsetof(ShowInfo2, players) == 56);
static_assert(offsetof(ShowInfo2, time) == 1464);
static_assert(sizeof(UlgShowPayload) == 1428 && offsetof(UlgShowPayload, players) == 16 && offsetof(UlgShowPayload, time) == 1424);
static_assert(sizeof(PlayerTypeRecord) == 88 && offsetof(PlayerTypeRecord, values) == 4 && offsetof(PlayerTypeRecord, unconverted) == 48);
static_assert(sizeof(ServerParamRecord) == 396);
static_assert(offsetof(ServerParamRecord, word1) == 84 && offsetof(ServerParamRecord, block2) == 88);
static_assert(offsetof(ServerParamRecord, word2) == 220 && offsetof(ServerParamRecord, block3) == 224);
static_assert(offsetof(ServerParamRecord, words3) == 232 && offsetof(ServerParamRecord, block4) == 284);
static_assert(offsetof(ServerParamRecord, words4) == 328 && offsetof(ServerParamRecord, unconverted) == 336);
static_assert(sizeof(PlayerParamRecord) == 132 && offsetof(PlayerParamRecord, values) == 8 && offsetof(PlayerParamRecord, unconverted) == 72);

// A team name field read as text: up to its first NUL, never beyond its 16 bytes.
std::string TeamNameOf(const ShowTeam& team);
// Writes a name into a team's field: the first 16 characters, NUL-padded when shorter.
void SetTeamNameField(ShowTeam& team, const std::string& name);
// Text of a character field: up to its first NUL or its end.
inline std::string_view TextViewOf(const char* field, std::size_t size) {
    if (size == 0) return {};  // a zero-length field may come without storage
    const void* end = std::memchr(field, '\0', size);
    return std::string_view(field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size);
}
inline std::string TextOf(const char* field, std::size_t size) { return std::string(TextViewOf(field, size)); }

// The body of a "ULG" message record: board, length n, n bytes of text. The board comes back
// in host order, the text up to its first NUL, at most limit bytes (the rest is skipped), as
// a view into the archive that holds until its next read; a command-board text, which no log
// player keeps, is passed over unread and comes back empty. False when the record ends early.
inline bool ReadUlogMessage(platform::Archive& ar, std::size_t limit, std::int16_t& board, std::string_view& text) {
    static_assert(UINT16_MAX <= platform::Archive::kWindowSize, "a whole message fits in one view");
    std::uint16_t header[2];
    if (ar.Read(header, sizeof header) < sizeof header) return false;
    board = static_cast<std::int16_t>(platform::NetToHost16(header[0]));
    const std::uint16_t length = platform::NetToHost16(header[1]);
    if (board == kCommandBoard) {
        text = {};
        return ar.Skip(length) == length;
    }
    const auto bytes = ar.ReadView(length);
    if (bytes.size() < length) return false;
    text = TextViewOf(reinterpret_cast<const char*>(bytes.data()), length < limit ? length : limit);
    return true;
}
