#include "matchdata/TLogPlayerV1.h"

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
        m_pTexts[i] = ar.ReadString();
        m_pBoards[i] = ar.ReadUInt8();
        const std::uint8_t playMode = ar.ReadUInt8();
        if (playMode == kNoRecord) continue;
        auto record = TryMake<CycleRecordV1>();
        if (!record) {
            m_nCount = i;
            platform::MessageBox("Not enough memory to load complete logfile\n");
            return;
        }
        record->playMode = playMode;
        record->leftScore = ar.ReadInt16();
        record->rightScore = ar.ReadInt16();
        for (auto& slot : record->slots) {
            slot.enable = ar.ReadInt16();
            slot.angle = ar.ReadInt16();
            slot.x = ar.ReadInt16();
            slot.y = ar.ReadInt16();
        }
        m_pRecords[i] = std::move(record);
    }
}

void TLogPlayerV1::ReadUlog(platform::Archive& ar) {
    for (;;) {
        std::uint16_t mode;
        if (ar.Read(&mode, 2) < 2) return;
        mode = NetToHost16(mode);
        if (mode == kModeShow) {
            ShowInfo show;
            if (ar.Read(&show, sizeof(show)) < sizeof(show)) return;
            StoreShow(show);
        } else if (mode == kModeMessage) {
            std::int16_t board;
            std::string text;
            if (!ReadUlogMessage(ar, kBoardTextLength, board, text)) return;
            AddMessage(board, text);
        } else {
            return;
        }
    }
}

void TLogPlayerV1::ReadRawLog(platform::Archive& ar) {
    auto record = std::make_unique<DisplayRecord>();
    while (ar.Read(record.get(), sizeof(DisplayRecord)) == sizeof(DisplayRecord)) {
        const std::int16_t mode = Net16(record->mode);
        if (mode == kModeShow) {
            StoreShow(record->body.show);
        } else if (mode == kModeMessage) {
            AddMessage(Net16(record->body.message.board), TextOf(record->body.message.text, kBoardTextLength));
        }
    }
}

int TLogPlayerV1::StoreShow(const ShowInfo& s) {
    const int index = BeginShow(s.time, s.teams);
    if (m_pRecords[index]) return 0;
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
            slot = Net16(p.side) == 1 ? unum : unum + 11;
            if (slot < 0 || slot > kLastSlot) slot = kLastSlot;
        }
        record->slots[slot] = {enable, Net16(p.angle), Net16(p.x), Net16(p.y)};
    }
    m_pRecords[index] = std::move(record);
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
        p.side = static_cast<std::int16_t>(k == 0 ? 0 : k <= 11 ? 1 : -1);
        p.unum = static_cast<std::int16_t>(k == 0 ? 0 : k <= 11 ? k : k - 11);
    }
    m_Frame.time = static_cast<std::uint16_t>(m_nCursor + 1);
}
