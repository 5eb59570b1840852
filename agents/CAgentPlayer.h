#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "agents/CMAS_Agent.h"
#include "agents/CMotionInterpolator.h"
#include "common/Box.h"
#include "common/Triangle2D.h"
#include "render3d/CBodyAnim3D.h"
#include "render3d/CModel3D.h"
#include "render3d/CRwAnimObject.h"

// One player on the pitch: its dressed model, glides between cycles, picks the body animation
// that fits its speed and kicks, and hides outside the director's view triangle. Its calls
// from the user-interface thread and the message-delivery thread are serialised by the world's
// lock.
class CAgentPlayer : public CMAS_Agent {
public:
    CAgentPlayer();
    ~CAgentPlayer() override;

    int Init(const char* modelFile, int shirt);
    int SetNumberTexture(int shirt, const std::string& oldTexture, const std::string& numberBase);
    void SetNewPosition(const CPoint3D& position, float direction, int state);
    int ChooseAnimation();
    int RefreshBox();
    void ProcessMessage(CMAS_Message* message) override;
    void Draw() override;
    void Update() override;

    int m_nShirt = 0;
    CModel3D m_Model;
    CPoint3D m_OldField{0.0f, 0.0f, 0.0f};
    CPoint3D m_NewField{0.0f, 0.0f, 0.0f};
    std::uint32_t m_nSampleMs = 0;
    std::uint32_t m_nSampleTick = 0;
    CMAS_Agent* m_pBall = nullptr;
    std::unique_ptr<CRwAnimObject> m_pAnimObject;
    std::unique_ptr<CBodyAnim3D> m_pBodyAnim;
    int m_bWireMesh = 0;
    int m_bBoundingBox = 0;
    CBox3D m_Box;
    std::uint32_t m_nBoxTick = 0;
    CMotionInterpolator m_Motion;
    CTriangle2D* m_pViewTriangle = nullptr;
    std::uint32_t m_nTriangleTick = 0;

private:
    bool m_bNewCycle = false;  // a cycle came since the last update: its kick may sound
};
