#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "matchdata/DisplayRecords.h"
#include "matchdata/MatchLimits.h"
#include "platform/ByteOrder.h"

class CLogDocument;

// What both log players keep per cycle: a record (or none), the messages' text and the
// board of the last message, plus the cycle count, the cursor and the two team names.
// Player supplies BuildCurrentFrame().
template <typename Player, typename Record>
class TLogPlayerCycles {
public:
    TLogPlayerCycles(const TLogPlayerCycles&) = delete;
    TLogPlayerCycles& operator=(const TLogPlayerCycles&) = delete;

    // Releases every record and empties every text; names and boards keep their values.
    void Reset() {
        for (int i = 0; i < kMaxCycles; ++i) {
            m_pRecords[i].reset();
            m_pTexts[i].clear();
        }
        m_nCount = 0;
        m_nCursor = 0;
    }

    // Appends to the highest stored cycle, or to cycle 0 while nothing is stored.
    int AddMessage(int board, const std::string& text) {
        const int slot = m_nCount >= 1 && m_nCount <= kMaxCycles ? m_nCount - 1 : 0;
        m_pTexts[slot] += text;
        m_pBoards[slot] = static_cast<std::uint8_t>(board & 0xFF);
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
            if (m_pRecords[index]) static_cast<Player*>(this)->BuildCurrentFrame();
        }
    }

    int GetCount() const { return m_nCount; }
    int GetCursor() const { return m_nCursor; }
    const Record* GetRecord(int index) const {
        return index >= 0 && index < kMaxCycles ? m_pRecords[index].get() : nullptr;
    }
    const std::string& GetLeftName() const { return m_strLeftName; }
    const std::string& GetRightName() const { return m_strRightName; }
    const std::string& GetMessageText(int index) const { return m_pTexts[Clamp(index)]; }
    std::uint8_t GetMessageBoard(int index) const { return m_pBoards[Clamp(index)]; }

protected:
    explicit TLogPlayerCycles(CLogDocument* owner)
        : m_pRecords(std::make_unique<std::unique_ptr<Record>[]>(kMaxCycles)),
          m_pTexts(std::make_unique<std::string[]>(kMaxCycles)),
          m_pBoards(std::make_unique<std::uint8_t[]>(kMaxCycles)),
          m_pOwner(owner) {}
    ~TLogPlayerCycles() = default;

    static int Clamp(int index) { return index < 0 ? 0 : index >= kMaxCycles ? kMaxCycles - 1 : index; }
    // The cycle a show of this time (network order) goes to. A show that starts the match
    // over (time 0 or beyond the store), or the first one, also takes the team names and
    // empties the store.
    int BeginShow(std::uint16_t netTime, const ShowTeam (&teams)[2]) {
        int index = CycleIndexOfTime(platform::NetToHost16(netTime));
        const bool restart = index < 0;
        if (restart) {
            index = 0;
            m_pRecords[0].reset();
        }
        if (m_nCount == 0 || restart) {
            m_strLeftName = TeamNameOf(teams[0]);
            m_strRightName = TeamNameOf(teams[1]);
            Reset();
        }
        return index;
    }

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
    std::string m_strLeftName;
    std::string m_strRightName;
    std::unique_ptr<std::unique_ptr<Record>[]> m_pRecords;
    std::unique_ptr<std::string[]> m_pTexts;
    std::unique_ptr<std::uint8_t[]> m_pBoards;
    CLogDocument* m_pOwner;  // kept for the document's sake; the player uses nothing of it
};
