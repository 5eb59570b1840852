#pragma once

#include "agents/CMAS_Agent.h"

class CLog3DManager;

// The referee's whistle: when the play mode of the current cycle changes into one a referee
// whistles for, it asks for "Whistle 03.wav" once.
class CAgentRefree : public CMAS_Agent {
public:
    CAgentRefree();

    void Update() override;

    // Whether a change into the play mode is whistled.
    static bool IsWhistled(int playMode);

    CLog3DManager* m_pLogManager = nullptr;
    int m_nLastPlayMode = 0;
};
