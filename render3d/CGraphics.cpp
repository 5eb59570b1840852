#include "render3d/CGraphics.h"

#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/RenderState.h"
#include "platform/MessageBox.h"
#include "render3d/CModel3D.h"
#include "render3d/EngineUtility.h"
#include "render3d/SceneLights.h"
#include "setup/CIniSection.h"

using namespace engine;

namespace {

constexpr RGBA kClearColour{203, 219, 232, 0};

void ShowEngineError(const char* format) {
    char text[80];
    std::snprintf(text, sizeof text, format, ErrorGet());
    platform::MessageBox(text, "Tavrinox", platform::MbOk | platform::MbIconError);
}

}  // namespace

CGraphics::CGraphics() { m_szWorldFile[0] = '\0'; }

CGraphics::~CGraphics() {
    DestroyWorld();
    EngineStop();
    EngineClose();
    EngineTerm();
}

int CGraphics::SetWorldFile(const char* path) {
    std::snprintf(m_szWorldFile, sizeof m_szWorldFile, "%s", path ? path : "");
    return 1;
}

int CGraphics::AttachPlugins() {
    if (!AttachWorldModule()) {
        platform::MessageBox("World plugin attach failed.");
        return 0;
    }
    if (!AttachFrameAnimationModule()) {
        platform::MessageBox("Frame animation plugin attach failed.");
        return 0;
    }
    if (!AttachBoneModule()) {
        platform::MessageBox("Bone plugin attach failed.");
        return 0;
    }
    return 1;
}

int CGraphics::RegisterImageFormats() { return RegisterImageFormat("bmp", BmpImageReader(), nullptr) ? 1 : 0; }

int CGraphics::Open(CCamera3D* viewCamera) {
    EngineInit();
    if (!AttachPlugins()) return 0;
    if (!EngineOpen(nullptr)) {
        ShowEngineError("Couldn't open engine , Error(%d)");
        return 0;
    }
    m_nVideoDevice = -1;
    m_nVideoMode = -1;
    {
        CIniSection ini("Tavrinox.ini", "Settings");
        m_nVideoDevice = ini.ReadInt("VideoDevice", -1);
        m_nVideoMode = ini.ReadInt("VideoMode", -1);
        if (m_nVideoDevice == -1 || m_nVideoMode == -1) platform::MessageBox("Select Video Mode with program Brenvik !!");
    }
    if (m_nVideoDevice == -1) m_nVideoDevice = GetCurrentSubSystem();
    if (m_nVideoMode == -1) m_nVideoMode = GetCurrentVideoMode();
    SetSubSystem(m_nVideoDevice);
    SetVideoMode(m_nVideoMode);
    if (!EngineStart()) {
        ShowEngineError("Couldn't start engine , Error(%d)");
        EngineClose();
        EngineTerm();
        return 0;
    }
    RegisterImageFormat("bmp", BmpImageReader(), nullptr);
    m_pCharset = CharSet::Create({200, 200, 200, 200}, {203, 219, 232, 0});
    if (!m_pCharset) return 0;
    ResourcesSetArenaSize(static_cast<std::size_t>(m_nRenderWidth) * m_nRenderHeight * 4);
    if (!viewCamera || !viewCamera->CreateCamera(m_nRenderWidth, m_nRenderHeight, 1)) return 0;
    viewCamera->SetFarClip(1000.0f);
    viewCamera->SetNearClip(2.0f);
    m_pWorld = LoadWorld(m_szWorldFile);
    if (!m_pWorld) {
        viewCamera->DestroyCamera();
        return 0;
    }
    CameraAddToWorld(m_pWorld.get(), viewCamera->GetCamera()->GetCamera());
    viewCamera->Resize(0.7f);
    CreateLights(m_pWorld.get());
    SetAmbientLightsWorld(1);
    RegisterImageFormats();
    return 1;
}

void CGraphics::OffsetClumpByWorldOrigin(CModel3D* model) {
    if (model && model->GetClump()) ClumpOffsetByWorldOrigin(m_pWorld.get(), model->GetClump());
}

void CGraphics::ReplaceTexture(const std::string& folder, const std::string& oldName, const std::string& newName) {
    TextureFindOrRead(folder, newName, "");
    WorldReplaceTexture(m_pWorld.get(), folder.c_str(), oldName.c_str(), newName.c_str(), 0);
}

int CGraphics::RemoveCameraFromWorld(CRwCamera* camera) {
    if (!camera || !camera->GetCamera()) return 0;
    return CameraRemoveFromWorld(m_pWorld.get(), camera->GetCamera());
}

void CGraphics::BeginRender(CRwCamera* camera) {
    if (!camera || !camera->GetCamera()) return;
    Camera* c = camera->GetCamera();
    c->Clear(kClearColour, ClearImage | ClearZ);
    if (!c->BeginUpdate()) return;
    RenderStateSet(RsAlphaPrimitiveBuffer, 1);
    RenderStateSet(RsVertexAlphaEnable, 1);
    if (m_pWorld) m_pWorld->Render();
}

void CGraphics::EndRender(CRwCamera* camera) {
    if (!camera || !camera->GetCamera()) return;
    Camera* c = camera->GetCamera();
    c->EndUpdate();
    if (!c->ShowRaster(nullptr, 0)) ErrorGet();
}

int CGraphics::DestroyWorld() {
    m_pCharset.reset();
    if (m_pWorld) DestroyLights(m_pWorld.get());
    m_pWorld.reset();
    return 1;
}
