/*
 * Builds the stadium, draws it frame by frame and takes it down again. LoadModels has to run
 * before a frame can appear, because RenderFrame gives up without a camera. RenderFrame draws
 * agents, fixed models, light effects, marker and heads-up display between BeginRender and
 * EndRender while holding the agent world's lock. The corona tick, the last replay flag and the
 * cached director carry over between frames.
 */
#include "scene/CStadiumScene.h"

#include <glm/glm.hpp>
#include <mutex>
#include <optional>

#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CMAS_World.h"
#include "engine/scene/Clump.h"
#include "platform/TickCount.h"
#include "render3d/LensFlare.h"
#include "scene/GlobalPointers.h"

namespace {

constexpr std::uint32_t kCoronaInterval = 150;
// The flare advances by this fixed step on each frame that draws it, the coronas only when
// kCoronaInterval has passed; neither is given the measured time.
constexpr float kEffectTimeStep = 10.0f;
constexpr float kLightHeight = 234.0f;

struct CoronaPlace {
    float x, z, size;
};
// Two rows of five at z 597 and 877, with x from 809 to 1089 in steps of 70. Midway between the
// rows is z 737, the line both goals stand on.
constexpr CoronaPlace kCoronaPlaces[CCoronas::kCount] = {
    {949, 597, 125}, {949, 877, 110}, {1019, 597, 90},  {1019, 877, 110}, {879, 597, 115},
    {879, 877, 120}, {1089, 597, 160}, {1089, 877, 160}, {809, 597, 160}, {809, 877, 165},
};

constexpr const char* kGrassFiles[3] = {"models/Relvado01.Dff", "models/Relvado02.Dff", "models/Relvado03.Dff"};
// The side edges have 360 pixels to travel to the inner rectangle, 18 times kFrameStep, and the
// top and bottom edges 260, 13 times.
constexpr HudRect kFrameOuter{20, 20, 780, 580};
constexpr HudRect kFrameInner{380, 280, 420, 320};
constexpr int kFrameStep = 20;
constexpr std::uint32_t kFrameInterval = 1;

const glm::vec3 kSunPosition{500.0f, 100.0f, 300.0f};

// The flare file is read at most once per process.
bool g_bFlareLoaded = false;

// LoadModels carries on when a model file fails to load, so a model without a clump is skipped
// here.
void RenderModel(const CModel3D& model) {
    if (model.GetClump()) model.GetClump()->Render();
}

}  // namespace

CStadiumScene::CStadiumScene() {
    // The array has no initialiser in the class, so every option must be cleared before the
    // defaults are switched on.
    for (int& option : m_RenderOptions) option = 0;
    for (int on : {OPT_CORONAS, OPT_PUBLIC_ANIMATION, OPT_SKY_ANIMATION, OPT_FLARE, OPT_SCORE, OPT_MESSAGES,
                   OPT_GRASS3, OPT_STATS_AUTO, OPT_REPLAY, OPT_CAMERA_AUTO_ZOOM})
        m_RenderOptions[on] = 1;
    SetScene(this);
}

CStadiumScene::~CStadiumScene() {
    if (m_pCamera) Release();
}

bool CStadiumScene::IsFlareLoaded() { return g_bFlareLoaded; }

bool CStadiumScene::LoadModel(CModel3D& model, const char* fileName) {
    if (!model.Load(fileName)) return false;
    m_Graphics.OffsetClumpByWorldOrigin(&model);
    return true;
}

void CStadiumScene::LoadModels() {
    m_pCamera = std::make_unique<CCamera3D>();
    m_Graphics.SetWorldFile("models/stadium.bsp");
    m_Graphics.Open(m_pCamera.get());
    m_pFrameAnim = std::make_unique<CHudFrameAnim>(&m_Graphics);

    m_Coronas.SetPath("./textures/");
    m_Coronas.Init(m_Graphics.GetWorld());
    m_Coronas.EnableAll(0);
    for (int i = 0; i < CCoronas::kCount; ++i)
        m_Coronas.SetCorona(i, kCoronaPlaces[i].x, kLightHeight, kCoronaPlaces[i].z, kCoronaPlaces[i].size);

    LoadModel(m_Sky, "models/sky.dff");
    if (LoadModel(m_Goals[0], "models/Baliza.Dff")) m_Goals[0].SetPosition(790.18384f, 121.3f, 737.0f);
    if (LoadModel(m_Goals[1], "models/Baliza.Dff")) {
        m_Goals[1].SetPosition(1110.72937f, 121.3f, 737.0f);
        m_Goals[1].RotateY(180.0f);
    }
    LoadModel(m_Marker, "models/select.dff");
    for (int i = 0; i < 3; ++i) LoadModel(m_Grass[i], kGrassFiles[i]);
}

int CStadiumScene::ChosenGrass() const {
    if (m_RenderOptions[OPT_GRASS3] == 1) return 2;
    if (m_RenderOptions[OPT_GRASS2] == 1) return 1;
    return 0;
}

void CStadiumScene::RenderFrame() {
    if (!m_bEnabled) return;
    // Rendering reads the agents, which the delivery thread writes.
    std::optional<std::lock_guard<std::recursive_mutex>> lock;
    // The guard sits in an optional so that a scene without a world takes no lock; it is released
    // on every way out, early returns included.
    if (m_pWorld) lock.emplace(m_pWorld->GetLock());

    // The director is looked up until found, then kept. Once it is known, a frame without a
    // current cameraman is not drawn at all.
    if (!m_pDirector) {
        if (m_pWorld) m_pDirector = static_cast<CAgentDirector*>(m_pWorld->FindFirstAgent(AGENT_DIRECTOR));
    } else if (!m_pDirector->GetCurrentCamera()) {
        return;
    }

    const std::uint32_t now = platform::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. With the last update at 1000,
    // 1150 is not yet due and 1151 is.
    const bool coronaDue = now - m_dwCoronaTick > kCoronaInterval;
    if (coronaDue) m_dwCoronaTick = now;

    CRwCamera* cameraObject = m_pCamera ? m_pCamera->GetCamera() : nullptr;
    engine::Camera* camera = cameraObject ? cameraObject->GetCamera() : nullptr;
    if (!camera) return;
    m_Graphics.BeginRender(cameraObject);

    // The agents' models are drawn grouped by texture: most players share their team's.
    engine::ClumpBatchBegin();
    if (m_pWorld) m_pWorld->DrawAgents();
    engine::ClumpBatchEnd();

    RenderModel(m_Sky);
    if (m_RenderOptions[OPT_SKY_ANIMATION]) m_Sky.Animate();
    RenderModel(m_Grass[ChosenGrass()]);
    RenderModel(m_Goals[0]);
    RenderModel(m_Goals[1]);

    if (m_RenderOptions[OPT_CORONAS]) {
        if (coronaDue) m_Coronas.Update(camera, kEffectTimeStep);
        m_Coronas.Render(camera);
    }
    if (m_RenderOptions[OPT_FLARE]) RenderFlare(camera);

    m_Marker.Update();

    DrawDebugInfo();
    if (m_pDirector) {
        if (m_pDirector->m_bReplaying) {
            DrawReplayBlink(cameraObject);
        } else {
            DrawTimeAndPlayMode(camera);
            DrawStats(cameraObject);
            DrawScore(camera);
        }
        RenderTransition(cameraObject);
    }
    DrawCredits();

    m_Graphics.EndRender(cameraObject);
}

void CStadiumScene::RenderFlare(engine::Camera* camera) {
    if (!g_bFlareLoaded) {
        LensFlareLoad(&g_LensFlare, "misc\\flares.dat");
        g_LensFlare.sunPosition = kSunPosition;
        // The direction is the position scaled to length 1: (500, 100, 300) has length about 591.6
        // and gives about (0.845, 0.169, 0.507).
        g_LensFlare.sunDirection = glm::normalize(kSunPosition);
        g_bFlareLoaded = true;
    }
    LensFlareUpdate(&g_LensFlare, camera, kEffectTimeStep);
    LensFlareGlare(&g_LensFlare);
    LensFlareRender(&g_LensFlare, camera);
}

void CStadiumScene::RenderTransition(CRwCamera* camera) {
    if (!m_pFrameAnim) return;
    const int replaying = m_pDirector->m_bReplaying;
    // The animation is set only on the frame where the replay flag changes; setting it every frame
    // would restart it. The caller must have checked m_pDirector.
    if (replaying != m_bLastReplay)
        m_pFrameAnim->Set(kFrameOuter, kFrameInner, replaying ? 1 : 2, kFrameStep, kFrameInterval);
    m_pFrameAnim->StepAndDraw(camera, kFrameColour);
    m_bLastReplay = replaying;
}

void CStadiumScene::SetCameraFromAgent(CAgentCameraman* camera) {
    if (!camera || !m_pCamera) return;
    m_pCamera->SetPosition(camera->GetPosition());
    m_pCamera->Pan(camera->GetPan());
    m_pCamera->Tilt(camera->GetTilt());
    m_pCamera->SetViewWindow(camera->GetZoom());
}

void CStadiumScene::Release() {
    if (m_pCamera) {
        // The camera leaves the world before it is destroyed, and the coronas, which were set up
        // with the world, go before the world does.
        m_Graphics.RemoveCameraFromWorld(m_pCamera->GetCamera());
        m_pCamera->DestroyCamera();
        m_pCamera.reset();
    }
    LensFlareRelease(&g_LensFlare);
    m_Coronas.Release();
    m_Graphics.DestroyWorld();
    m_pFrameAnim.reset();
}
