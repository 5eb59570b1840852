#pragma once
#include <cstdint>

#include "matchdata/DisplayRecords.h"
#include "matchdata/TLogPlayerCycles.h"

namespace platform {
class Archive;
}

// One stored cycle of a version-1 log, host byte order. Slot 0 is the ball, slots 1..11 the
// left team's uniform numbers 1..11, slots 12..22 the right team's; slot 22 also takes every
// player entry that is off the field.
struct CycleRecordV1 {
    struct Slot {
        std::int16_t enable;
        std::int16_t angle;
        std::int16_t x;
        std::int16_t y;
    };

    std::uint8_t playMode = 0;
    std::int16_t leftScore = 0;
    std::int16_t rightScore = 0;
    Slot slots[kPositions] = {};
};

// Reads a log whose shows are version-1 show records (a raw version-1 log, "ULG" version 2
// or the own "LOG" format) into one record per cycle, and rebuilds the show of any cycle.
class TLogPlayerV1 : public TLogPlayerCycles<TLogPlayerV1, CycleRecordV1> {
public:
    static constexpr std::uint8_t kNoRecord = 0xF4;  // play-mode byte of a hole in a "LOG" file

    explicit TLogPlayerV1(CLogDocument* owner);

    // Loads a whole file; typed reads of the header throw platform::ArchiveEndOfFile.
    void Serialize(platform::Archive& ar);

    void ReadOwnLog(platform::Archive& ar);
    void ReadUlog(platform::Archive& ar);
    void ReadRawLog(platform::Archive& ar);

    // s in network byte order; 1 when stored, 0 when the cycle is taken or out of memory.
    int StoreShow(const ShowInfo& s);
    void BuildCurrentFrame();

    const ShowInfo& GetCurrentFrame() const { return m_Frame; }

private:
    ShowInfo m_Frame{};
};
