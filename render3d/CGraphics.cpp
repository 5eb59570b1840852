/*
 * Starts the 3D engine with its camera and world, brackets the drawing of a frame, and puts text,
 * bitmaps and outlines over it. Open reads the path stored by SetWorldFile, so that call comes
 * first; the destructor releases the world and drawing objects before it shuts the engine down.
 * Toolkit drawing goes through BeginToolkit, whose pushed transformation the drawing method must
 * pop. The first RenderText call loads the fonts and makes the brush that DrawRect also uses,
 * while debug text and bitmaps go through the character set and the raster context.
 */
#include "render3d/CGraphics.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/twod/Path.h"
#include "engine/render/RasterContext.h"
#include "engine/render/RenderState.h"
#include "platform/MessageBox.h"
#include "render3d/CModel3D.h"
#include "render3d/EngineUtility.h"
#include "render3d/SceneLights.h"
#include "setup/CIniSection.h"

using namespace engine;
namespace tk = engine::toolkit2d;

namespace {

constexpr RGBA kClearColour{203, 219, 232, 0};

// Font slots 0 to 5 are read by the first text call; "sim20" belongs to slot 6 but is never
// read.
const char* const kFontNames[] = {"t14", "t16", "ftext", "gold", "fbigtxt", "sim24", "sim20"};
constexpr int kLoadedFonts = 6;
constexpr float kTextLineWidth = 0.05f;
constexpr float kRectLineWidth = 1.25f;
constexpr float kLayerDepth = 30.0f;

// The statistics panel's bitmap, one for the whole program.
std::unique_ptr<Raster> g_pStatsPanel;

// 0x102030 gives red 16, green 32, blue 48; the top byte is dropped and alpha is always 255.
RGBA FromRgbWord(unsigned c) {
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 255};
}

// The opposite byte order to FromRgbWord: 0x102030 gives red 48, green 32, blue 16.
RGBA FromColourWord(unsigned c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16), 255};
}

// Moves x left by the whole or half of the width for alignments 3 and 1.
int Align(int x, int width, int align) {
    // Integer division drops the odd pixel: x 100 with width 51 starts at 75 when centred and at
    // 49 when right-aligned.
    if (align == 1) return x - width / 2;
    if (align == 3) return x - width;
    return x;
}

// The format must hold exactly one %d, which receives the engine's error code; text beyond 79
// characters is cut off.
void ShowEngineError(const char* format) {
    char text[80];
    std::snprintf(text, sizeof text, format, ErrorGet());
    platform::MessageBox(text, "Tavrinox", platform::MbOk | platform::MbIconError);
}

}  // namespace

CGraphics::CGraphics() { m_szWorldFile[0] = '\0'; }

// Objects made through the engine go before EngineStop. The statistics panel is reset here
// because, as a global, it would otherwise outlive the engine.
CGraphics::~CGraphics() {
    DestroyWorld();
    for (auto& font : m_pFonts) font.reset();
    m_pBrush.reset();
    m_pRectPath.reset();
    m_pReplayBitmap.reset();
    g_pStatsPanel.reset();
    ForgetLoadedClump();
    EngineStop();
    EngineClose();
    EngineTerm();
}

// Keeps at most 199 characters and stores a null path as an empty string; the file itself is not
// touched until Open.
int CGraphics::SetWorldFile(const char* path) {
    std::snprintf(m_szWorldFile, sizeof m_szWorldFile, "%s", path ? path : "");
    return 1;
}

// Called by Open between EngineInit and EngineOpen; the first module that fails ends the sequence
// with its own message.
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

// The steps depend on each other: modules before EngineOpen, device and mode before EngineStart, a
// running engine before the camera and world are made. A 0 can come back with the engine partly
// up.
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
        // A mode this screen does not list (the setup program ran on another) is none chosen.
        if (m_nVideoMode < -1 || m_nVideoMode >= GetNumVideoModes()) m_nVideoMode = -1;
        // This is a notice, not a failure: start-up goes on with the current device or mode in
        // place of whichever value is still -1.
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
    // The cast makes the product a size_t: 800 x 600 x 4 = 1920000.
    ResourcesSetArenaSize(static_cast<std::size_t>(m_nRenderWidth) * m_nRenderHeight * 4);
    if (!viewCamera || !viewCamera->CreateCamera(m_nRenderWidth, m_nRenderHeight, 1)) return 0;
    viewCamera->SetFarClip(1000.0f);
    viewCamera->SetNearClip(2.0f);
    m_pWorld = LoadWorld(m_szWorldFile);
    // Without a world the camera made above has no use, so it is destroyed before the failure is
    // returned.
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

// The render states are set inside the camera update and before the world is drawn, so they hold
// for it. With no world, the frame is just cleared to the background colour.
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
    // A failed show is not reported to the caller; the error code is fetched and dropped.
    if (!c->ShowRaster(nullptr, 0)) ErrorGet();
}

// The lights are destroyed while the world they belong to still exists. A second call finds null
// pointers and does nothing, which matters because the destructor calls this again.
int CGraphics::DestroyWorld() {
    m_pCharset.reset();
    if (m_pWorld) DestroyLights(m_pWorld.get());
    m_pWorld.reset();
    return 1;
}

// A slot outside 0 to 9 changes nothing, yet the slot is returned either way, so the result does
// not tell success.
int CGraphics::SetFontAlign(int slot, int align) {
    if (slot >= 0 && slot < 10) m_nAlign[slot] = align;
    return slot;
}

// Gives 0 until the first RenderText call has loaded the slot's font. Null or empty text is
// measured as "X", and the metric is set first so that the width comes out in raster pixels.
int CGraphics::GetTextWidth(int slot, const char* text) {
    if (slot < 0 || slot >= 10 || !m_pFonts[slot]) return 0;
    const tk::Font& font = *m_pFonts[slot];
    tk::DeviceSetMetric(0, 0, static_cast<float>(m_nRenderWidth), static_cast<float>(m_nRenderHeight));
    return static_cast<int>(font.GetStringWidth(text && *text ? text : "X", font.GetHeight()));
}

void CGraphics::RenderText(Camera* camera, const char* text, int x, int y, unsigned colour, int slot) {
    if (!camera || !text || !*text) return;
    // Loading waits until here because the toolkit is opened with a camera. If the font folder is
    // refused the flag stays 0, so the next call tries again.
    if (!m_bFontsLoaded) {
        tk::Open(camera);
        tk::SetCurveFlatness(0.5f);
        if (!tk::FontSetPath("Fonts\\")) {
            platform::MessageBox("Directório de Fontes Inválido !!!");
            return;
        }
        // A font that cannot be read leaves its slot null, and the flag below is set all the same,
        // so it is not tried again; text in that slot is then skipped.
        for (int i = 0; i < kLoadedFonts; ++i)
            if (!m_pFonts[i]) m_pFonts[i] = tk::Font::Read(kFontNames[i]);
        m_bFontsLoaded = 1;
    }
    if (!m_pBrush) m_pBrush = std::make_unique<tk::Brush>();
    // Slots 8 and above and negative ones fall back to slot 0, including its alignment. Slots 6
    // and 7 pass, but nothing is loaded into them here.
    if (slot > 7 || slot < 0) slot = 0;
    const char* shown = text;
    if (slot == 3) {
        m_upperText = text;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which accented characters can have where char is signed.
        for (char& c : m_upperText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shown = m_upperText.c_str();
    }
    tk::Font* font = m_pFonts[slot].get();
    // Tested before BeginToolkit, so that leaving here does not strand a pushed transformation.
    if (!font) return;
    if (!BeginToolkit(camera, colour)) return;
    const float height = font->GetHeight();
    const int width = static_cast<int>(font->GetStringWidth(shown, height));
    x = Align(x, width, m_nAlign[slot]);
    // The toolkit counts y from the bottom: y 100 from the top becomes 500 at a height of 600.
    font->Show(shown, height, {static_cast<float>(x), static_cast<float>(m_nRenderHeight - y)}, *m_pBrush);
    tk::CTMPop();
}

// The brush must exist already. False is returned before the push, so a caller pops only after
// true.
bool CGraphics::BeginToolkit(Camera* camera, unsigned colour) {
    const RGBA c = FromRgbWord(colour);
    m_pBrush->SetRGBA(c, c, c, c);
    m_pBrush->SetWidth(kTextLineWidth);
    if (!tk::DeviceSetCamera(camera)) return false;
    tk::SetLayerDepth(kLayerDepth);
    tk::CTMPush();
    tk::DeviceSetMetric(0, 0, static_cast<float>(m_nRenderWidth), static_cast<float>(m_nRenderHeight));
    return true;
}

int CGraphics::PrintText(const char* text, int x, int y, unsigned colour) {
    RGBA background = FromColourWord(colour);
    // The background keeps the text's colour with alpha 0.
    background.a = 0;
    return PrintCharsetText(text, x, y, FromColourWord(colour), background);
}

int CGraphics::PrintCharsetText(const char* text, int x, int y, const RGBA& foreground, const RGBA& background) {
    if (!m_pCharset) return 0;
    m_charsetText = text ? text : "";
    // Glyphs have one fixed width, so the text width is the character count times that width;
    // alignment comes from slot 9, not from a font slot.
    x = Align(x, static_cast<int>(m_charsetText.size()) * CharSet::kGlyphWidth, m_nAlign[9]);
    m_pCharset->SetColours(foreground, background);
    return m_pCharset->Print(m_charsetText, x, y) ? 1 : 0;
}

// Each successful push of the camera's raster is matched by the pop at the end. Mode 0 ignores
// width and height; in other modes a single zero still selects the scaled drawing.
void CGraphics::DrawRaster(CRwCamera* camera, Raster* raster, int x, int y, int width, int height, int mode) {
    if (!camera || !raster || !camera->GetCamera()) return;
    if (!RasterPushContext(camera->GetCamera()->GetRaster())) return;
    if (mode == 0)
        RasterRenderFast(raster, x, y);
    else if (width == 0 && height == 0)
        RasterRender(raster, x, y);
    else
        RasterRenderScaled(raster, {x, y, width, height});
    RasterPopContext();
}

void CGraphics::DrawStatsPanel(CRwCamera* camera, const char* title, int x, int y) {
    if (!camera) return;
    if (!g_pStatsPanel) {
        ImageSetPath("./textures/");
        g_pStatsPanel = RasterReadMaskedRaster("FieldStats01.bmp", "FieldStats01Mask.bmp");
        // The pointer stays null after a failed read, so the files are tried again at the next
        // call.
        if (!g_pStatsPanel) return;
    }
    // Centres the title on x + 108. The setting stays in slot 9 afterwards and applies to later
    // PrintText calls until it is changed.
    SetFontAlign(9, 1);
    DrawRaster(camera, g_pStatsPanel.get(), x, y, 0, 0, 1);
    PrintText(title, x + 108, y + 1, 0xffffffff);
}

void CGraphics::DrawReplayLogo(CRwCamera* camera, int x, int y) {
    if (!camera) return;
    if (!m_pReplayBitmap) {
        ImageSetPath("./textures/");
        m_pReplayBitmap = RasterReadMaskedRaster("Replay.bmp", "ReplayMask.bmp");
    }
    if (m_pReplayBitmap) DrawRaster(camera, m_pReplayBitmap.get(), x, y, 0, 0, 1);
}

void CGraphics::DrawRect(Camera* camera, int left, int top, int right, int bottom, unsigned colour) {
    // The brush is made by RenderText, so no rectangle is drawn before the first text that gets
    // that far.
    if (!camera || !m_pBrush || !BeginToolkit(camera, colour)) return;
    const RGBA c = FromRgbWord(colour);
    if (!m_pRectPath) m_pRectPath = tk::Path::Create();
    // The path is reused, so the previous rectangle has to be cleared or it would be stroked
    // again.
    m_pRectPath->Clear();
    m_pBrush->SetRGBA(c, c, c, c);
    // Replaces the thinner text line width that BeginToolkit has just set.
    m_pBrush->SetWidth(kRectLineWidth);
    // The rectangle starts at its lower edge, counted from the bottom: top 20 and bottom 70 at a
    // height of 600 give y 530 and height 50.
    m_pRectPath->Rect(static_cast<float>(left), static_cast<float>(m_nRenderHeight - bottom),
                      static_cast<float>(right - left), static_cast<float>(bottom - top));
    m_pRectPath->Stroke(*m_pBrush);
    tk::CTMPop();
}
