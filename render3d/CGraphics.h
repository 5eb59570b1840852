#pragma once
#include <memory>

#include "engine/CharSet.h"
#include "engine/World.h"
#include "render3d/CCamera3D.h"
#include "render3d/CRwCamera.h"

class CModel3D;

// The monitor's handle on the 3D engine: start-up in the stored device and mode, the
// 800 x 600 camera raster, the stadium world with its lights, the frame, shut-down.
class CGraphics {
public:
    CGraphics();
    ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    int SetWorldFile(const char* path);
    int Open(CCamera3D* viewCamera);
    int AttachPlugins();
    int RegisterImageFormats();
    void OffsetClumpByWorldOrigin(CModel3D* model);
    void ReplaceTexture(const std::string& folder, const std::string& oldName, const std::string& newName);
    int RemoveCameraFromWorld(CRwCamera* camera);
    void BeginRender(CRwCamera* camera);
    void EndRender(CRwCamera* camera);
    int DestroyWorld();

    engine::World* GetWorld() const { return m_pWorld.get(); }
    const char* GetWorldFile() const { return m_szWorldFile; }
    int GetVideoDevice() const { return m_nVideoDevice; }
    int GetVideoMode() const { return m_nVideoMode; }
    int GetRenderWidth() const { return m_nRenderWidth; }
    int GetRenderHeight() const { return m_nRenderHeight; }
    engine::CharSet* GetCharset() const { return m_pCharset.get(); }

private:
    std::unique_ptr<engine::World> m_pWorld;
    char m_szWorldFile[200];
    int m_nVideoDevice = -1;
    int m_nVideoMode = -1;
    int m_nRenderWidth = 800;
    int m_nRenderHeight = 600;
    std::unique_ptr<engine::CharSet> m_pCharset;
};
