#pragma once
#include <cstdint>

#include "agents/CMAS_Agent.h"
#include "agents/CMotionInterpolator.h"
#include "common/Box.h"
#include "common/Point2D.h"
#include "render3d/CModel3D.h"

// The ball: glides between the cycles' positions and draws its model. Its calls from the
// user-interface thread and the message-delivery thread are serialised by the world's lock.
class CAgentBall : public CMAS_Agent {
public:
    CAgentBall();

    int LoadModel(const char* file);
    void SetNewPosition(const CPoint3D& position, float direction);
    void ProcessMessage(CMAS_Message* message) override;
    void Draw() override;
    void Update() override;

    CPoint2D m_FieldPos{0.0f, 0.0f};
    CModel3D m_Model;
    int m_bWireMesh = 0;
    int m_bBoundingBox = 0;
    CBox3D m_Box;
    std::uint32_t m_nBoxTick = 0;
    CMotionInterpolator m_Motion;
};
