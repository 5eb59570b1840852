#pragma once

class CMAS_World;

// The world's display environment: the base of the stadium scene.
class CMAS_Environment {
public:
    CMAS_Environment() = default;
    virtual ~CMAS_Environment() = default;
    CMAS_Environment(const CMAS_Environment&) = delete;
    CMAS_Environment& operator=(const CMAS_Environment&) = delete;

    // Loads what the environment draws; the stadium scene overrides it.
    virtual void LoadModels() {}

    CMAS_World* m_pWorld = nullptr;
    int m_bEnabled = 0;
};
