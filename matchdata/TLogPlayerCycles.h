#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "matchdata/DisplayRecords.h"
#include "matchdata/MatchLimits.h"
#include "matchdata/MessageTexts.h"
#include "matchdata/SharedText.h"
#include "platform/ByteOrder.h"

class CLogDocument;

// What both log players keep per cycle: a record (or none), the messages' text and the
// board of the last message, plus the cycle count, the cursor and the two team names. The
// per-cycle slots grow with the log; the texts lie in MessageTexts, which the match store's
// cycles share instead of copying them. Player supplies BuildCurrentFrame(), and may hold its
// records elsewhere (RecordPtr) and add to Reset().
template <typename Player, typename Record, typename RecordPtr = std::unique_ptr<Record>>
class TLogPlayerCycles {
public:
    TLogPlayerCycles(const TLogPlayerCycles&) = delete;
    TLogPlayerCycles& operator=(const TLogPlayerCycles&) = delete;

    // Releases every record and empties every text; names and boards keep their values.
    void Reset() {
        m_bShownKnown = false;
        m_bPastStore = false;
        for (Slot& slot : m_Slots) {
            slot.record.reset();
            slot.text = {};
            slot.calls = {};
        }
        m_Texts.Clear();
        m_Calls.Clear();
        m_nCount = 0;
        m_nCursor = 0;
    }

    // Appends to the highest stored cycle, or to cycle 0 while nothing is stored. The command
    // board's texts (hundreds a cycle, shown nowhere) are not kept, and leave the board as it was.
    int AddMessage(int board, std::string_view text) {
        if (board == kCommandBoard) return 1;
        Slot* slot = SlotAt(m_nCount >= 1 && m_nCount <= kMaxCycles ? m_nCount - 1 : 0);
        if (!slot) return 1;
        KeepMessage(*slot, board, text);
        return 1;
    }

    // Moves the cursor; the frame is rebuilt only inside the log and for a cycle with a record.
    void Goto(int index) {
        if (index < 0) {
            m_nCursor = 0;
        } else if (index >= m_nCount) {
            m_nCursor = m_nCount - 1;
        } else {
            m_nCursor = index;
            if (GetRecord(index)) static_cast<Player*>(this)->BuildCurrentFrame();
        }
    }

    // The cycle whose record shows cycle index: the cycle itself, or, when the log has no
    // record for it, the nearest earlier cycle that has one (index when there is none). Each
    // slot learns its answer once, so that playing through a long hole costs no search a step.
    int ShownCycle(int index) const {
        const int last = index < static_cast<int>(m_Slots.size()) ? index : static_cast<int>(m_Slots.size()) - 1;
        if (last < 0) return index;
        if (!m_bShownKnown) {
            int shown = -1;
            for (std::size_t i = 0; i < m_Slots.size(); ++i) {
                if (m_Slots[i].record) shown = static_cast<int>(i);
                m_Slots[i].shown = shown;
            }
            m_bShownKnown = true;
        }
        const int shown = m_Slots[last].shown;
        return shown >= 0 ? shown : index;
    }

    int GetCount() const { return m_nCount; }
    int GetCursor() const { return m_nCursor; }
    const Record* GetRecord(int index) const {
        const Slot* slot = Find(index);
        return slot ? slot->record.get() : nullptr;
    }
    const std::string& GetLeftName() const { return m_strLeftName; }
    const std::string& GetRightName() const { return m_strRightName; }
    std::string_view GetMessageText(int index) const {
        const Slot* slot = Find(Clamp(index));
        return slot ? m_Texts.View(slot->text) : std::string_view();
    }
    std::uint8_t GetMessageBoard(int index) const {
        const Slot* slot = Find(Clamp(index));
        return slot ? slot->board : 0;
    }
    // The text of GetMessageText, shared: it stays valid after the player is gone.
    SharedText GetSharedMessage(int index) const {
        const Slot* slot = Find(Clamp(index));
        return slot ? m_Texts.Share(slot->text) : SharedText();
    }
    // The referee's calls among the cycle's messages, one after the other, shared likewise.
    SharedText GetSharedRefereeCalls(int index) const {
        const Slot* slot = Find(Clamp(index));
        return slot ? m_Calls.Share(slot->calls) : SharedText();
    }

protected:
    struct Slot {
        RecordPtr record;
        TextSpan text;
        TextSpan calls;  // the referee's, also in text
        std::uint8_t board = 0;
        mutable int shown = -1;  // ShownCycle's answer, while m_bShownKnown
    };

    explicit TLogPlayerCycles(CLogDocument* owner) : m_pOwner(owner) {}
    ~TLogPlayerCycles() = default;

    static int Clamp(int index) { return index < 0 ? 0 : index >= kMaxCycles ? kMaxCycles - 1 : index; }
    const Slot* Find(int index) const {
        return index >= 0 && index < static_cast<int>(m_Slots.size()) ? &m_Slots[index] : nullptr;
    }
    // The slot of a cycle of the store, made when the log reaches it; none outside the store
    // or when memory is exhausted.
    Slot* SlotAt(int index) {
        if (index < 0 || index >= kMaxCycles) return nullptr;
        m_bShownKnown = false;  // its record may change
        if (index >= static_cast<int>(m_Slots.size())) {
            try {
                m_Slots.resize(static_cast<std::size_t>(index) + 1);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return &m_Slots[index];
    }
    // Appends a message's text to the cycle's and sets its board; a text lost to exhausted
    // memory leaves the board set.
    void KeepMessage(Slot& slot, int board, std::string_view text) {
        try {
            m_Texts.Append(slot.text, text);
            if (const std::string_view call = RefereeCallOf(board, text); !call.empty()) m_Calls.Append(slot.calls, call);
        } catch (const std::bad_alloc&) {
        }
        slot.board = static_cast<std::uint8_t>(board & 0xFF);
    }
    // After the last record: the room that was not used goes back.
    void EndRead() {
        m_Texts.Trim();
        m_Calls.Trim();
        m_Slots.shrink_to_fit();
    }

    // The cycle a show of this time (network order) goes to; -1 for a show past the store's
    // last cycle, which ends the load (PastStore). A show of time 0, which starts the match
    // over, or the first show, also takes the team names and empties the store. Teams that
    // connect after the first show give their names to a later one: a name that is still
    // empty is taken from the show, a name once set stays.
    int BeginShow(std::uint16_t netTime, const ShowTeam (&teams)[2]) {
        const unsigned time = platform::NetToHost16(netTime);
        if (time > static_cast<unsigned>(kMaxCycles)) {
            m_bPastStore = true;
            return -1;
        }
        const bool restart = time == 0;
        const int index = restart ? 0 : CycleIndexOfTime(time);
        if (restart && !m_Slots.empty()) m_Slots[0].record.reset();
        if (m_nCount == 0 || restart) {
            m_strLeftName = TeamNameOf(teams[0]);
            m_strRightName = TeamNameOf(teams[1]);
            static_cast<Player*>(this)->Reset();
        } else {
            if (m_strLeftName.empty()) m_strLeftName = TeamNameOf(teams[0]);
            if (m_strRightName.empty()) m_strRightName = TeamNameOf(teams[1]);
        }
        return index;
    }
    // A show past the store's last cycle was met: the reader reads no further.
    bool PastStore() const { return m_bPastStore; }

    // Play mode, scores and names of the cursor's record into a rebuilt show.
    template <typename Frame>
    void BuildFrameHeader(Frame& frame, const Record& record) const {
        frame.playMode = record.playMode;
        frame.teams[0].score = record.leftScore;
        frame.teams[1].score = record.rightScore;
        SetTeamNameField(frame.teams[0], m_strLeftName);
        SetTeamNameField(frame.teams[1], m_strRightName);
    }

    void CountCycle(int index) {
        if (index >= m_nCount) m_nCount = index + 1;
    }

    int m_nCount = 0;
    int m_nCursor = 0;
    mutable bool m_bShownKnown = false;  // every slot's shown is up to date
    bool m_bPastStore = false;
    std::string m_strLeftName;
    std::string m_strRightName;
    std::vector<Slot> m_Slots;
    SharedMessageTexts m_Texts;
    SharedMessageTexts m_Calls;
    CLogDocument* m_pOwner;  // kept for the document's sake; the player uses nothing of it
};
