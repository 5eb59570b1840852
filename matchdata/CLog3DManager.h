#pragma once
#include <memory>
#include <string>
#include <vector>

#include "matchdata/CycleState.h"
#include "matchdata/MatchLimits.h"

namespace platform {
class Archive;
class UiTimer;
}  // namespace platform
class CLogDocument;
class CLogFormat;

// The whole match in memory, cycle by cycle, with world positions ready for the view, and
// the player that moves its current cycle (the cursor). User-interface thread only.
class CLog3DManager {
public:
    static constexpr int kPlayersPerCycle = 22;
    static constexpr unsigned kTimerId = 20;
    static constexpr int kNormalInterval = 100;
    static constexpr int kTimerPeriod = 33;
    static constexpr int kSourceLive = 1;

    explicit CLog3DManager(CLogDocument* document);
    ~CLog3DManager();
    CLog3DManager(const CLog3DManager&) = delete;
    CLog3DManager& operator=(const CLog3DManager&) = delete;

    // Creates the cycle's objects unless it exists; 0 for an index outside the match store,
    // or when memory for them is exhausted.
    int EnsureCycle(int index, int clear);
    void Reset();
    // Stops, releases the reader and frees the cycles its walk reaches; the last index freed.
    int ReleaseAll();

    void SetLeftTeamName(const std::string& name) { SetTeamName(0, name); }
    void SetRightTeamName(const std::string& name) { SetTeamName(1, name); }
    void SetTeamName(int side, const std::string& name);

    // The slot's object, or none outside 0..19999 (players 0..21) or before creation.
    CCycleInfo* GetCycleInfo(int index) const {
        CycleObjects* cycle = Cycle(index);
        return cycle ? &cycle->info : nullptr;
    }
    CTeamInfo* GetTeamInfo(int side, int index) const {
        CycleObjects* cycle = side == 0 || side == 1 ? Cycle(index) : nullptr;
        return cycle ? &cycle->teams[side] : nullptr;
    }
    CBallState* GetBallState(int index) const {
        CycleObjects* cycle = Cycle(index);
        return cycle ? &cycle->ball : nullptr;
    }
    CPlayerState* GetPlayerState(int k, int index) const {
        CycleObjects* cycle = k >= 0 && k < kPlayersPerCycle ? Cycle(index) : nullptr;
        return cycle ? &cycle->players[k] : nullptr;
    }
    // The message of the current cycle's info record; empty when it has none.
    std::string GetCurrentMessage() const;

    // Loading a log file (never storing one), after Reset: ParseLog, then TakeLog. A log that
    // no reader takes (RefusalOf) is not read: the store is left without a reader and without
    // cycles. A log whose reading raises ArchiveEndOfFile (too short for its header, an own
    // "LOG" file cut short) leaves the store as it was.
    void Serialize(platform::Archive& ar);
    // Reads the whole log into a reader for this store and the source it stands for, touching
    // nothing of the store, so that a file can be refused while the match before it stays;
    // none for a file no reader takes. Throws ArchiveEndOfFile as Serialize does.
    std::unique_ptr<CLogFormat> ParseLog(platform::Archive& ar, int& source);
    // Makes a parsed log (or none) the store's match, at cycle 0.
    void TakeLog(std::unique_ptr<CLogFormat> reader, int source);
    // The message that refuses a log no reader takes, a "ULG" file of a version other than 2
    // and 3 (the server's text logs among them); empty for any other file. Reads the archive's
    // first bytes and leaves it at its start.
    static std::string RefusalOf(platform::Archive& ar);

    // Playback.
    void CreateTimerWindow();
    void StartForward();
    void StartBackward();
    void Stop();
    void Rewind();
    void RestartAtNormalSpeed();
    void StepForward();
    void StepBack();
    void Accelerate();
    void Decelerate();
    void GotoCycle(int n);
    void OnTimer(unsigned id);

    CLogFormat* GetReader() const { return m_pReader.get(); }
    platform::UiTimer* GetTimerWindow() const { return m_pTimerWindow.get(); }

    int m_nSource = 0;  // 0 nothing, 1 live server, 2 version-1 reader, 3 version-2 reader
    std::unique_ptr<CLogFormat> m_pReader;
    CLogDocument* m_pDocument;
    unsigned m_nTimerId = 0;
    int m_nCount = 0;
    int m_nCursor = 0;
    int m_nElapse = kTimerPeriod;
    int m_nInterval = kNormalInterval;
    int m_bPlaying = 0;
    int m_bLive = 0;
    int m_bForward = 1;
    int m_bLoaded = 0;
    int m_bReplay = 0;
    int m_bFirstHalf = 1;

private:
    // A cycle's objects, made and freed together in one block, which comes from pages kept for
    // cycles (CycleObjects.cpp) rather than from the heap.
    struct CycleObjects {
        CCycleInfo info;
        CTeamInfo teams[2];
        CBallState ball;
        CPlayerState players[kPlayersPerCycle];

        static void* operator new(std::size_t size);
        static void operator delete(void* p) noexcept;
    };
    static bool InStore(int index) { return index >= 0 && index < kMaxCycles; }
    CycleObjects* Cycle(int index) const {
        return InStore(index) && index < static_cast<int>(m_Cycles.size()) ? m_Cycles[index].get() : nullptr;
    }
    void StartByDirection();
    // The reader for the log's header and the source it stands for; none for a log that no
    // reader takes.
    std::unique_ptr<CLogFormat> MakeReader(platform::Archive& ar, int& source);
    // Frees every cycle and makes cycle 0 afresh, as a new store has it.
    void ReleaseEveryCycle();

    // One slot per cycle up to the highest created, empty until the cycle is created.
    std::vector<std::unique_ptr<CycleObjects>> m_Cycles;
    std::unique_ptr<platform::UiTimer> m_pTimerWindow;
};
