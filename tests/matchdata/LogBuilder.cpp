/*
 * Builds display records and whole logs in network byte order. The free functions fill single
 * records, while LogWriter puts the mode in front and appends the bytes to a memory archive,
 * returning itself so that chained calls follow the order in the log. Records are written as they
 * lie in memory, so a payload handed to LogWriter must already be in network order. Reader then
 * opens what has been written so far.
 */
#include "LogBuilder.h"

#include <cmath>
#include <cstring>

#include "platform/ByteOrder.h"

namespace logbuilder {

// The value is cut to 16 bits before the swap, so a negative number keeps its bit pattern: -2 is
// stored as ff fe.
std::int16_t Be16(int v) { return static_cast<std::int16_t>(platform::HostToNet16(static_cast<std::uint16_t>(v))); }
std::int32_t Be32(std::int32_t v) {
    return static_cast<std::int32_t>(platform::HostToNet32(static_cast<std::uint32_t>(v)));
}

namespace {

// Converts to 16.16 fixed point: 1.5 becomes 98304, stored as 00 01 80 00. The size of v must stay
// below 32768 to fit.
std::int32_t Fixed(double v) { return Be32(static_cast<std::int32_t>(std::lround(v * 65536.0))); }

}  // namespace

ShowInfo V1Show(unsigned time, const std::string& left, const std::string& right, int playMode, int leftScore,
                int rightScore) {
    ShowInfo s{};
    s.playMode = static_cast<std::uint8_t>(playMode);
    SetTeamNameField(s.teams[0], left);
    SetTeamNameField(s.teams[1], right);
    s.teams[0].score = Be16(leftScore);
    s.teams[1].score = Be16(rightScore);
    s.time = static_cast<std::uint16_t>(Be16(static_cast<int>(time)));
    return s;
}

// The coordinates are expected in sixteenths already, unlike those of SetV3Player, which takes
// plain values and scales them itself.
void SetV1Pos(ShowInfo& s, int entry, int enable, int side, int unum, int angle, int x16, int y16) {
    s.positions[entry] = {Be16(enable), Be16(side), Be16(unum), Be16(angle), Be16(x16), Be16(y16)};
}

UlgShowPayload V3Show(unsigned time) {
    UlgShowPayload s{};
    s.time = static_cast<std::uint16_t>(Be16(static_cast<int>(time)));
    return s;
}

void SetV3Ball(UlgShowPayload& s, double x, double y) {
    s.ball.x = Fixed(x);
    s.ball.y = Fixed(y);
}

// Here k counts players only. Entry 0 of a version-1 show is the ball, so entry 2 there
// corresponds to k = 1 here.
void SetV3Player(UlgShowPayload& s, int k, int mode, double x, double y, double bodyRadians) {
    PlayerInfo2& p = s.players[k];
    p.mode = Be16(mode);
    p.x = Fixed(x);
    p.y = Fixed(y);
    p.bodyAngle = Fixed(bodyRadians);
}

LogWriter& LogWriter::Bytes(const void* data, std::size_t size) {
    ar_->Write(data, size);
    return *this;
}

LogWriter& LogWriter::Mode(int mode) {
    const std::int16_t m = Be16(mode);
    return Bytes(&m, 2);
}

LogWriter& LogWriter::UlgHeader(int version) {
    const std::uint8_t header[4] = {'U', 'L', 'G', static_cast<std::uint8_t>(version)};
    return Bytes(header, 4);
}

LogWriter& LogWriter::RawShow(const ShowInfo& s) {
    // A raw log writes the full DisplayRecord whatever the body holds, whereas the ULG calls write
    // just the mode and the payload.
    DisplayRecord r{};
    r.mode = Be16(kModeShow);
    r.body.show = s;
    return Bytes(&r, sizeof(r));
}

LogWriter& LogWriter::RawMessage(int board, const std::string& text) {
    DisplayRecord r{};
    r.mode = Be16(kModeMessage);
    r.body.message.board = Be16(board);
    // A text that fills the field or exceeds it is cut at the field's size and gets no terminating
    // zero.
    std::memcpy(r.body.message.text, text.data(), std::min(text.size(), sizeof(r.body.message.text)));
    return Bytes(&r, sizeof(r));
}

LogWriter& LogWriter::UlgV1Show(const ShowInfo& s) { return Mode(kModeShow).Bytes(&s, sizeof(s)); }

LogWriter& LogWriter::UlgMessage(int board, const std::string& text, std::size_t declaredLength) {
    Mode(kModeMessage);
    const std::int16_t b = Be16(board);
    // By default the text's own length is declared. Another value replaces only the length field
    // and the whole text still follows, so a log can declare 0 or a length that does not match.
    const std::int16_t n = Be16(static_cast<int>(declaredLength == SIZE_MAX ? text.size() : declaredLength));
    return Bytes(&b, 2).Bytes(&n, 2).Bytes(text.data(), text.size());
}

LogWriter& LogWriter::V3Show(const UlgShowPayload& s) { return Mode(kModeShow).Bytes(&s, sizeof(s)); }

LogWriter& LogWriter::V3PlayMode(int playMode) {
    const auto pm = static_cast<std::uint8_t>(playMode);
    return Mode(kModePlayMode).Bytes(&pm, 1);
}

LogWriter& LogWriter::V3Teams(const std::string& left, const std::string& right, int leftScore, int rightScore) {
    ShowTeam teams[2]{};
    SetTeamNameField(teams[0], left);
    SetTeamNameField(teams[1], right);
    teams[0].score = Be16(leftScore);
    teams[1].score = Be16(rightScore);
    return Mode(kModeTeam).Bytes(teams, sizeof(teams));
}

std::unique_ptr<platform::Archive> LogWriter::Reader(const std::string& name) const {
    return platform::Archive::FromMemory(ar_->Bytes(), name);
}

}  // namespace logbuilder
