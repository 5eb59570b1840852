#pragma once
#include <cstdint>
#include <string>

#include "agents/CMAS_Agent.h"

class CGraphics;
class CLog3DManager;

// The stands: swaps the spectators' texture of the stadium world through five pictures every
// half second, cheers once when the play mode turns into a goal kick or a goal, and keeps a
// crowd ambience loop playing, changing it now and then at random.
//
// The owner hands in the scene's engine handle (SetGraphics) and copies the scene's crowd
// animation option into m_bAnimate; the agent knows nothing of the scene itself.
class CAgentPublic : public CMAS_Agent {
public:
    static constexpr int kCrowdFrames = 5;
    static constexpr int kAmbienceLoops = 4;
    static constexpr std::uint32_t kTexturePeriod = 500;
    static constexpr std::uint32_t kAmbiencePeriod = 15000;
    static constexpr std::uint32_t kAmbienceOverlap = 5000;

    CAgentPublic();

    void SetGraphics(CGraphics* graphics) { m_pGraphics = graphics; }
    void Update() override;

    // The reaction sound of a play mode, or null when the crowd does not react to it.
    static const char* ReactionFile(int playMode);
    static const char* AmbienceFile(int index);

    CLog3DManager* m_pLogManager = nullptr;
    int m_nLastPlayMode = -1;
    int m_nLastCheerCycle = -1;
    int m_nAmbience = -1;
    int m_nPrevAmbience = -1;
    std::uint32_t m_dwAmbienceTick = 0;
    std::uint32_t m_dwAmbienceChangeTick = 0;
    int m_bAnimate = 0;
    int m_nCrowdFrame = 0;
    std::string m_strCrowdTexture = "crowd2";
    std::uint32_t m_dwTextureTick = 0;
    CGraphics* m_pGraphics = nullptr;

private:
    void AnimateCrowd(std::uint32_t now);
    void Cheer();
    void Ambience(std::uint32_t now);

    std::string m_strNextTexture;
};
