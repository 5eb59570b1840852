/*
 * Turns a "ULG" log into one record per cycle and rebuilds a single cycle as a version-2 show on
 * demand. ReadUlogRecords gathers play mode, teams, ball and players in one staging show, and
 * StoreShow copies it into the cycle's slot. Ball, players and time stay in network order there;
 * BuildCurrentFrame converts the cycle under the cursor into m_Frame.
 */
#include "matchdata/TLogPlayerV2.h"

#include <cstddef>
#include <cstring>

#include "platform/Archive.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"

using platform::NetToHost16;
using platform::NetToHost32;

namespace {

constexpr std::size_t kMessageLimit = 2050;  // the text buffer of one record

// Goes through the unsigned type so that a negative value's bits move unchanged: 0x0100 becomes 1
// and 0x00FF becomes -256.
template <typename T>
void Swap16(T& v) {
    // A field whose width changes fails to compile here instead of being swapped wrongly.
    static_assert(sizeof(T) == 2);
    v = static_cast<T>(NetToHost16(static_cast<std::uint16_t>(v)));
}

template <typename T>
void Swap32(T& v) {
    static_assert(sizeof(T) == 4);
    v = static_cast<T>(NetToHost32(static_cast<std::uint32_t>(v)));
}

template <typename T, std::size_t N>
void Swap32(T (&values)[N]) {
    for (T& v : values) Swap32(v);
}

template <typename T, std::size_t N>
void Swap16(T (&values)[N]) {
    for (T& v : values) Swap16(v);
}

}  // namespace

TLogPlayerV2::TLogPlayerV2(CLogDocument* owner) : TLogPlayerCycles(owner) { Reset(); }

void TLogPlayerV2::Serialize(platform::Archive& ar) {
    if (ar.IsStoring()) return;
    Reset();
    char magic[3];
    for (char& c : magic) c = static_cast<char>(ar.ReadUInt8());
    if (std::memcmp(magic, "ULG", 3) == 0) {
        ar.ReadUInt8();  // version
        ReadUlog(ar);
    } else {
        // Without the magic no record is read: the player stays empty and the archive is back at
        // its first byte.
        ar.SeekToBegin();
    }
    Goto(0);
}

void TLogPlayerV2::ReadUlog(platform::Archive& ar) {
    // The record loop returns from several places, at the end of the data as well as at a cut-off
    // record; EndRead follows each of them.
    ReadUlogRecords(ar);
    EndRead();
}

void TLogPlayerV2::ReadUlogRecords(platform::Archive& ar) {
    // Play-mode and team records write here and every show is stored from here; each file
    // starts it empty, so that no other file's names or scores show in its first cycles.
    ShowInfo2 staging{};
    for (;;) {
        std::uint16_t word;
        if (ar.Read(&word, 2) < 2) return;
        const auto mode = static_cast<std::int16_t>(NetToHost16(word));
        switch (mode) {
        case kModeNone:
        case kModeDraw:
        case kModeBlank:
            break;
        case kModeShow: {
            // The view lasts only until the next read, so its bytes go into staging before the
            // loop continues.
            const auto show = ar.ReadView(sizeof(UlgShowPayload));
            if (show.size() < sizeof(UlgShowPayload)) return;
            // Ball and players lie in the same order in both records; their pad bytes are
            // never read.
            static_assert(offsetof(ShowInfo2, players) - offsetof(ShowInfo2, ball) == offsetof(UlgShowPayload, players));
            std::memcpy(&staging.ball, show.data(), offsetof(UlgShowPayload, time));
            std::memcpy(&staging.time, show.data() + offsetof(UlgShowPayload, time), sizeof staging.time);
            // Past the store's last cycle nothing more is read. Short of memory, as the own
            // "LOG" reader does: the cycles read so far stay, nothing more is read.
            if (!StoreShow(staging)) {
                if (!PastStore()) platform::MessageBox("Not enough memory to load complete logfile\n");
                return;
            }
            break;
        }
        case kModeMessage: {
            std::int16_t board;
            std::string_view text;
            if (!ReadUlogMessage(ar, kMessageLimit, board, text)) return;
            AddMessage(board, text);
            break;
        }
        case kModePlayMode:
            // Holds for every later show until another such record replaces it.
            ar.Read(&staging.playMode, 1);
            break;
        case kModeTeam:
            ar.Read(staging.teams, sizeof(staging.teams));
            break;
        case kModePlayerType: {
            PlayerTypeRecord type;
            if (ar.Read(&type, sizeof(type)) == sizeof(type)) NtohPlayerType(type);
            break;
        }
        case kModeServerParams:
            // The payload must be passed over, or its first two bytes would be taken for the next
            // record's mode.
            ar.Skip(sizeof(ServerParamRecord));
            break;
        case kModePlayerParams:
            ar.Skip(sizeof(PlayerParamRecord));
            break;
        default:
            // An unknown mode gives no payload length, so the next record cannot be found; the
            // cycles stored so far stay.
            return;
        }
    }
}

int TLogPlayerV2::StoreShow(const ShowInfo2& s) {
    const int index = BeginShow(s.time, s.teams);
    Slot* cycle = SlotAt(index);
    if (!cycle) return 0;
    // The last record of a cycle wins: it takes the place of the one before.
    if (!cycle->record) cycle->record.reset(m_Records.Allocate());
    if (!cycle->record) return 0;
    CycleRecordV2& record = *cycle->record;
    record.playMode = s.playMode;
    record.leftScore = static_cast<std::int16_t>(NetToHost16(static_cast<std::uint16_t>(s.teams[0].score)));
    record.rightScore = static_cast<std::int16_t>(NetToHost16(static_cast<std::uint16_t>(s.teams[1].score)));
    std::memcpy(record.players, s.players, sizeof record.players);  // pads too: never read
    CopyBall(record.ball, s.ball);
    // Time 200 lies in the file as 00 C8, is read as 0xC800 and kept here as -14336.
    // BuildCurrentFrame casts that back to 0xC800 before swapping, so the sign extension does no
    // harm and 200 comes out.
    record.time = static_cast<std::int16_t>(s.time);
    // Counted once the record is filled; neither return of 0 above gets here.
    CountCycle(index);
    return 1;
}

void TLogPlayerV2::BuildCurrentFrame() {
    const CycleRecordV2* record = GetRecord(m_nCursor);
    // A cycle without a record leaves m_Frame as the last build left it.
    if (!record) return;
    BuildFrameHeader(m_Frame, *record);
    CopyBall(m_Frame.ball, record->ball);
    // The swap works on the frame's copy: done in the record, it would turn the values back at the
    // next build of the same cycle.
    NtohBall(m_Frame.ball);
    for (int k = 0; k < kPlayers; ++k) {
        CopyPlayer(m_Frame.players[k], record->players[k]);
        NtohPlayer(m_Frame.players[k]);
    }
    m_Frame.time = NetToHost16(static_cast<std::uint16_t>(record->time));
}

void TLogPlayerV2::NtohPlayer(PlayerInfo2& p) {
    Swap16(p.mode);
    Swap16(p.type);
    Swap32(p.x);
    Swap32(p.y);
    Swap32(p.deltaX);
    Swap32(p.deltaY);
    Swap32(p.bodyAngle);
    Swap32(p.neckAngle);
    Swap32(p.viewWidth);
    Swap16(p.viewQuality);
    Swap32(p.stamina);
    Swap32(p.effort);
    Swap32(p.recovery);
    Swap16(p.counters);
}

void TLogPlayerV2::NtohBall(BallInfo2& b) {
    Swap32(b.x);
    Swap32(b.y);
    Swap32(b.deltaX);
    Swap32(b.deltaY);
}

void TLogPlayerV2::CopyPlayer(PlayerInfo2& to, const PlayerInfo2& from) {
    // Everything before the pad, then everything after it.
    constexpr std::size_t padAt = offsetof(PlayerInfo2, pad), afterPad = padAt + sizeof(PlayerInfo2::pad);
    std::memcpy(&to, &from, padAt);
    std::memcpy(reinterpret_cast<char*>(&to) + afterPad, reinterpret_cast<const char*>(&from) + afterPad,
                sizeof(PlayerInfo2) - afterPad);
}

void TLogPlayerV2::CopyBall(BallInfo2& to, const BallInfo2& from) { to = from; }

void TLogPlayerV2::NtohPlayerType(PlayerTypeRecord& r) {
    Swap16(r.id);
    Swap32(r.values);
}

void TLogPlayerV2::CopyPlayerType(PlayerTypeRecord& to, const PlayerTypeRecord& from) {
    to.id = from.id;
    std::memcpy(to.values, from.values, sizeof(to.values));
}

// Each member takes the swap of its element width; swapping two 16-bit words as one 32-bit value
// would also exchange the words.
void TLogPlayerV2::NtohServerParams(ServerParamRecord& r) {
    Swap32(r.block1);
    Swap16(r.word1);
    Swap32(r.block2);
    Swap16(r.word2);
    Swap32(r.block3);
    Swap16(r.words3);
    Swap32(r.block4);
    Swap16(r.words4);
}

void TLogPlayerV2::NtohPlayerParams(PlayerParamRecord& r) {
    Swap16(r.words);
    Swap32(r.values);
}
