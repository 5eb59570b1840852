/*
 * Turns log records into match-store cycles, one cycle per call, through two readers that differ
 * in record layout and number scale. Load builds a log player, has it parse the whole archive and
 * keeps its cycle count. FillCycle later moves that player to the record to show and copies the
 * record into the store, so a fill from the log changes the player's position as well as the
 * store. After Release has dropped the player, only a version-2 fill that brings its own frame
 * still writes anything.
 */
#include "matchdata/CLogFormat.h"

#include "matchdata/CLog3DManager.h"
#include "matchdata/TLogPlayerV1.h"
#include "matchdata/TLogPlayerV2.h"
#include "matchdata/TryMake.h"
#include "platform/Archive.h"

namespace {

constexpr double kFixedOne = 65536.0;

// Moves the player to the cycle that shows cycle index: a cycle the log has no record for
// (the half-time break) repeats the nearest cycle before it that has one.
template <typename Player>
void GotoShownCycle(Player& player, int index) {
    player.Goto(player.ShownCycle(index));
}

// Scores, names, message and play mode of a cycle filled from a loaded log. Scores and play
// mode come from the player's current show, like the positions; the message, its board and
// the referee's calls are the cycle's own, shared with the player.
template <typename Player, typename Show>
void FillCycleDetails(CLog3DManager& store, const Player& player, int index, const Show& show) {
    // The cast keeps the low 16 bits as an unsigned number: a score field holding 0xFFFF is stored
    // as 65535, not -1.
    if (CTeamInfo* left = store.GetTeamInfo(0, index)) left->m_nScore = static_cast<std::uint16_t>(show.teams[0].score);
    if (CTeamInfo* right = store.GetTeamInfo(1, index)) right->m_nScore = static_cast<std::uint16_t>(show.teams[1].score);
    // The names go to cycle 0 whatever index is being filled, so each fill from the log writes
    // them again.
    store.SetLeftTeamName(player.GetLeftName());
    store.SetRightTeamName(player.GetRightName());
    if (CCycleInfo* info = store.GetCycleInfo(index)) {
        info->SetMessage(player.GetMessageBoard(index), player.GetSharedMessage(index));
        info->SetRefereeCalls(player.GetSharedRefereeCalls(index));
        // Narrowed to a signed byte before it widens to int: a mode byte of 200 is stored as -56.
        info->m_nPlayMode = static_cast<std::int8_t>(show.playMode);
    }
}

}  // namespace

int CLogFormat::Load(platform::Archive&) { return 0; }

int CLogFormat::FillCycle(int, const ShowInfo2*) { return 0; }

CLogFormatV1::CLogFormatV1(CLogDocument* document, CLog3DManager* manager) : CLogFormat(document, manager) {}

// Defined here, where the player's type is complete, as the unique_ptr needs it to delete the
// player.
CLogFormatV1::~CLogFormatV1() { Release(); }

int CLogFormatV1::Load(platform::Archive& ar) {
    m_pPlayer = TryMake<TLogPlayerV1>(m_pDocument);
    if (!m_pPlayer) return m_nCount = 0;
    m_pPlayer->Serialize(ar);
    m_nCount = m_pPlayer->GetCount();
    return m_nCount;
}

void CLogFormatV1::Release() { m_pPlayer.reset(); }

int CLogFormatV1::FillCycle(int index, const ShowInfo2*) {
    // EnsureCycle comes first and turns away a negative index; an index past the log's end still
    // gets its empty cycle before the fill returns 0. Cycle 0 also returns 0 when it is filled, so
    // the result cannot tell the two apart.
    if (!m_pManager || !m_pPlayer || !m_pManager->EnsureCycle(index, 0) || index >= m_pPlayer->GetCount()) return 0;
    CLog3DManager& store = *m_pManager;
    GotoShownCycle(*m_pPlayer, index);
    const ShowInfo& show = m_pPlayer->GetCurrentFrame();
    if (CBallState* ball = store.GetBallState(index)) {
        // Positions count sixteenths of a metre: 160 becomes 10.0 m, world x about 980.4. Entry 0
        // is the ball, so player k is entry k + 1.
        FieldToWorld(show.positions[0].x / 16.0, show.positions[0].y / 16.0, ball->m_WorldPos, ball->m_FieldPos);
    }
    for (int k = 0; k < CLog3DManager::kPlayersPerCycle; ++k) {
        CPlayerState* player = store.GetPlayerState(k, index);
        if (!player) continue;
        const ShowPos& p = show.positions[k + 1];
        FieldToWorld(p.x / 16.0, p.y / 16.0, player->m_WorldPos, player->m_FieldPos);
        // An angle of 300 gives 90 - 300 = -210, which wraps to 150.
        player->m_fDirection = static_cast<float>(WorldDirection(p.angle));
        player->m_nState = p.enable;
    }
    FillCycleDetails(store, *m_pPlayer, index, show);
    return index;
}

CLogFormatV2::CLogFormatV2(CLogDocument* document, CLog3DManager* manager) : CLogFormat(document, manager) {}

CLogFormatV2::~CLogFormatV2() { Release(); }

int CLogFormatV2::Load(platform::Archive& ar) {
    m_pPlayer = TryMake<TLogPlayerV2>(m_pDocument);
    if (!m_pPlayer) return m_nCount = 0;
    m_pPlayer->Reset();
    m_pPlayer->Serialize(ar);
    m_nCount = m_pPlayer->GetCount();
    return m_nCount;
}

void CLogFormatV2::Release() { m_pPlayer.reset(); }

int CLogFormatV2::FillCycle(int index, const ShowInfo2* frame) {
    // The count is checked only when no frame is given: a live cycle needs room in the store, not
    // a loaded log.
    if (!m_pManager || !m_pManager->EnsureCycle(index, 0)) return 0;
    if (!frame) {
        if (!m_pPlayer || index >= m_pPlayer->GetCount()) return 0;
        GotoShownCycle(*m_pPlayer, index);
        frame = &m_pPlayer->GetCurrentFrame();
    }
    CLog3DManager& store = *m_pManager;
    if (CBallState* ball = store.GetBallState(index)) {
        // Positions are 16.16 fixed point: 3440640 / 65536 is 52.5 m.
        FieldToWorld(frame->ball.x / kFixedOne, frame->ball.y / kFixedOne, ball->m_WorldPos, ball->m_FieldPos);
    }
    for (int k = 0; k < CLog3DManager::kPlayersPerCycle; ++k) {
        CPlayerState* player = store.GetPlayerState(k, index);
        if (!player) continue;
        const PlayerInfo2& p = frame->players[k];
        FieldToWorld(p.x / kFixedOne, p.y / kFixedOne, player->m_WorldPos, player->m_FieldPos);
        player->m_fDirection = static_cast<float>(WorldDirection(BodyAngleDegrees(p.bodyAngle / kFixedOne)));
        player->m_nState = p.mode;
    }
    // The address tells the player's own record from a caller's, whose scores, play mode and names
    // are left alone.
    if (m_pPlayer && frame == &m_pPlayer->GetCurrentFrame()) FillCycleDetails(store, *m_pPlayer, index, *frame);
    return index;
}
