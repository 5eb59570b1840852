#pragma once
#include <cstdint>

#include "matchdata/DisplayRecords.h"
#include "matchdata/RecordPool.h"
#include "matchdata/TLogPlayerCycles.h"

namespace platform {
class Archive;
}

// One stored cycle of a "ULG" version-3 log: scores in host order, ball, players and time
// as the file gave them (network order).
struct CycleRecordV2 {
    std::uint8_t playMode = 0;
    std::int16_t leftScore = 0;
    std::int16_t rightScore = 0;
    PlayerInfo2 players[kPlayers] = {};
    BallInfo2 ball = {};
    std::int32_t time = 0;  // the 16-bit field as read, sign-extended
};

// Reads a "ULG" version-3 log into one record per cycle and rebuilds the version-2 show of
// any cycle. Also carries the byte-order converters of the version-2 records.
class TLogPlayerV2
    : public TLogPlayerCycles<TLogPlayerV2, CycleRecordV2, std::unique_ptr<CycleRecordV2, RecordPool<CycleRecordV2>::Owned>> {
public:
    explicit TLogPlayerV2(CLogDocument* owner);

    // Releases every record and empties every text; names and boards keep their values.
    void Reset() {
        TLogPlayerCycles::Reset();
        m_Records.Clear();
    }

    // Loads a whole file; typed reads of the header throw platform::ArchiveEndOfFile.
    void Serialize(platform::Archive& ar);
    void ReadUlog(platform::Archive& ar);

    // s holds the time in network order and the scores as read; 1 when stored.
    int StoreShow(const ShowInfo2& s);
    void BuildCurrentFrame();

    const ShowInfo2& GetCurrentFrame() const { return m_Frame; }

    // Network to host order in place (the same swap converts back), and plain copies.
    static void NtohPlayer(PlayerInfo2& p);
    static void NtohBall(BallInfo2& b);
    static void CopyPlayer(PlayerInfo2& to, const PlayerInfo2& from);
    static void CopyBall(BallInfo2& to, const BallInfo2& from);
    static void NtohPlayerType(PlayerTypeRecord& r);
    static void CopyPlayerType(PlayerTypeRecord& to, const PlayerTypeRecord& from);
    static void NtohServerParams(ServerParamRecord& r);
    static void NtohPlayerParams(PlayerParamRecord& r);

private:
    void ReadUlogRecords(platform::Archive& ar);

    ShowInfo2 m_Frame{};
    RecordPool<CycleRecordV2> m_Records;  // the slots' records
};
