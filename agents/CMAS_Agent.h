#pragma once
#include <string>

#include "common/Point3D.h"

class CMAS_Message;
class CMAS_World;

// Agent types.
enum CMAS_AgentType : int {
    AGENT_PLAYER = 1,
    AGENT_TEAM_A = 2,
    AGENT_TEAM_B = 3,
    AGENT_DIRECTOR = 4,
    AGENT_CAMERAMAN = 5,
    AGENT_BALL = 6,
    AGENT_PUBLIC = 7,
    AGENT_REFREE = 10,
    AGENT_STATES = 11,
};

// The base of everything that acts in the stadium: a named, typed object with a position and
// a heading, registered in at most one world.
class CMAS_Agent {
public:
    static constexpr int kStateKick = 0x02;

    CMAS_Agent() = default;
    virtual ~CMAS_Agent() { m_bActive = 0; }
    CMAS_Agent(const CMAS_Agent&) = delete;
    CMAS_Agent& operator=(const CMAS_Agent&) = delete;

    virtual void SetActive(int active) { m_bActive = active; }
    virtual float GetAngle() { return m_fAngle; }
    virtual void SetAngle(float degrees) { m_fAngle = degrees; }
    virtual void SetPosition(const CPoint3D& p) { m_Position = p; }
    virtual void SetPositionXYZ(float x, float y, float z) { m_Position = CPoint3D(x, y, z); }
    virtual CPoint3D GetPosition() { return m_Position; }
    virtual float GetX() { return m_Position.x; }
    virtual float GetY() { return m_Position.y; }
    virtual float GetZ() { return m_Position.z; }
    // Runs on the message-delivery thread, under the world's lock.
    virtual void ProcessMessage(CMAS_Message* message) { (void)message; }
    virtual void Draw() {}
    virtual void Update() {}

    void SetName(const std::string& name) { m_strName = name; }

    std::string m_strName;
    int m_nType = 0;
    float m_fAngle = 0.0f;
    CPoint3D m_Position{0.0f, 0.0f, 0.0f};
    int m_nState = 0;
    int m_bActive = 0;
    int m_nIndex = 0;
    CMAS_World* m_pWorld = nullptr;
};
