/*
 * Places, turns, recolours and draws the selection model in Update, but only while a player is
 * followed. The texture is swapped when the wanted mode differs from the current one, on a spin
 * step.
 */
#include "scene/CSelectMarker.h"

#include <string>

#include "platform/TickCount.h"

namespace {

constexpr std::uint32_t kSpinInterval = 200;
constexpr float kSpinStep = 5.15f;

}  // namespace

CSelectMarker::CSelectMarker() : m_dwSpinTick(platform::GetTickCount()) {}

void CSelectMarker::SetPosition(const CPoint3D& position) {
    m_Position = position;
    SetPosition(position.x, position.y, position.z);
}

int CSelectMarker::ColorFromMode(int bits) {
    // The first match wins, so bits 0x44 give 4 and not 1.
    if (bits & (0x40 | 0x80)) return 4;
    if (bits & 0x04) return 1;
    if (bits & 0x02) return 3;
    if (bits & (0x20 | 0x10)) return 2;
    return 0;
}

const char* CSelectMarker::TextureName(int colour) {
    static const char* const kNames[5] = {"Select", "SelectRed", "SelectBlue", "SelectGreen", "SelectWhite"};
    return colour >= 0 && colour < 5 ? kNames[colour] : kNames[0];
}

void CSelectMarker::Update() {
    if (m_nFollowedPlayer == -1) return;
    const std::uint32_t now = platform::GetTickCount();
    if (now - m_dwSpinTick > kSpinInterval) {
        m_fAngle += kSpinStep;
        // Seventy steps of 5.15 make 360.5, which restarts at 0.
        if (m_fAngle >= 360.0f) m_fAngle = 0.0f;
        m_dwSpinTick = now;
        if (m_nWantedMode != m_nCurrentMode) {
            const std::string newName = TextureName(ColorFromMode(m_nWantedMode));
            // The texture to replace is found through the current mode, so m_nCurrentMode must
            // match what the model wears and changes only after the swap.
            ReplaceTexture(TextureName(ColorFromMode(m_nCurrentMode)), newName, newName + "Mask", 0);
            m_nCurrentMode = m_nWantedMode;
        }
    }
    CModel3D::SetPosition(m_Position.x, m_Position.y, m_Position.z);
    CModel3D::RotateY(m_fAngle);
    if (GetClump()) GetClump()->Render();
}
