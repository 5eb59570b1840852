#pragma once
#include <memory>
#include <string>

#include "engine/twod/CharSet.h"
#include "engine/twod/Font.h"
#include "engine/twod/Path.h"
#include "engine/render/Raster.h"
#include "engine/twod/Toolkit2D.h"
#include "engine/scene/World.h"
#include "render3d/CCamera3D.h"
#include "render3d/CRwCamera.h"

class CModel3D;

// The monitor's handle on the 3D engine: start-up in the stored device and mode, the
// 800 x 600 camera raster, the stadium world with its lights, the frame, shut-down; and the
// 2D drawing over the frame: text in fonts and in the debug character set, bitmaps and
// rectangle outlines, at pixels of the camera raster (x from the left, y from the top).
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

    // Slots 0 to 9 keep an alignment: 1 centred on x, 3 right-aligned, else left-aligned.
    // Slots 0 to 7 hold the alignment of the font slot of the same number, 9 that of the
    // debug character set's text.
    int SetFontAlign(int slot, int align);
    int GetTextWidth(int slot, const char* text);
    // colour: 0xRRGGBB. (x, y) is where the base line starts (before alignment).
    void RenderText(engine::Camera* camera, const char* text, int x, int y, unsigned colour, int slot);
    // colour: red in the low byte, green next, blue above.
    int PrintText(const char* text, int x, int y, unsigned colour);
    int PrintCharsetText(const char* text, int x, int y, const engine::RGBA& foreground,
                         const engine::RGBA& background);
    // mode 0: fast copy; else through the mask, scaled into width x height unless both are 0.
    void DrawRaster(CRwCamera* camera, engine::Raster* raster, int x, int y, int width, int height, int mode);
    void DrawStatsPanel(CRwCamera* camera, const char* title, int x, int y);
    void DrawReplayLogo(CRwCamera* camera, int x, int y);
    void DrawRect(engine::Camera* camera, int left, int top, int right, int bottom, unsigned colour);

    engine::World* GetWorld() const { return m_pWorld.get(); }
    const char* GetWorldFile() const { return m_szWorldFile; }
    int GetVideoDevice() const { return m_nVideoDevice; }
    int GetVideoMode() const { return m_nVideoMode; }
    int GetRenderWidth() const { return m_nRenderWidth; }
    int GetRenderHeight() const { return m_nRenderHeight; }
    engine::CharSet* GetCharset() const { return m_pCharset.get(); }

private:
    // Colours the brush, makes the camera the toolkit's device camera at the layer depth and
    // pushes the transformation with the 800 x 600 metric; false when the camera is refused.
    bool BeginToolkit(engine::Camera* camera, unsigned colour);

    std::unique_ptr<engine::World> m_pWorld;
    char m_szWorldFile[200];
    int m_nVideoDevice = -1;
    int m_nVideoMode = -1;
    std::unique_ptr<engine::Raster> m_pReplayBitmap;
    std::unique_ptr<engine::toolkit2d::Font> m_pFonts[10];
    int m_nAlign[10] = {};
    std::unique_ptr<engine::toolkit2d::Brush> m_pBrush;
    // The rectangle outline's path, made at the first rectangle and reused.
    std::unique_ptr<engine::toolkit2d::Path> m_pRectPath;
    unsigned char m_bFontsLoaded = 0;
    int m_nRenderWidth = 800;
    int m_nRenderHeight = 600;
    std::unique_ptr<engine::CharSet> m_pCharset;
    // Buffers kept between calls: slot 3's text in upper case, the character set's text.
    std::string m_upperText, m_charsetText;
};
