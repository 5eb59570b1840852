/*
 * Draws the heads-up display over the finished 3D picture, one method per element, called by
 * RenderFrame between BeginRender and EndRender. Time, message and score are read from the log at
 * its cursor cycle, the statistics from the director's current record, and the debug line from the
 * world, camera and agents. Each method returns without drawing when its option is off or its data
 * is missing, except the credit line, which has no condition. The message text with its mode and
 * tick, and the blink state, last from frame to frame; the rest is worked out anew.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "agents/CAgentBall.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"
#include "matchdata/CLog3DManager.h"
#include "matchdata/DisplayRecords.h"
#include "platform/TickCount.h"
#include "scene/CStadiumScene.h"

namespace {

// PrintText's colour word: red in the low byte, then green, blue and alpha.
constexpr unsigned Rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    // Rgba(255, 247, 153) gives 0xFF99F7FF: alpha on top, then blue, green and red.
    return r | g << 8 | b << 16 | a << 24;
}

constexpr int kAlignLeft = 2, kAlignCentre = 1, kAlignRight = 3;
constexpr int kScoreFont = 5, kCharsetSlot = 9;
// These words for RenderText have no alpha byte and put red first: 0xFFF799 holds the same 255,
// 247, 153 as kMessageColour. Don't swap them with the Rgba words for PrintText.
constexpr unsigned kLeftTeamColour = 0x2981FF, kRightTeamColour = 0xFFAD3E, kScoreColour = 0xFFF799;
constexpr unsigned kWhite = Rgba(255, 255, 255);
constexpr unsigned kMessageColour = Rgba(255, 247, 153);
constexpr unsigned kLightBlue = Rgba(193, 218, 255), kLightOrange = Rgba(255, 206, 149);
constexpr engine::RGBA kDebugText{10, 30, 96, 255}, kDebugBackground{67, 181, 253, 255};
constexpr int kPlayingOn = 3;
constexpr std::uint32_t kMessageHold = 2000, kBlinkInterval = 400;
constexpr int kBottomLine = 568;
constexpr int kMessageX = 120;
constexpr int kCellX[3] = {599, 649, 707};
// The length of this text also sets kMessageColumns: each letter added here takes one column from
// the message line.
constexpr char kCreditLine[] = "Tavrinox";
constexpr int kCreditRight = 784;
// The message line keeps one glyph clear of the credit line on its row: a longer text is cut
// and ends in an ellipsis.
constexpr std::size_t kMessageColumns =
    (kCreditRight - (sizeof kCreditLine - 1) * engine::CharSet::kGlyphWidth - kMessageX) / engine::CharSet::kGlyphWidth - 1;
constexpr char kEllipsis[] = "...";

// The debug line's read-outs (at most 255 characters) and the second text, always empty.
char g_szDebugStatus[256];
const char g_szDebugExtra[] = "";
int g_bReplayBlink = 0;
std::uint32_t g_dwReplayBlinkTick = 0;

// A cycle without a record counts as mode 1 at cycle 0 and as played on at any later cycle.
int PlayModeOf(const CCycleInfo* info, int cycle) {
    if (!info) return cycle == 0 ? 1 : kPlayingOn;
    return info->m_nPlayMode;
}

// Cuts a message line that would run into the credit line.
void FitMessageLine(std::string& text) {
    if (text.size() <= kMessageColumns) return;
    // The sizeof counts the terminator, hence the minus one. If 60 columns were allowed, a text of
    // 61 would keep 57 characters and gain three dots, 60 in all; a text of exactly 60 stays
    // whole.
    text.resize(kMessageColumns - (sizeof kEllipsis - 1));
    text += kEllipsis;
}

}  // namespace

void CStadiumScene::DrawDebugInfo() {
    if (!m_pWorld) return;
    // The blocks below write to the same buffer from its start, so with several debug options on
    // only the last one that writes is seen: ball over communication over rendering over camera.
    g_szDebugStatus[0] = '\0';
    constexpr std::size_t size = sizeof g_szDebugStatus;
    CAgentCameraman* cameraman = m_pDirector ? m_pDirector->GetCurrentCamera() : nullptr;
    if (m_RenderOptions[OPT_DEBUG_CAMERA] && cameraman && m_pCamera) {
        const CPoint3D& p = m_pCamera->GetPosition();
        std::snprintf(g_szDebugStatus, size,
                      "PosXYZ=(%6.2f,%6.2f,%6.2f) Far=%6.1f Near=%5.1f Pan=%6.1f Tilt=%6.1f Zoom=%6.1f",
                      double(p.x), double(p.y), double(p.z), double(m_pCamera->GetFarClip()),
                      double(m_pCamera->GetNearClip()), double(cameraman->GetPan()), double(cameraman->GetTilt()),
                      double(cameraman->GetZoom()));
    }
    if (m_RenderOptions[OPT_DEBUG_RENDERING]) {
        int rendered[2] = {0, 0};
        for (int team = 0; team < 2; ++team) {
            const int type = team == 0 ? AGENT_TEAM_A : AGENT_TEAM_B;
            // FindNextAgent is given only the type, so the world keeps the place in the walk;
            // don't start another search for that type inside this loop.
            for (CMAS_Agent* a = m_pWorld->FindFirstAgent(type); a; a = m_pWorld->FindNextAgent(type))
                if (a->m_bActive) ++rendered[team];
        }
        std::snprintf(g_szDebugStatus, size, "Render Team A=%i Render Team B=%i", rendered[0], rendered[1]);
    }
    if (m_RenderOptions[OPT_DEBUG_COMMUNICATION])
        std::snprintf(g_szDebugStatus, size, "Total msgs to process %i / Max %i ", m_pWorld->GetQueuedCount(),
                      m_pWorld->GetMaxQueued());
    if (m_RenderOptions[OPT_DEBUG_BALL]) {
        // Without a ball agent the text of an earlier block stays in the buffer.
        if (auto* ball = static_cast<CAgentBall*>(m_pWorld->FindFirstAgent(AGENT_BALL))) {
            const CPoint3D p = ball->GetPosition();
            // The field position has two coordinates, and its y is printed as the server's Z.
            std::snprintf(g_szDebugStatus, size, "Ball pos3D XYZ(%7.2f,%7.2f,%7.2f) server XZ(%7.2f,%7.2f) ",
                          double(p.x), double(p.y), double(p.z), double(ball->m_FieldPos.x),
                          double(ball->m_FieldPos.y));
        }
    }
    char line[320];
    if (m_RenderOptions[OPT_DEBUG_FRAME_RATE])
        std::snprintf(line, sizeof line, " FPS:%03d %s %s", static_cast<int>(m_pWorld->GetFrameRate()),
                      g_szDebugStatus, g_szDebugExtra);
    else
        std::snprintf(line, sizeof line, " %s %s", g_szDebugStatus, g_szDebugExtra);
    // With no read-out and no frame rate the line is just two spaces, and drawing it would leave
    // an empty coloured box. A frame rate alone already makes ten characters.
    if (std::strlen(line) <= 3) return;
    m_Graphics.SetFontAlign(kCharsetSlot, kAlignLeft);
    m_Graphics.PrintCharsetText(line, 12, 12, kDebugText, kDebugBackground);
}

void CStadiumScene::DrawReplayBlink(CRwCamera* camera) {
    if (!m_RenderOptions[OPT_REPLAY]) return;
    const std::uint32_t now = platform::GetTickCount();
    // The logo is shown for one interval and hidden for the next. The state is kept outside the
    // class and is not reset when a replay ends, so a new replay may begin in either phase.
    if (now - g_dwReplayBlinkTick > kBlinkInterval) {
        g_bReplayBlink = !g_bReplayBlink;
        g_dwReplayBlinkTick = now;
    }
    if (g_bReplayBlink) m_Graphics.DrawReplayLogo(camera, 662, 15);
}

void CStadiumScene::DrawTimeAndPlayMode(engine::Camera* camera) {
    (void)camera;
    if (!m_RenderOptions[OPT_MESSAGES] || !m_pLogManager || !m_pLogManager->m_bLoaded) return;
    const int k = m_pLogManager->m_nCursor;
    if (!m_pLogManager->GetBallState(k)) return;
    CCycleInfo* info = m_pLogManager->GetCycleInfo(k);
    const int mode = PlayModeOf(info, k);
    CCycleInfo::PlayModeNumber number;
    const char* name = CCycleInfo::PlayModeName(mode, number);

    const std::uint32_t now = platform::GetTickCount();
    // A tick of 0 means that no message is being held. While one is held, only a higher play mode
    // other than kPlayingOn may replace it, and that restarts the hold: with mode 4 on show, 6
    // takes over at once but 2 has to wait.
    if (m_dwHudMessageTick != 0) {
        if (mode > m_nHudMessageMode && mode != kPlayingOn) {
            m_strHudMessage = name;
            FitMessageLine(m_strHudMessage);
            m_nHudMessageMode = mode;
            m_dwHudMessageTick = now;
        }
    } else {
        m_strHudMessage = "- ";
        // The line shows the referee's calls of a cycle played on, never the players' says
        // or the commands they sent (the command board).
        const std::string_view calls = info ? info->m_strRefereeCalls.view() : std::string_view();
        if (mode == kPlayingOn && !calls.empty()) {
            char number[8];
            std::snprintf(number, sizeof number, "%i ", kMessageBoard);
            m_strHudMessage += number;
            // Only what fits is taken.
            m_strHudMessage.append(calls.substr(0, kMessageColumns + 1));
        } else {
            // A fresh message starts with a dash, while one that replaces a held message shows the
            // bare name.
            m_strHudMessage += name;
        }
        FitMessageLine(m_strHudMessage);
        m_nHudMessageMode = mode;
        m_dwHudMessageTick = now;
    }
    // Only the tick is cleared. The old text is still drawn in this frame, and the next call
    // composes a new one. A message made at 10000 is held through 12000 and let go at 12001.
    if (now - m_dwHudMessageTick > kMessageHold) m_dwHudMessageTick = 0;

    char time[32];
    std::snprintf(time, sizeof time, "TIME: [%4i]", k);
    // The slot's alignment is shared: DrawStats leaves it centred and DrawCredits right-aligned,
    // so each method sets its own before printing.
    m_Graphics.SetFontAlign(kCharsetSlot, kAlignLeft);
    m_Graphics.PrintText(time, 10, kBottomLine, kWhite);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // letters outside ASCII can have. Repeating this on a held message changes nothing.
    for (char& c : m_strHudMessage) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_Graphics.PrintText(m_strHudMessage.c_str(), kMessageX, kBottomLine, kMessageColour);
}

void CStadiumScene::DrawStats(CRwCamera* camera) {
    if (!m_pDirector || !camera || !camera->GetCamera() || !m_pDirector->m_bShowStats) return;
    const StatsRecord* record = m_pDirector->m_pStatsRecord;
    if (!record) return;
    // Without a log the first-half layout is used.
    const bool firstHalf = !m_pLogManager || m_pLogManager->m_bFirstHalf == 1;
    const unsigned colourA = firstHalf ? kLightBlue : kLightOrange;
    const unsigned colourB = firstHalf ? kLightOrange : kLightBlue;
    // The teams swap rows in the second half and the colours swap with them, so team 0 is light
    // blue in both halves and team 1 light orange.
    const int* upper = record->m_nTeamPercent[firstHalf ? 0 : 1];
    const int* lower = record->m_nTeamPercent[firstHalf ? 1 : 0];

    struct Row {
        const int* percent;
        int y;
        unsigned colour;
    };
    Row rows[2];
    int rowCount = 0;
    char title[64];
    if (record->m_nDisplayMode == 2) {
        // Entries 0 to 2 are the zones printed in the cells below; entry 3 is the team's figure
        // for the title.
        std::snprintf(title, sizeof title, "%2d%c  Ball Possession  %2d%c", upper[3], '%', lower[3], '%');
        rows[rowCount++] = {upper, 71, colourA};
        rows[rowCount++] = {lower, 129, colourB};
    } else if (record->m_nDisplayMode == 3) {
        std::snprintf(title, sizeof title, "Ball Localization");
        rows[rowCount++] = {record->m_nZonePercent, 96, kWhite};
    } else {
        // Any other display mode leaves before the panel is drawn, so no empty panel appears.
        return;
    }
    m_Graphics.DrawStatsPanel(camera, title, 544, 36);
    m_Graphics.SetFontAlign(kCharsetSlot, kAlignCentre);
    for (int r = 0; r < rowCount; ++r) {
        for (int zone = 0; zone < 3; ++zone) {
            char cell[16];
            std::snprintf(cell, sizeof cell, "%2d%c", rows[r].percent[zone], '%');
            m_Graphics.PrintText(cell, kCellX[zone], rows[r].y, rows[r].colour);
        }
    }
}

void CStadiumScene::DrawScore(engine::Camera* camera) {
    if (!m_RenderOptions[OPT_SCORE] || !m_pLogManager || !m_pLogManager->m_bLoaded) return;
    const int k = m_pLogManager->m_nCursor;
    if (!m_pLogManager->GetBallState(k)) return;
    const CTeamInfo* left = m_pLogManager->GetTeamInfo(0, k);
    const CTeamInfo* right = m_pLogManager->GetTeamInfo(1, k);
    // Names are read from cycle 0, scores from the cursor's cycle. A missing record gives an empty
    // name or a score of 0.
    const CTeamInfo* leftNames = m_pLogManager->GetTeamInfo(0, 0);
    const CTeamInfo* rightNames = m_pLogManager->GetTeamInfo(1, 0);
    const int scoreL = left ? left->m_nScore : 0, scoreR = right ? right->m_nScore : 0;
    const char* nameL = leftNames ? leftNames->m_szName : "";
    const char* nameR = rightNames ? rightNames->m_szName : "";

    const bool firstHalf = m_pLogManager->m_bFirstHalf == 1;
    char score[32];
    // With team 0 leading 2 to 1 this reads "2 - 1" in the first half and "1 - 2" in the second,
    // when names and colours change sides too.
    std::snprintf(score, sizeof score, " %2i - %-2i ", firstHalf ? scoreL : scoreR, firstHalf ? scoreR : scoreL);
    const char* first = firstHalf ? nameL : nameR;
    const char* second = firstHalf ? nameR : nameL;
    const unsigned firstColour = firstHalf ? kLeftTeamColour : kRightTeamColour;
    const unsigned secondColour = firstHalf ? kRightTeamColour : kLeftTeamColour;

    m_Graphics.SetFontAlign(kScoreFont, kAlignLeft);
    int x = 16;
    m_Graphics.RenderText(camera, first, x, 55, firstColour, kScoreFont);
    // Each part starts where the one before it ends. With widths of 100 and 60 the score would
    // start at 116 and the second name at 176.
    x += m_Graphics.GetTextWidth(kScoreFont, first);
    m_Graphics.RenderText(camera, score, x, 55, kScoreColour, kScoreFont);
    x += m_Graphics.GetTextWidth(kScoreFont, score);
    m_Graphics.RenderText(camera, second, x, 55, secondColour, kScoreFont);
}

void CStadiumScene::DrawCredits() {
    m_Graphics.SetFontAlign(kCharsetSlot, kAlignRight);
    m_Graphics.PrintText(kCreditLine, kCreditRight, kBottomLine, kWhite);
}
