#pragma once
#include <cstdint>

#include "common/Point3D.h"
#include "render3d/CModel3D.h"

// The ring that marks the player touching the ball: it follows that player, turns slowly
// about the vertical axis and takes the colour of the player's state bits.
class CSelectMarker : public CModel3D {
public:
    CSelectMarker();

    using CModel3D::SetPosition;
    void SetPosition(const CPoint3D& position);
    // The colour index of the state bits: 4 white, 1 red, 3 green, 2 blue, 0 plain.
    static int ColorFromMode(int bits);
    // The texture name of a colour index.
    static const char* TextureName(int colour);
    // Spins, changes colour and draws; once a frame.
    void Update();

    std::uint32_t m_dwSpinTick;
    float m_fAngle = 0.0f;
    int m_nFollowedPlayer = -1;
    CPoint3D m_Position;
    int m_nWantedMode = 0;
    int m_nCurrentMode = 0;
};
