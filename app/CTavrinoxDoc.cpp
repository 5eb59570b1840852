#include "app/CTavrinoxDoc.h"

#include <cstring>
#include <mutex>
#include <new>

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "app/CAgentSocket.h"
#include "app/CServerConnectionDlg.h"
#include "app/CTavrinoxView.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/CLogFormat.h"
#include "matchdata/DisplayRecords.h"
#include "matchdata/MatchLimits.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/Archive.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"
#include "platform/TickCount.h"
#include "scene/GlobalPointers.h"
#include "sound/CSound3D.h"

std::unique_ptr<CAgentSocket> g_pSocket;
std::uint32_t g_nLastStepTick = 0;

namespace {

// The live road converts records with this player's converters; it uses none of its state.
TLogPlayerV2 g_LogPlayerV2(nullptr);

constexpr int kDrainBufferSize = 5000;
constexpr int kSecondHalfFirst = 3000;
constexpr int kSecondHalfLast = 6000;

const char kUntitled[] = "Untitled";
// The first two bytes of every gzip file.
constexpr std::uint8_t kGzipMagic[2] = {0x1F, 0x8B};
const char kGzipAdvice[] = "Unpack it with gunzip, or have the soccer server write logs with server::game_log_compression=0.";
const char kDispInit[] = "(dispinit version 2)";
const char kDispStart[] = "(dispstart)";
const char kSoundFolder[] = "Sounds\\Match";

}  // namespace

CTavrinoxDoc::CTavrinoxDoc() : m_pLogManager(std::make_unique<CLog3DManager>(this)) { m_pLogManager->m_bLive = 1; }

// No socket outlives the document it reports to. The agents are not told: the view that
// holds them is gone by now.
CTavrinoxDoc::~CTavrinoxDoc() {
    // EndConnection writes to the store, so it has to run before the store is released.
    if (m_bConnected) EndConnection();
    // Catches a socket still waiting for its first show, for which m_bConnected is 0.
    if (g_pSocket) CloseSocket();
    m_bConnected = 0;
    m_pLogManager.reset();
    if (m_pSound) {
        m_pSound->StopAll();
        m_pSound.reset();
    }
}

void CTavrinoxDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    // The listener is optional and is called even when the title is the same as before.
    if (m_onTitle) m_onTitle(m_strTitle);
}

bool CTavrinoxDoc::HasView() const { return GetView() != nullptr; }

void CTavrinoxDoc::Serialize(platform::Archive& ar) { m_pLogManager->Serialize(ar); }

// Logs are never saved, so the only choice is to drop the changes or to stay.
bool CTavrinoxDoc::SaveModified() {
    if (!IsModified()) return true;
    return platform::MessageBox("Discard changes to " + m_strTitle + "?", "Tavrinox", platform::MbOkCancel | platform::MbIconWarning) !=
           platform::IdCancel;
}

void CTavrinoxDoc::PostToAgents(int directorMessage) {
    CMAS_World* world = GetWorld();
    if (!world) return;
    // One lock covers both posts, so no other holder of it can put a message between the reset and
    // the director's message.
    std::lock_guard lock(world->GetLock());
    world->PostMsgToType(AGENT_STATES, nullptr, MSG_STATS_RESET, 0, 0);
    world->PostMsgToType(AGENT_DIRECTOR, nullptr, directorMessage, 0, 0);
}

bool CTavrinoxDoc::OnNewDocument() {
    SetTitle(kUntitled);
    if (m_bConnected) {
        OnDisconnect();
    } else if (g_pSocket) {
        // A connection still waiting for its first show would go on storing into the new
        // document, and nothing else could close it.
        CloseSocket();
    }
    if (CTavrinoxView* view = GetView()) view->ResetCycle();
    m_bConnected = 0;
    m_bAwaitFirstShow = 0;
    m_nLastTime = -1;
    m_strPathName.clear();
    SetModifiedFlag(false);
    PostToAgents(MSG_START);
    m_pLogManager->Reset();
    return true;
}

// Each refusal names the file and says why, in one box, and leaves the match that was open as
// it was: nothing of it is dropped before the new log is known to hold cycles.
bool CTavrinoxDoc::OnOpenDocument(const std::string& path) {
    const auto refuse = [](const std::string& text) {
        platform::MessageBox(text, "Tavrinox", platform::MbOk | platform::MbIconWarning);
        return false;
    };
    std::string whyNot;
    std::unique_ptr<platform::Archive> ar = platform::Archive::OpenToLoad(path, whyNot);
    if (!ar) return refuse(path + " " + whyNot + ".");
    std::uint8_t magic[2];
    const std::size_t size = ar->ReadHeader(magic, sizeof magic);
    if (size == 0) return refuse(path + " is empty.");
    if (size == sizeof magic && magic[0] == kGzipMagic[0] && magic[1] == kGzipMagic[1]) {
        return refuse(path + " is compressed with gzip, which Tavrinox cannot read.\n" + kGzipAdvice);
    }
    if (const std::string refusal = CLog3DManager::RefusalOf(*ar); !refusal.empty()) return refuse(refusal);
    int source = 0;
    std::unique_ptr<CLogFormat> reader;
    try {
        reader = m_pLogManager->ParseLog(*ar, source);
    } catch (const platform::ArchiveEndOfFile&) {
    } catch (const std::bad_alloc&) {
        return refuse(path + " cannot be read: not enough memory.");
    }
    if (!reader || reader->GetCount() == 0) return refuse(path + " holds no match that Tavrinox can read.");
    OnNewDocument();
    m_pLogManager->TakeLog(std::move(reader), source);
    SetModifiedFlag(false);
    m_strPathName = path;
    SetTitle(ar->GetFileName());
    return true;
}

int CTavrinoxDoc::RunConnectionDialog(CServerConnectionDlg& dialog) { return dialog.DoModal(); }

void CTavrinoxDoc::OnConnectServer() {
    CServerConnectionDlg dialog;
    if (m_bConnected) return;
    m_nLastIndex = kNoIndex;
    if (!SaveModified()) return;
    dialog.m_strServer = m_strHost;
    dialog.m_nChannel = m_nPort;
    dialog.m_nTimeout = m_nTimeout;
    // A connection still waiting for its first show is replaced, not left open unreachable.
    DropWaitingConnection();
    m_strOwnTitle = m_strTitle;
    g_pSocket = std::make_unique<CAgentSocket>(this);
    for (;;) {
        if (RunConnectionDialog(dialog) != platform::IdOk) {
            g_pSocket.reset();
            return;
        }
        m_strHost = dialog.m_strServer;
        m_nPort = dialog.m_nChannel;
        m_nTimeout = dialog.m_nTimeout;
        if (g_pSocket->Connect(m_strHost, m_nPort)) break;
        if (g_pSocket->GetLastError() == CAgentSocket::kWsaeInval) {
            platform::MessageBox("The soccer server's host \"" + m_strHost + "\" cannot be found.", "Tavrinox",
                                 platform::MbOk | platform::MbIconWarning);
        }
    }
    g_pSocket->SendString(kDispInit);
    AwaitFirstShow();
    g_pSocket->Watch(m_nTimeout * 1000);
    SetTitle("Connected server (" + dialog.m_strServer + ") ");
}

void CTavrinoxDoc::AwaitFirstShow() {
    m_nLastIndex = kNoIndex;
    m_bAwaitFirstShow = 1;
}

void CTavrinoxDoc::StartLiveMatch() {
    PostToAgents(MSG_START);
    m_pLogManager->Reset();
    m_pLogManager->m_nSource = CLog3DManager::kSourceLive;
    m_pLogManager->m_bLive = 1;
    m_pLogManager->RestartAtNormalSpeed();
    // The match in the store is no file's any more.
    m_strPathName.clear();
    m_strOwnTitle = kUntitled;
}

void CTavrinoxDoc::DropWaitingConnection() {
    if (!g_pSocket) return;
    CloseSocket();
    m_bAwaitFirstShow = 0;
    m_nLastIndex = kNoIndex;
    SetTitle(m_strOwnTitle);
}

void CTavrinoxDoc::OnServerSilent(bool answered) {
    const std::string server = m_strHost + ":" + std::to_string(m_nPort);
    const std::string text = answered ? "The soccer server at " + server + " has stopped sending."
                                      : "No answer from the soccer server at " + server + " within " +
                                            std::to_string(m_nTimeout) + " s.";
    // Without a show the store still holds what it held before Connect.
    if (!m_bConnected) DropWaitingConnection();
    platform::MessageBox(text, "Tavrinox", platform::MbOk | platform::MbIconWarning);
}

void CTavrinoxDoc::OnKickOff() {
    if (g_pSocket) g_pSocket->SendString(kDispStart);
    // Set ahead of the server's answer; the next show works the flag out afresh from its time.
    m_bClockRunning = 1;
}

void CTavrinoxDoc::EndConnection() {
    CloseSocket();
    m_bAwaitFirstShow = 0;
    m_bConnected = 0;
    m_bClockRunning = 0;
    m_nLastTime = -1;
    m_nLastIndex = kNoIndex;
    // The match just watched stays, to be reviewed as a loaded log is.
    m_pLogManager->m_bLive = 0;
    m_pLogManager->Stop();
}

void CTavrinoxDoc::OnDisconnect() {
    if (!m_bConnected) return;
    EndConnection();
    PostToAgents(MSG_STOP);
    SetTitle(m_strOwnTitle);
}

void CTavrinoxDoc::CloseSocket() {
    if (!g_pSocket) return;
    char buffer[kDrainBufferSize];
    // Reads until nothing more comes and throws the bytes away. The connection flags are left to
    // the caller.
    while (g_pSocket->Receive(buffer, kDrainBufferSize) > 0) {
    }
    g_pSocket.reset();
}

void CTavrinoxDoc::OnShowInfo(ShowInfo2* record) {
    if (!record || !m_pLogManager) return;
    if (m_bAwaitFirstShow) {
        m_bConnected = 1;
        m_bAwaitFirstShow = 0;
        StartLiveMatch();
    }
    AddLogInfoFromServer(record);
    CLog3DManager& store = *m_pLogManager;
    if (store.m_bReplay) {
        const std::uint32_t now = platform::GetTickCount();
        if (now - g_nLastStepTick > static_cast<std::uint32_t>(store.m_nInterval)) {
            store.GotoCycle(store.m_nCursor + 1);
            g_nLastStepTick = now;
        }
    } else {
        store.GotoCycle(store.m_nCount);
    }
    const int time = static_cast<std::int16_t>(record->time);
    m_bClockRunning = time != m_nLastTime ? 1 : 0;
    m_nLastTime = time;
}

// A server sends shows before the teams connect, with empty names: a name is taken when it
// first shows, or when a team comes back under another one.
void CTavrinoxDoc::TakeNewTeamNames(const ShowInfo2& record, bool always) {
    CLog3DManager& store = *m_pLogManager;
    for (int side = 0; side < 2; ++side) {
        const char* name = record.teams[side].name;
        if (!always) {
            const CTeamInfo* stored = store.GetTeamInfo(side, 0);
            // Compared with the names held for cycle 0. The length limit matters because a name
            // may fill its field without a terminating zero. With no stored team, any name that is
            // not empty is taken.
            if (name[0] == '\0' || (stored && std::strncmp(name, stored->m_szName, kTeamNameLength) == 0)) continue;
        }
        store.SetTeamName(side, TeamNameOf(record.teams[side]));
    }
}

int CTavrinoxDoc::AddLogInfoFromServer(ShowInfo2* record) {
    if (!m_pLogManager || !record) return 0;
    CLog3DManager& store = *m_pLogManager;
    const int timeIndex = CycleIndexOfTime(platform::NetToHost16(record->time));
    const bool validTime = timeIndex >= 0;
    const int index = validTime ? timeIndex : 0;
    // The time stands still before kick-off while the players line up, and in a stoppage
    // (a foul): a cycle holds the newest show of its time, as a log keeps the last record.
    const bool repeated = index == m_nLastIndex;
    m_nLastIndex = index;
    store.EnsureCycle(index, 0);
    TakeNewTeamNames(*record, !repeated && (store.m_nCount == 0 || !validTime));
    if (CCycleInfo* info = store.GetCycleInfo(index)) info->m_nPlayMode = static_cast<std::int8_t>(record->playMode);
    for (int side = 0; side < 2; ++side) {
        if (CTeamInfo* team = store.GetTeamInfo(side, index)) {
            team->m_nScore = platform::NetToHost16(static_cast<std::uint16_t>(record->teams[side].score));
        }
    }
    g_LogPlayerV2.NtohBall(record->ball);
    for (PlayerInfo2& player : record->players) g_LogPlayerV2.NtohPlayer(player);
    CLogFormatV2 format(this, &store);
    format.FillCycle(index, record);
    store.m_bFirstHalf = index >= kSecondHalfFirst && index <= kSecondHalfLast ? 0 : 1;
    store.m_nCount = index + 1;
    store.m_bLoaded = 1;
    return 1;
}

void CTavrinoxDoc::GotoCycle(int index) {
    if (m_pLogManager) m_pLogManager->GotoCycle(index);
}

CSound3D* CTavrinoxDoc::GetSound() {
    // Folder and device are set up once; later calls return the same manager.
    if (!m_pSound) {
        m_pSound = std::make_unique<CSound3D>();
        m_pSound->SetPath(kSoundFolder);
        m_pSound->InitDSound(nullptr);
    }
    return m_pSound.get();
}

void CTavrinoxDoc::PlaySound(const std::string& name, int flags) {
    CSound3D* sound = GetSound();
    if (!sound) return;
    // The delivery thread plays queued sounds through the same manager.
    if (CMAS_World* world = GetWorld()) {
        std::lock_guard lock(world->GetLock());
        sound->Play(name, flags);
    } else {
        // Without a world there is no lock to take.
        sound->Play(name, flags);
    }
}
