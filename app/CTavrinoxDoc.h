#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/CShowInfoSink.h"
#include "matchdata/CLogDocument.h"

namespace platform {
class Archive;
}
class CAgentSocket;
class CCycleDlg;
struct CCmdUI;
class CLog3DManager;
class CServerConnectionDlg;
class CSound3D;
struct ShowInfo2;

// The monitor's document: owns the match store for its whole life and the sound manager from
// its first use, opens log files into the store, and keeps the live connection to a soccer
// server, whose show records it stores cycle by cycle. User-interface thread only.
class CTavrinoxDoc : public CLogDocument, public CShowInfoSink {
public:
    static constexpr int kDefaultPort = 6000;
    static constexpr int kNoIndex = -9999;
    static constexpr int kConnectTimeout = 5;

    CTavrinoxDoc();
    virtual ~CTavrinoxDoc();
    CTavrinoxDoc(const CTavrinoxDoc&) = delete;
    CTavrinoxDoc& operator=(const CTavrinoxDoc&) = delete;

    // The framework's document operations.
    virtual void Serialize(platform::Archive& ar);
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    virtual bool OnNewDocument();
    // Reads the log at path into the store; false after a message box when it cannot.
    virtual bool OnOpenDocument(const std::string& path);
    // Asks before unsaved changes are dropped; false when the user cancels.
    virtual bool SaveModified();

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    // Called with the new title whenever it changes (the main frame shows it).
    void SetTitleListener(std::function<void(const std::string&)> listener) { m_onTitle = std::move(listener); }

    bool HasView() const override;

    // Live connection commands.
    void OnConnectServer();
    void OnKickOff();
    void OnDisconnect();
    // Drains and deletes the server socket.
    void CloseSocket();
    // Waits for the connection's first show, which makes the store an empty live match; until
    // then the store keeps what it holds.
    void AwaitFirstShow();

    void OnShowInfo(ShowInfo2* record) override;
    // A server that never answered closes the link and leaves the document as it was before
    // Connect; one that stopped sending is reported and its match stays. Each with one box.
    void OnServerSilent(bool answered) override;
    // Stores one show record (network order; converted in place) as a cycle; 0 without a
    // record or a store.
    int AddLogInfoFromServer(ShowInfo2* record);

    void GotoCycle(int index);
    // The sound manager, created on first use.
    CSound3D* GetSound();
    // Plays a sound file by name; flags 1 loops.
    void PlaySound(const std::string& name, int flags);

    CLog3DManager* GetLogManager() const { return m_pLogManager.get(); }

    // Render options of the scene, through the global scene pointer.
    void IsRenderOptionSet(CCmdUI& ui, int n) const;
    int ToggleRenderOption(int n);
    void SetRenderOption(int n, int value);
    // Posts a message with p1 to every director; nothing without a world.
    void PostToDirector(int type, int p1);

    // Playback update rules.
    void OnUpdateStartPlayer(CCmdUI& ui) const;
    void OnUpdatePlayBackward(CCmdUI& ui) const;
    void OnUpdateRunning(CCmdUI& ui) const;
    void OnUpdateIdle(CCmdUI& ui) const;
    void OnUpdateConnect(CCmdUI& ui) const;
    void OnUpdateKickOff(CCmdUI& ui) const;
    void OnUpdateDisconnect(CCmdUI& ui) const;

    // Playback commands.
    void OnStartPlayer();
    void OnStopPlayer();
    void OnPlayBackward();
    void OnRewindPlayer();
    void OnSingleStep();
    void OnSingleStepBack();
    void OnAcceleratePlayer();
    void OnDeceleratePlayer();
    void OnGotoCycle();

    // View, effects, actions and sound commands.
    void OnStatsMode(int mode);
    void OnRenderingFlag(int option, int message);
    void OnReplay();
    void OnCameraAutoZoom();
    void OnGrassType(int type);
    void OnResetCameras();
    void OnPlayMusic();
    void OnStopAllSounds();

    std::unique_ptr<CLog3DManager> m_pLogManager;
    std::unique_ptr<CSound3D> m_pSound;
    int m_nLastTime = -1;
    int m_bClockRunning = 0;
    int m_bAwaitFirstShow = 0;
    int m_bConnected = 0;
    std::string m_strHost = "localhost";
    int m_nPort = kDefaultPort;
    int m_nLastIndex = -999;
    int m_nTimeout = kConnectTimeout;  // seconds the server may stay silent, last entered

protected:
    // Shows the connection dialog modally; platform::IdOk when the user confirmed it.
    virtual int RunConnectionDialog(CServerConnectionDlg& dialog);
    // Shows the cycle dialog modally; platform::IdOk when the user confirmed it.
    virtual int RunCycleDialog(CCycleDlg& dialog);

private:
    // Resets the statistics and sends the director one message (start or stop).
    void PostToAgents(int directorMessage);
    void EndConnection();
    // Makes the store an empty live match when the connection's first show comes.
    void StartLiveMatch();
    // Closes a connection that has had no show, back to the document before Connect.
    void DropWaitingConnection();
    // Sets the team names from the show: always, or only a name that is not empty and
    // differs from the stored one.
    void TakeNewTeamNames(const ShowInfo2& record, bool always);

    bool m_bModified = false;
    std::string m_strTitle;
    std::string m_strPathName;
    // The title without the connection: shown again when it ends.
    std::string m_strOwnTitle;
    std::function<void(const std::string&)> m_onTitle;
};

// The one server socket of the process, none when there is no connection.
extern std::unique_ptr<CAgentSocket> g_pSocket;
// Tick count of the last one-cycle step made on the live road during a replay.
extern std::uint32_t g_nLastStepTick;
