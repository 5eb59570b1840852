#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "matchdata/DisplayRecords.h"
#include "platform/Archive.h"

// Writes display records and logs the way the soccer server does (big-endian), into memory
// archives, for synthetic fixtures.
namespace logbuilder {

std::int16_t Be16(int v);
std::int32_t Be32(std::int32_t v);

// A version-1 show in network order: time, names, play mode and scores; no positions.
ShowInfo V1Show(unsigned time, const std::string& left = "Left", const std::string& right = "Right", int playMode = 2,
                int leftScore = 0, int rightScore = 0);
void SetV1Pos(ShowInfo& s, int entry, int enable, int side, int unum, int angle, int x16, int y16);

// A "ULG" version-3 show payload in network order; no positions.
UlgShowPayload V3Show(unsigned time);
void SetV3Ball(UlgShowPayload& s, double x, double y);
void SetV3Player(UlgShowPayload& s, int k, int mode, double x, double y, double bodyRadians);

class LogWriter {
public:
    LogWriter() : ar_(platform::Archive::ToMemory("log")) {}
    platform::Archive& ar() { return *ar_; }

    LogWriter& UlgHeader(int version);
    LogWriter& Mode(int mode);
    LogWriter& RawShow(const ShowInfo& s);
    LogWriter& RawMessage(int board, const std::string& text);
    LogWriter& UlgV1Show(const ShowInfo& s);
    LogWriter& UlgMessage(int board, const std::string& text, std::size_t declaredLength = SIZE_MAX);
    LogWriter& V3Show(const UlgShowPayload& s);
    LogWriter& V3PlayMode(int playMode);
    LogWriter& V3Teams(const std::string& left, const std::string& right, int leftScore, int rightScore);
    LogWriter& Bytes(const void* data, std::size_t size);

    // A loading archive over what was written, under the given file name.
    std::unique_ptr<platform::Archive> Reader(const std::string& name = "match.rcg") const;
    const std::vector<std::uint8_t>& bytes() const { return ar_->Bytes(); }

private:
    std::unique_ptr<platform::Archive> ar_;
};

}  // namespace logbuilder
