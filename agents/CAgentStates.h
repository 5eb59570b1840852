#pragma once
#include <bitset>
#include <cstdint>
#include <memory>

#include "agents/CMAS_Agent.h"

class CLog3DManager;

// The statistics of one counted cycle. Shares are whole percentages of the cycles from 0 to it.
struct StatsRecord {
    int m_nCycle = 0;
    int m_nDisplayMode = 0;  // 2 ball possession, 3 ball localization (set by the director)
    std::uint8_t m_cTeam = 0;  // possessing team: 0 none yet, 1 left, 2 right
    int m_nTeamPercent[2][4] = {};  // per team: zone 0, zone 1, zone 2, total
    int m_nZonePercent[3] = {};
};

// Counts ball possession and ball zones cycle by cycle as playback moves forwards and posts
// each cycle's record to the director; going back it posts the records it already has.
class CAgentStates : public CMAS_Agent {
public:
    static constexpr int kMaxCycles = 20000;
    // Records come in blocks of this many cycles, so that counting a cycle rarely allocates.
    static constexpr int kBlockCycles = 512;

    CAgentStates();
    ~CAgentStates() override;

    void SetMatchState(CLog3DManager* store) { m_pLogManager = store; }
    void ProcessMessage(CMAS_Message* message) override;
    void Update() override;
    void Reset();
    // 0 when the index is outside 0..19999, else 1 (the record exists or was made, zeroed).
    int EnsureRecord(int index, int zeroNew);
    void ReleaseRecords();
    // The record of a cycle, null for one never made (or outside 0..19999).
    StatsRecord* Record(int index) const;

    // Zone of a ball at field x metres: 0 left quarter, 1 middle half, 2 right quarter.
    static int ZoneOf(float fieldX);

    CLog3DManager* m_pLogManager = nullptr;
    CMAS_Agent* m_pDirector = nullptr;
    int m_nLastCycle = -1;
    StatsRecord m_Totals;

private:
    struct RecordBlock {
        StatsRecord records[kBlockCycles];
        std::bitset<kBlockCycles> made;
    };
    static constexpr int kBlocks = (kMaxCycles + kBlockCycles - 1) / kBlockCycles;

    void CountCycle(int cycle);
    bool DirectorReplays() const;

    std::unique_ptr<RecordBlock> m_pBlocks[kBlocks];
};
