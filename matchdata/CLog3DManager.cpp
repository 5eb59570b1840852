#include "matchdata/CLog3DManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "matchdata/CLogDocument.h"
#include "matchdata/CLogFormat.h"
#include "matchdata/TryMake.h"
#include "platform/Archive.h"
#include "platform/TickCount.h"
#include "platform/UiTimer.h"

namespace {

// The release walk gives up this many indices past the last cycle it found.
constexpr int kReleaseGap = 10;
// Halving ends once the interval is at or below this: 100, 50, 25, 12, 6, 3. Doubling back gives
// 6, 12, 24, 48, 96, not 100.
constexpr int kFastestLimit = 5;
constexpr int kSlowestLimit = 1000;
constexpr int kSecondHalfFirst = 3000;
constexpr int kSecondHalfLast = 6000;
constexpr std::size_t kHeaderBytes = 64;

// Time of the last timer tick that passed the interval test, shared by the whole program.
std::uint32_t g_lastTick = 0;

// Versions of "ULG" logs, by the byte after the magic, that the readers take.
constexpr std::uint8_t kUlgVersion1Shows = 2, kUlgVersion2Shows = 3;

// A file that ends before its version byte is not refused here: its reader finds it short.
std::string RefusalOfHeader(const std::uint8_t (&header)[kHeaderBytes], std::size_t size, const std::string& name) {
    if (size < 4 || std::memcmp(header, "ULG", 3) != 0 || header[3] == kUlgVersion1Shows || header[3] == kUlgVersion2Shows) return {};
    const std::string advice = "Have the soccer server write a binary log with server::game_log_version=3.";
    // A text log writes its version in digits.
    if (!std::isdigit(header[3])) return name + " is a log of version " + std::to_string(header[3]) + ", which Tavrinox cannot read.\n" + advice;
    int version = 0;
    for (std::size_t i = 3; i < 8 && std::isdigit(header[i]); ++i) version = 10 * version + (header[i] - '0');
    return name + " is a text log (version " + std::to_string(version) + "), which Tavrinox cannot read.\n" + advice;
}

SharedText CopyOrNothing(const SharedText& text) {
    try {
        return SharedText(text.view());
    } catch (const std::bad_alloc&) {
        return SharedText();
    }
}

}  // namespace

CLog3DManager::CLog3DManager(CLogDocument* document) : m_pDocument(document) {
    // Cycle 0, which holds the team names, survives the Reset below: with no reader yet, Reset
    // does not call ReleaseAll.
    EnsureCycle(0, 1);
    Reset();
}

// Frees every cycle, also those beyond the reach of the release walk.
CLog3DManager::~CLog3DManager() { ReleaseAll(); }

int CLog3DManager::EnsureCycle(int index, int /*clear: new objects always start zeroed*/) {
    if (!InStore(index)) return 0;
    if (index >= static_cast<int>(m_Cycles.size())) {
        try {
            m_Cycles.resize(static_cast<std::size_t>(index) + 1);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    std::unique_ptr<CycleObjects>& cycle = m_Cycles[index];
    if (!cycle) cycle = TryMake<CycleObjects>();
    return cycle ? 1 : 0;
}

void CLog3DManager::Reset() {
    m_bPlaying = 0;
    m_nTimerId = 0;
    m_bLoaded = 0;
    m_bLive = 0;
    m_bReplay = 0;
    m_bForward = 1;
    m_bFirstHalf = 1;
    m_nCount = 0;
    m_nCursor = 0;
    m_nInterval = kNormalInterval;
    m_nElapse = kTimerPeriod;
    // No reader refills a live match's cycles: kept, they would show through the gaps of the
    // next match, which may also join later in its game.
    if (m_nSource == kSourceLive) ReleaseEveryCycle();
    if (!m_pReader) return;
    ReleaseAll();
    // A cycle past the walk (one a jump made) keeps copies of its own texts, not shares that
    // would keep every text of the log just closed; a copy memory cannot hold is left out.
    for (std::unique_ptr<CycleObjects>& cycle : m_Cycles) {
        if (!cycle) continue;
        cycle->info.m_strMessage = CopyOrNothing(cycle->info.m_strMessage);
        cycle->info.m_strRefereeCalls = CopyOrNothing(cycle->info.m_strRefereeCalls);
    }
}

int CLog3DManager::ReleaseAll() {
    Stop();
    if (m_pReader) {
        m_pReader->Release();
        m_pReader.reset();
    }
    int last = 0;
    const int slots = static_cast<int>(m_Cycles.size());
    for (int i = 0; i < slots && i < last + kReleaseGap; ++i) {
        if (!m_Cycles[i]) continue;
        m_Cycles[i].reset();
        last = i;
    }
    return last;
}

void CLog3DManager::ReleaseEveryCycle() {
    for (std::unique_ptr<CycleObjects>& cycle : m_Cycles) cycle.reset();
    EnsureCycle(0, 1);
}

void CLog3DManager::SetTeamName(int side, const std::string& name) {
    EnsureCycle(0, 0);
    CTeamInfo* team = GetTeamInfo(side, 0);
    if (!team) return;
    // One byte is kept for the NUL, so a 40-character name is cut to 31.
    const std::size_t n = std::min(name.size(), sizeof(team->m_szName) - 1);
    std::memcpy(team->m_szName, name.data(), n);
    team->m_szName[n] = '\0';
}

std::string CLog3DManager::GetCurrentMessage() const {
    const CCycleInfo* info = GetCycleInfo(m_nCursor);
    return info ? info->GetMessage() : std::string();
}

namespace {

// A file whose name holds ".3DLOG", in any letter case, is never read.
bool IsOwnLogName(const platform::Archive& ar) {
    std::string name = ar.GetFileName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name.find(".3DLOG") != std::string::npos;
}

}  // namespace

void CLog3DManager::Serialize(platform::Archive& ar) {
    if (ar.IsStoring()) return;
    int source = m_nSource;
    std::unique_ptr<CLogFormat> reader = ParseLog(ar, source);
    TakeLog(std::move(reader), source);
}

std::string CLog3DManager::RefusalOf(platform::Archive& ar) {
    std::uint8_t header[kHeaderBytes];
    const std::size_t size = ar.ReadHeader(header, sizeof(header));
    return RefusalOfHeader(header, size, ar.GetFileName());
}

std::unique_ptr<CLogFormat> CLog3DManager::MakeReader(platform::Archive& ar, int& source) {
    std::uint8_t header[kHeaderBytes];
    const std::size_t size = ar.ReadHeader(header, sizeof(header));
    if (!RefusalOfHeader(header, size, {}).empty()) return nullptr;
    if (std::memcmp(header, "ULG", 3) == 0 && header[3] == kUlgVersion2Shows) {
        source = 3;
        return std::make_unique<CLogFormatV2>(m_pDocument, this);
    }
    source = 2;
    return std::make_unique<CLogFormatV1>(m_pDocument, this);
}

std::unique_ptr<CLogFormat> CLog3DManager::ParseLog(platform::Archive& ar, int& source) {
    if (ar.IsStoring() || IsOwnLogName(ar)) return nullptr;
    std::unique_ptr<CLogFormat> reader = MakeReader(ar, source);
    if (reader) reader->Load(ar);
    return reader;
}

void CLog3DManager::TakeLog(std::unique_ptr<CLogFormat> reader, int source) {
    m_nSource = source;
    m_pReader = std::move(reader);
    m_nCount = m_pReader ? m_pReader->GetCount() : 0;
    // Playback fills the log's cycles one by one: their table takes its room now rather than
    // growing while the match plays. Without that room it grows as before.
    try {
        m_Cycles.reserve(static_cast<std::size_t>(std::clamp(m_nCount + 1, 1, kMaxCycles)));
    } catch (const std::bad_alloc&) {
    }
    m_bPlaying = 0;
    m_bLoaded = 1;
    Rewind();
}

void CLog3DManager::CreateTimerWindow() {
    if (m_pTimerWindow || !m_pDocument || !m_pDocument->HasView()) return;
    m_pTimerWindow = std::make_unique<platform::UiTimer>([this](unsigned id) { OnTimer(id); });
}

void CLog3DManager::StartForward() {
    CreateTimerWindow();
    if (!m_bPlaying) {
        m_bPlaying = 1;
        m_nTimerId = m_pTimerWindow ? m_pTimerWindow->SetTimer(kTimerId, static_cast<unsigned>(m_nElapse)) : 0;
    }
    m_bForward = 1;
}

void CLog3DManager::StartBackward() {
    StartForward();
    // Must follow StartForward, which sets the flag to 1.
    m_bForward = 0;
}

void CLog3DManager::Stop() {
    if (!m_bPlaying) return;
    if (m_pTimerWindow && platform::ApplicationHasMainWindow()) m_pTimerWindow->KillTimer(m_nTimerId);
    m_nTimerId = 0;
    m_nInterval = kNormalInterval;
    m_bPlaying = 0;
}

void CLog3DManager::Rewind() { GotoCycle(0); }

void CLog3DManager::StartByDirection() {
    // Clearing the flag makes StartForward set the timer again. It also means that a speed change
    // starts a stopped player.
    m_bPlaying = 0;
    if (m_bForward) {
        StartForward();
    } else {
        StartBackward();
    }
}

void CLog3DManager::RestartAtNormalSpeed() {
    m_nInterval = kNormalInterval;
    if (m_bPlaying) StartByDirection();
}

void CLog3DManager::StepForward() {
    if (!m_bPlaying) GotoCycle(m_nCursor + 1);
}

void CLog3DManager::StepBack() {
    if (!m_bPlaying && m_nCursor >= 1) GotoCycle(m_nCursor - 1);
}

void CLog3DManager::Accelerate() {
    if (m_nInterval > kFastestLimit) m_nInterval /= 2;
    StartByDirection();
}

void CLog3DManager::Decelerate() {
    if (m_nInterval < kSlowestLimit) m_nInterval *= 2;
    StartByDirection();
}

void CLog3DManager::GotoCycle(int n) {
    if (n < 0) {
        m_nCursor = 0;
        Stop();
    } else if (n >= m_nCount) {
        // An empty log puts the cursor at -1, for which the getters return no object.
        m_nCursor = m_nCount - 1;
        Stop();
    } else {
        m_nCursor = n;
        if (m_pReader) m_pReader->FillCycle(n, nullptr);
    }
}

void CLog3DManager::OnTimer(unsigned /*id*/) {
    // Unsigned subtraction keeps the elapsed time right when a 32-bit tick count wraps: from
    // 0xFFFFFFF0 to 0x64 is 0x74, or 116, which passes an interval of 100.
    if (platform::GetTickCount() - g_lastTick < static_cast<std::uint32_t>(m_nInterval)) return;
    g_lastTick = platform::GetTickCount();
    if (!m_bPlaying) return;
    GotoCycle(m_bForward ? m_nCursor + 1 : m_nCursor - 1);
    // Cursors 3000 to 6000 give 0, earlier and later ones 1. Stepping by hand does not update the
    // flag.
    m_bFirstHalf = m_nCursor >= kSecondHalfFirst && m_nCursor <= kSecondHalfLast ? 0 : 1;
}
