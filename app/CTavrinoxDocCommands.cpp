// The document's menu commands and their update rules.
#include <algorithm>
#include <mutex>
#include <string>

#include "agents/CMAS_Agent.h"
#include "agents/CMAS_Message.h"
#include "agents/CMAS_World.h"
#include "app/CCmdUI.h"
#include "app/CCycleDlg.h"
#include "app/CTavrinoxDoc.h"
#include "matchdata/CLog3DManager.h"
#include "platform/MessageBox.h"
#include "scene/CStadiumScene.h"
#include "scene/GlobalPointers.h"
#include "sound/CSound3D.h"

namespace {

// Sound commands are serialised with the delivery thread, which plays through the same manager.
void StopAllSounds(CSound3D* sound) {
    if (!sound) return;
    // The global world is unset before the view is built and after it is destroyed. With no world
    // there is no lock to take, so the sounds are stopped without one.
    if (CMAS_World* world = GetWorld()) {
        std::lock_guard lock(world->GetLock());
        sound->StopAll();
    } else {
        sound->StopAll();
    }
}

// A live feed counts as running just as playback does, so the idle commands are greyed for it too.
bool Running(const CLog3DManager& store) { return store.m_bPlaying || store.m_bLive; }

// Start player and Play backward: greyed and ticked while running in their direction.
void DirectionRule(CCmdUI& ui, const CTavrinoxDoc& doc, bool forward) {
    const CLog3DManager* store = doc.GetLogManager();
    ui.SetCheck(false);
    if (doc.m_bConnected || !store || !store->m_bLoaded) {
        ui.Enable(false);
        return;
    }
    // Playing forward makes this true for Start player, which is greyed and ticked, and false for
    // Play backward, which stays enabled so that the direction can be turned while running.
    const bool inDirection = Running(*store) && (store->m_bForward != 0) == forward;
    ui.Enable(!inDirection);
    ui.SetCheck(inDirection);
}

}  // namespace

void CTavrinoxDoc::IsRenderOptionSet(CCmdUI& ui, int n) const {
    const CStadiumScene* scene = GetScene();
    ui.SetCheck(scene && scene->m_RenderOptions[n] == 1);
}

// Any nonzero value turns to 0, and 0 turns to 1. The new value is returned so that callers can
// pass it on in a message; without a scene nothing changes and the result is 0.
int CTavrinoxDoc::ToggleRenderOption(int n) {
    CStadiumScene* scene = GetScene();
    if (!scene) return 0;
    int& option = scene->m_RenderOptions[n];
    option = option == 0 ? 1 : 0;
    return option == 1 ? 1 : 0;
}

void CTavrinoxDoc::SetRenderOption(int n, int value) {
    if (CStadiumScene* scene = GetScene()) scene->m_RenderOptions[n] = value;
}

// Takes the world's lock itself and addresses the director by agent type, so no pointer to it is
// needed. Without a world the message is dropped, but an option the caller has already set stays
// set.
void CTavrinoxDoc::PostToDirector(int type, int p1) {
    CMAS_World* world = GetWorld();
    if (!world) return;
    std::lock_guard lock(world->GetLock());
    world->PostMsgToType(AGENT_DIRECTOR, nullptr, type, p1, 0);
}

void CTavrinoxDoc::OnUpdateStartPlayer(CCmdUI& ui) const { DirectionRule(ui, *this, true); }
void CTavrinoxDoc::OnUpdatePlayBackward(CCmdUI& ui) const { DirectionRule(ui, *this, false); }

void CTavrinoxDoc::OnUpdateRunning(CCmdUI& ui) const {
    ui.Enable(!m_bConnected && m_pLogManager && Running(*m_pLogManager));
}

void CTavrinoxDoc::OnUpdateIdle(CCmdUI& ui) const {
    ui.Enable(!m_bConnected && m_pLogManager && m_pLogManager->m_bLoaded && !Running(*m_pLogManager));
}

void CTavrinoxDoc::OnUpdateConnect(CCmdUI& ui) const { ui.Enable(m_bConnected == 0); }
// Kick Off and Disconnect want the value 1 and Connect wants 0, so any other value of m_bConnected
// greys the three together.
void CTavrinoxDoc::OnUpdateKickOff(CCmdUI& ui) const {
    ui.Enable(m_bConnected == 1 && m_bClockRunning == 0 && m_pLogManager);
}
void CTavrinoxDoc::OnUpdateDisconnect(CCmdUI& ui) const { ui.Enable(m_bConnected == 1); }

// Needs a store, as the other player commands do. Their update rules grey them without one, and
// the menu asks the rule before it runs a command; a caller that goes round the menu has to make
// that check itself.
void CTavrinoxDoc::OnStartPlayer() {
    m_pLogManager->RestartAtNormalSpeed();
    m_pLogManager->StartForward();
}

void CTavrinoxDoc::OnStopPlayer() {
    m_pLogManager->Stop();
    StopAllSounds(m_pSound.get());
}

void CTavrinoxDoc::OnPlayBackward() {
    m_pLogManager->RestartAtNormalSpeed();
    m_pLogManager->StartBackward();
}

void CTavrinoxDoc::OnRewindPlayer() { m_pLogManager->Rewind(); }
void CTavrinoxDoc::OnSingleStep() { m_pLogManager->StepForward(); }
void CTavrinoxDoc::OnSingleStepBack() { m_pLogManager->StepBack(); }
void CTavrinoxDoc::OnAcceleratePlayer() { m_pLogManager->Accelerate(); }
void CTavrinoxDoc::OnDeceleratePlayer() { m_pLogManager->Decelerate(); }

int CTavrinoxDoc::RunCycleDialog(CCycleDlg& dialog) { return dialog.DoModal(); }

void CTavrinoxDoc::OnGotoCycle() {
    CCycleDlg dialog;
    dialog.m_pDocument = this;
    // With 500 records the range is 0 to 499; an empty store gives 0 to 0 instead of an upper
    // limit of -1.
    dialog.m_nMin = 0;
    // Cycles are named by their index in the store, as the heads-up display shows them.
    dialog.m_nMax = std::max(m_pLogManager->m_nCount - 1, 0);
    dialog.m_nCycle = m_pLogManager->m_nCursor;
    dialog.m_strFrom = std::to_string(dialog.m_nMin);
    dialog.m_strTo = std::to_string(dialog.m_nMax);
    if (RunCycleDialog(dialog) == platform::IdOk) m_pLogManager->RestartAtNormalSpeed();
}

// The three options exclude each other: mode 2 writes 0, 1, 0. Choosing the mode already shown
// writes the same values again, so it stays on instead of toggling off.
void CTavrinoxDoc::OnStatsMode(int mode) {
    SetRenderOption(OPT_STATS_POSSESSION, mode == 1);
    SetRenderOption(OPT_STATS_LOCALIZATION, mode == 2);
    SetRenderOption(OPT_STATS_AUTO, mode == 3);
    PostToDirector(MSG_STATS_DISPLAY, mode);
}

// The toggle runs as an argument, before the message is posted, so the director gets the option's
// new value.
void CTavrinoxDoc::OnRenderingFlag(int option, int message) { PostToDirector(message, ToggleRenderOption(option)); }

void CTavrinoxDoc::OnReplay() { PostToDirector(MSG_GOAL_REPLAY, ToggleRenderOption(OPT_REPLAY)); }

void CTavrinoxDoc::OnCameraAutoZoom() {
    const int on = ToggleRenderOption(OPT_CAMERA_AUTO_ZOOM);
    PostToDirector(MSG_AUTO_ZOOM, on);
    if (on == 0) PostToDirector(MSG_RESET_CAMERAS, 0);
}

void CTavrinoxDoc::OnGrassType(int type) {
    SetRenderOption(OPT_GRASS1, type == 1);
    SetRenderOption(OPT_GRASS2, type == 2);
    SetRenderOption(OPT_GRASS3, type == 3);
}

void CTavrinoxDoc::OnResetCameras() { PostToDirector(MSG_RESET_CAMERAS, 0); }
void CTavrinoxDoc::OnPlayMusic() { PlaySound("Music01.wav", 1); }

void CTavrinoxDoc::OnStopAllSounds() { StopAllSounds(m_pSound.get()); }
