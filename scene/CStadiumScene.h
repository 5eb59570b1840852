#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "agents/CMAS_Environment.h"
#include "render3d/CCamera3D.h"
#include "render3d/CCoronas.h"
#include "render3d/CGraphics.h"
#include "render3d/CModel3D.h"
#include "render3d/CSkyModel3D.h"
#include "scene/CHudFrameAnim.h"
#include "scene/CSelectMarker.h"

class CAgentCameraman;
class CAgentDirector;
class CLog3DManager;

// The render options the menus switch, by index into CStadiumScene::m_RenderOptions.
enum RenderOption : int {
    OPT_CORONAS = 0,
    OPT_PUBLIC_ANIMATION = 1,
    OPT_SKY_ANIMATION = 2,
    OPT_FLARE = 3,
    OPT_SCORE = 4,
    OPT_MESSAGES = 5,
    OPT_GRASS1 = 6,
    OPT_GRASS2 = 7,
    OPT_GRASS3 = 8,
    OPT_STATS_POSSESSION = 9,
    OPT_STATS_LOCALIZATION = 10,
    OPT_STATS_AUTO = 11,
    OPT_REPLAY = 12,
    OPT_CAMERA_AUTO_ZOOM = 13,
    OPT_DEBUG_FRAME_RATE = 20,
    OPT_DEBUG_CAMERA = 21,
    OPT_DEBUG_RENDERING = 22,
    OPT_DEBUG_COMMUNICATION = 23,
    OPT_DEBUG_BALL = 24,
};

// The stadium: starts the engine, loads the world and the fixed models (sky, three grass
// kinds, two goals, the selection marker), owns the view camera, the coronas and the
// transition frame, and draws each frame in a fixed order. User-interface thread only.
class CStadiumScene : public CMAS_Environment {
public:
    static constexpr int kRenderOptions = 25;
    static constexpr unsigned kFrameColour = 0xFFF799;

    CStadiumScene();
    ~CStadiumScene() override;

    void LoadModels() override;
    void RenderFrame();
    void SetCameraFromAgent(CAgentCameraman* camera);
    void Release();

    // The grass drawn by the options: 2 when option 8 is set, else 1 when option 7 is, else 0.
    int ChosenGrass() const;
    CCamera3D* GetCamera() const { return m_pCamera.get(); }
    // Whether the flare file has been read in this process.
    static bool IsFlareLoaded();

    // The heads-up display over the 3D frame, on the 800 x 600 raster.
    void DrawDebugInfo();
    void DrawReplayBlink(CRwCamera* camera);
    void DrawTimeAndPlayMode(engine::Camera* camera);
    void DrawStats(CRwCamera* camera);
    void DrawScore(engine::Camera* camera);
    void DrawCredits();

    CGraphics m_Graphics;
    std::unique_ptr<CHudFrameAnim> m_pFrameAnim;
    int m_bLastReplay = 0;
    int m_RenderOptions[kRenderOptions];
    CLog3DManager* m_pLogManager = nullptr;
    CAgentDirector* m_pDirector = nullptr;
    std::string m_strHudMessage;
    int m_nHudMessageMode = 0;
    std::uint32_t m_dwHudMessageTick = 0;
    std::uint32_t m_dwCoronaTick = 0;
    std::unique_ptr<CCamera3D> m_pCamera;
    CSkyModel3D m_Sky;
    CCoronas m_Coronas;
    CModel3D m_Grass[3];
    CModel3D m_Goals[2];
    CSelectMarker m_Marker;

private:
    // Loads a model and moves it by the world's origin; false when it did not load.
    bool LoadModel(CModel3D& model, const char* fileName);
    void RenderFlare(engine::Camera* camera);
    void RenderTransition(CRwCamera* camera);
};
