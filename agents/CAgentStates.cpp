/*
 * Adds up ball possession and ball zones in running totals and turns them into one record of
 * percentages per cycle. Update picks the case: a cycle beyond the last counted one goes through
 * EnsureRecord and CountCycle and is posted to the director, an earlier one is answered from its
 * stored record. m_nLastCycle holds the last counted cycle, so none enters the totals twice
 * between resets.
 */
#include "agents/CAgentStates.h"

#include <cmath>

#include "agents/CAgentDirector.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "matchdata/CLog3DManager.h"

namespace {

constexpr int kPlayers = 22;
constexpr int kLeftPlayers = 11;

// A count's share of the cycles from 0 to the given one, in whole percent: at most 100, as
// each cycle is counted once.
int Share(int count, int cycle) {
    // For example, a count of 3 at cycle 7 is 3 / 8, or 37.5, which the cast cuts to 37; the
    // shares of one record can therefore add up to less than 100.
    return static_cast<int>(static_cast<double>(static_cast<unsigned>(count)) / (static_cast<double>(cycle) + 1.0) * 100.0);
}

}  // namespace

CAgentStates::CAgentStates() {
    m_strName = "CAgentStates";
    m_nType = AGENT_STATES;
    Reset();
}

CAgentStates::~CAgentStates() { ReleaseRecords(); }

void CAgentStates::ProcessMessage(CMAS_Message* message) {
    if (message->m_nType == MSG_STATS_RESET) Reset();
}

void CAgentStates::Reset() {
    // The records are zeroed in place rather than freed, because the receiver of an earlier
    // message may still hold a pointer to one.
    if (m_nLastCycle != -1) {
        for (int i = 0; i < kMaxCycles; ++i) {
            if (StatsRecord* record = Record(i)) {
                const int cycle = record->m_nCycle;
                *record = StatsRecord{};
                record->m_nCycle = cycle;
            }
        }
    }
    m_nLastCycle = -1;
    m_Totals = StatsRecord{};
}

int CAgentStates::EnsureRecord(int index, int zeroNew) {
    (void)zeroNew;  // new records always start zeroed
    if (index < 0 || index >= kMaxCycles) return 0;
    std::unique_ptr<RecordBlock>& block = m_pBlocks[index / kBlockCycles];
    if (!block) block = std::make_unique<RecordBlock>();
    const int slot = index % kBlockCycles;
    if (!block->made[slot]) {
        block->records[slot] = StatsRecord{};
        block->made[slot] = true;
    }
    return 1;
}

StatsRecord* CAgentStates::Record(int index) const {
    if (index < 0 || index >= kMaxCycles) return nullptr;
    RecordBlock* block = m_pBlocks[index / kBlockCycles].get();
    const int slot = index % kBlockCycles;
    return block && block->made[slot] ? &block->records[slot] : nullptr;
}

void CAgentStates::ReleaseRecords() {
    for (std::unique_ptr<RecordBlock>& block : m_pBlocks) block.reset();
}

int CAgentStates::ZoneOf(float fieldX) {
    // Truncation comes before the comparison, so -26.9 becomes -26 and stays in zone 1, while
    // -27.0 gives zone 0.
    const double x = std::trunc(fieldX);
    if (x <= -26.25) return 0;
    if (x >= 26.25) return 2;
    return 1;
}

bool CAgentStates::DirectorReplays() const {
    const auto* director = dynamic_cast<const CAgentDirector*>(m_pDirector);
    return director != nullptr && director->m_bReplaying;
}

void CAgentStates::Update() {
    if (m_pLogManager == nullptr || m_pWorld == nullptr) return;
    if (m_pDirector == nullptr) m_pDirector = m_pWorld->FindAgent(AGENT_DIRECTOR);
    if (m_pDirector == nullptr || DirectorReplays()) return;
    if (!m_pLogManager->m_bPlaying && !m_pLogManager->m_bLive) return;
    const int cycle = m_pLogManager->m_nCursor;
    if (cycle == m_nLastCycle) return;
    if (cycle < m_nLastCycle) {
        if (StatsRecord* record = Record(cycle)) m_pWorld->PostMsg(m_pDirector, this, MSG_STATS_RECORD, cycle, MsgParamOf(record));
        return;
    }
    // CountCycle dereferences Record(cycle) unchecked, so the record must exist first; from cycle
    // 20000 on EnsureRecord refuses and nothing is counted.
    if (!EnsureRecord(cycle, 1) || cycle > m_pLogManager->m_nCount) return;
    CountCycle(cycle);
    m_pWorld->PostMsg(m_pDirector, this, MSG_STATS_RECORD, cycle, MsgParamOf(Record(cycle)));
    m_nLastCycle = cycle;
}

void CAgentStates::CountCycle(int cycle) {
    const CBallState* ball = m_pLogManager->GetBallState(cycle);
    const int zone = ball != nullptr ? ZoneOf(ball->m_FieldPos.x) : 1;
    ++m_Totals.m_nZonePercent[zone];

    // The first kicking player in index order decides, so the left team gets a cycle in which both
    // sides kick. Without a kick the former team keeps possession.
    for (int k = 0; k < kPlayers; ++k) {
        const CPlayerState* player = m_pLogManager->GetPlayerState(k, cycle);
        if (player != nullptr && (player->m_nState & kStateKick)) {
            m_Totals.m_cTeam = k < kLeftPlayers ? 1 : 2;
            break;
        }
    }
    if (m_Totals.m_cTeam != 0) {
        int* team = m_Totals.m_nTeamPercent[m_Totals.m_cTeam - 1];
        ++team[zone];
        ++team[3];
    }

    StatsRecord& record = *Record(cycle);
    record.m_nCycle = cycle;
    for (int z = 0; z < 3; ++z) record.m_nZonePercent[z] = Share(m_Totals.m_nZonePercent[z], cycle);
    record.m_cTeam = m_Totals.m_cTeam;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 4; ++i) record.m_nTeamPercent[t][i] = Share(m_Totals.m_nTeamPercent[t][i], cycle);
}
