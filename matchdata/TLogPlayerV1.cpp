/*
 * Loads a log of version-1 shows into one record per cycle and rebuilds a show from the record
 * under the cursor. Serialize picks a reader by the first three bytes. The "ULG" and raw readers
 * hand shows to StoreShow, which converts them to host order, and messages to AddMessage, while
 * the own format fills the slots itself. The readers finish with EndRead, and Goto(0) then builds
 * the first frame.
 */
#include "matchdata/TLogPlayerV1.h"

#include <cstddef>
#include <cstring>

#include "matchdata/TryMake.h"
#include "platform/Archive.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"

using platform::NetToHost16;

namespace {

std::int16_t Net16(std::int16_t v) { return static_cast<std::int16_t>(NetToHost16(static_cast<std::uint16_t>(v))); }

constexpr int kLastSlot = kPositions - 1;

}  // namespace

TLogPlayerV1::TLogPlayerV1(CLogDocument* owner) : TLogPlayerCycles(owner) { Reset(); }

void TLogPlayerV1::Serialize(platform::Archive& ar) {
    if (ar.IsStoring()) return;
    Reset();
    char magic[3];
    for (char& c : magic) c = static_cast<char>(ar.ReadUInt8());
    if (std::memcmp(magic, "LOG", 3) == 0) {
        ReadOwnLog(ar);
    } else if (std::memcmp(magic, "ULG", 3) == 0) {
        ar.ReadUInt8();  // version
        ReadUlog(ar);
    } else {
        // A raw log has no magic: the three bytes just read belong to its first record.
        ar.SeekToBegin();
        ReadRawLog(ar);
    }
    Goto(0);
}

void TLogPlayerV1::ReadOwnLog(platform::Archive& ar) {
    m_strLeftName = ar.ReadString();
    m_strRightName = ar.ReadString();
    const std::int32_t n = ar.ReadInt32();
    // The store holds at most kMaxCycles cycles: further entries are not read.
    m_nCount = n < 0 ? 0 : n > kMaxCycles ? kMaxCycles : n;
    for (int i = 0; i < m_nCount; ++i) {
        const std::string text = ar.ReadString();
        const std::uint8_t board = ar.ReadUInt8();
        Slot* slot = SlotAt(i);
        if (slot) {
            slot->text = {};
            slot->calls = {};
            // Not AddMessage: m_nCount already holds the full count, so that would append every
            // text to the last cycle.
            KeepMessage(*slot, board, text);
        }
        const std::uint8_t playMode = ar.ReadUInt8();
        // A hole's entry ends with this byte. The cycle still counts and keeps its text.
        if (playMode == kNoRecord) continue;
        auto record = slot ? TryMake<CycleRecordV1>() : nullptr;
        if (!record) {
            // Cycles before i stay playable; the count now ends ahead of the one that got no
            // record.
            m_nCount = i;
            EndRead();
            platform::MessageBox("Not enough memory to load complete logfile\n");
            return;
        }
        record->playMode = playMode;
        record->leftScore = ar.ReadInt16();
        record->rightScore = ar.ReadInt16();
        for (auto& s : record->slots) {
            s.enable = ar.ReadInt16();
            s.angle = ar.ReadInt16();
            s.x = ar.ReadInt16();
            s.y = ar.ReadInt16();
        }
        slot->record = std::move(record);
    }
    EndRead();
}

void TLogPlayerV1::ReadUlog(platform::Archive& ar) {
    for (;;) {
        std::uint16_t mode;
        if (ar.Read(&mode, 2) < 2) break;
        mode = NetToHost16(mode);
        if (mode == kModeShow) {
            ShowInfo show;
            if (ar.Read(&show, sizeof(show)) < sizeof(show)) break;
            StoreShow(show);
            if (PastStore()) break;
        } else if (mode == kModeMessage) {
            std::int16_t board;
            std::string_view text;
            if (!ReadUlogMessage(ar, kBoardTextLength, board, text)) break;
            AddMessage(board, text);
        } else {
            // Nothing tells how long a record of another mode is, so reading cannot resume after
            // it; what was stored stays.
            break;
        }
    }
    EndRead();
}

void TLogPlayerV1::ReadRawLog(platform::Archive& ar) {
    for (;;) {
        // Records take 2052 bytes whatever their mode, so other modes are passed over simply by
        // reading on.
        const auto record = ar.ReadView(sizeof(DisplayRecord));
        if (record.size() < sizeof(DisplayRecord)) break;
        const std::uint8_t* body = record.data() + offsetof(DisplayRecord, body);
        std::int16_t mode;
        std::memcpy(&mode, record.data(), sizeof mode);
        mode = Net16(mode);
        if (mode == kModeShow) {
            ShowInfo show;
            std::memcpy(&show, body, sizeof show);
            StoreShow(show);
            if (PastStore()) break;
        } else if (mode == kModeMessage) {
            std::int16_t board;
            std::memcpy(&board, body + offsetof(BoardMessage, board), sizeof board);
            AddMessage(Net16(board), TextViewOf(reinterpret_cast<const char*>(body + offsetof(BoardMessage, text)), kBoardTextLength));
        }
    }
    EndRead();
}

int TLogPlayerV1::StoreShow(const ShowInfo& s) {
    const int index = BeginShow(s.time, s.teams);
    Slot* cycle = SlotAt(index);
    // The first show of a cycle wins. After a show of time 0 fills cycle 0, one of time 1 also
    // maps to 1 - 1 = 0 and is dropped. A show past the store has index -1 and gets no slot.
    if (!cycle || cycle->record) return 0;
    auto record = TryMake<CycleRecordV1>();
    if (!record) return 0;
    record->playMode = s.playMode;
    record->leftScore = Net16(s.teams[0].score);
    record->rightScore = Net16(s.teams[1].score);
    for (int j = 0; j < kPositions; ++j) {
        const ShowPos& p = s.positions[j];
        const std::int16_t enable = Net16(p.enable);
        int slot;
        if (j == 0) {
            slot = 0;
        } else if (enable == 0) {
            slot = kLastSlot;
        } else {
            const int unum = Net16(p.unum);
            // Left 3 goes to slot 3, right 3 to 3 + 11 = 14. A right 12 would give 23, past the
            // array, and lands in 22.
            slot = Net16(p.side) == 1 ? unum : unum + 11;
            if (slot < 0 || slot > kLastSlot) slot = kLastSlot;
        }
        record->slots[slot] = {enable, Net16(p.angle), Net16(p.x), Net16(p.y)};
    }
    cycle->record = std::move(record);
    // Skipped times become holes within the count: time 9 after time 5 raises it from 5 to 9,
    // leaving indexes 5 to 7 without records.
    CountCycle(index);
    return 1;
}

void TLogPlayerV1::BuildCurrentFrame() {
    const CycleRecordV1* record = GetRecord(m_nCursor);
    if (!record) return;
    BuildFrameHeader(m_Frame, *record);
    for (int k = 0; k < kPositions; ++k) {
        const CycleRecordV1::Slot& slot = record->slots[k];
        ShowPos& p = m_Frame.positions[k];
        p.enable = slot.enable;
        p.angle = slot.angle;
        p.x = slot.x;
        p.y = slot.y;
        // Side and number are not stored but follow from the slot, reversing StoreShow: 14 gives
        // side -1, number 3. An off-field entry kept in slot 22 comes back as right 11 with enable
        // 0.
        p.side = static_cast<std::int16_t>(k == 0 ? 0 : k <= 11 ? 1 : -1);
        p.unum = static_cast<std::int16_t>(k == 0 ? 0 : k <= 11 ? k : k - 11);
    }
    m_Frame.time = static_cast<std::uint16_t>(m_nCursor + 1);
}
