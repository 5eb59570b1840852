#pragma once
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "agents/CAgentBall.h"
#include "agents/CAgentCameraman.h"
#include "agents/CAgentDirector.h"
#include "agents/CAgentPlayer.h"
#include "agents/CAgentPublic.h"
#include "agents/CAgentRefree.h"
#include "agents/CAgentStates.h"
#include "agents/CMAS_World.h"
#include "engine/render/Context.h"
#include "platform/UiTimer.h"
#include "scene/CStadiumScene.h"

class CTavrinoxDoc;
class QKeyEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QPrinter;
class QWindow;

// The monitor's view: owns the agent world, the stadium scene and every agent, and runs the
// main loop, a 10 ms timer that updates the agents, copies the store's current cycle into
// them and renders a frame. It is the engine's host: the engine draws in an off-screen
// OpenGL context of the view's own, and the camera raster's pixels are read into a picture
// that a native window of the view's own puts on the screen (through shared memory where
// the display has it), so that each frame goes there without first being composed with the
// main frame's other widgets, and without a second pass of the renderer over the screen. The
// document reaches it through the global view pointer. User-interface thread only.
class CTavrinoxView : public QWidget, public engine::Host {
    // The context the view is drawn in. Declared first, so that it outlives the scene, whose
    // models are released in it.
    std::unique_ptr<QOffscreenSurface> m_pOffscreen;
    std::unique_ptr<QOpenGLContext> m_pOffscreenContext;

public:
    static constexpr unsigned kTimerId = 11;
    static constexpr unsigned kTimerPeriod = 10;
    static constexpr int kCameramen = 10;
    static constexpr int kPlayers = 22;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    explicit CTavrinoxView(CTavrinoxDoc* document = nullptr, QWidget* parent = nullptr);
    ~CTavrinoxView() override;

    // Makes the next tick copy the current cycle again and post the first-data start again.
    void ResetCycle();
    int LoadScene(int unused);
    int RenderScene();
    int ReleaseScene();

    void OnDraw();
    void OnTimer(unsigned id);
    // The body of a tick: brings the agents up to the store's cycle, then paints the frame at
    // once (an off-screen view draws it when grabbed).
    void UpdateFromLog();
    // A camera key by its virtual-key code.
    void OnKeyDown(unsigned key);

    // Printing: a page shows the frame the view draws now, as large as the page allows.
    // The print dialog for the printer, then the page when the user accepts.
    void OnFilePrint(QPrinter& printer);
    // The page on the printer as it is set up; false after a message when printing cannot start.
    bool OnPrint(QPrinter& printer);

    CTavrinoxDoc* GetDocument() const { return m_pDocument; }
    // Whether every agent has been built in the view's context.
    bool IsBuilt() const { return m_State == BuildState::Built; }
    // Whether the engine has a camera to draw the frame with.
    bool CanDraw() const;
    // The window that shows the view's frames; it shows one after each paint.
    QWindow* GetSurface() const;
    // The context the view draws in; null until the first paint or grab, and for good when
    // the system gives no OpenGL 3.3.
    QOpenGLContext* GetContext() const;
    // Called after each frame has gone to the screen, for as long as it returns true. A
    // handler adds no handler.
    void AddFrameShownHandler(std::function<bool()> handler);
    // The frame the view draws now (drawn afresh, whether or not its window is shown); a null
    // image when no context can be had (a view on the screen says so once in a box).
    QImage grabFramebuffer();

    // engine::Host. The frame goes into the view's picture, never into a framebuffer.
    unsigned Framebuffer() const override;
    int Width() const override;
    int Height() const override;
    engine::PixelTarget ShowTarget() override;
    void MakeCurrent() override;

    CMAS_World m_World;
    CStadiumScene m_Scene;
    int m_bFirstData = 1;   // 1 until the first cycle with data has been copied
    int m_nLastCycle = -1;  // index of the cycle last copied into the agents; -1 = none
    std::unique_ptr<CAgentDirector> m_pDirector;
    std::array<std::unique_ptr<CAgentCameraman>, kCameramen> m_pCameramen;
    std::unique_ptr<CAgentStates> m_pStates;
    std::unique_ptr<CAgentRefree> m_pRefree;
    std::unique_ptr<CAgentBall> m_pBall;
    std::array<std::unique_ptr<CAgentPlayer>, kPlayers> m_pPlayers;
    std::unique_ptr<CAgentPublic> m_pPublic;
    unsigned m_nTimerId = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Surface;
    // Builds the view at the first call with the context current.
    void initializeGL();
    // Construction's engine and agent part, which needs the view's context.
    void Build();
    void Teardown();
    // Takes the agent out of the world (cancelling its queued messages), then deletes it.
    template <typename Agent>
    void RemoveAndDelete(std::unique_ptr<Agent>& agent);
    // The world's sound manager, the document's, made on first use.
    void HookUpSound();
    // Posts a camera message unless three of its type are already queued.
    void PostCameraKey(int type, float p3);

    // The view's context, made at the first call; false when the system gives none.
    bool StartContext();
    bool StartOffscreen();
    // Draws a frame in the view's context (building the view at the first) and shows it.
    void PaintSurface();
    // Draws the frame into the window's backing store and puts it on the screen.
    void ShowFrame();
    void FrameShown();

    CTavrinoxDoc* m_pDocument;
    Surface* m_pSurface;  // owned by its container, a child widget
    platform::UiTimer m_Timer;
    // Building: inside Build. A box shown then runs an event loop, whose ticks are skipped and
    // whose paints only clear. Built: every agent made and registered.
    enum class BuildState { Unbuilt, Building, Built };
    BuildState m_State = BuildState::Unbuilt;
    // A tick or a paint is under way: one that an event loop inside it would start is skipped.
    bool m_bBusy = false;
    bool m_bNoOpenGL = false;  // the system gave no context: said once, never tried again
    engine::Host* m_pFormerHost = nullptr;
    QImage m_Frame;                  // the frame drawn last off the surface, at the raster's size
    QRegion m_SurfaceRegion;         // the whole surface, made anew only when its size changes
    QImage* m_pShowImage = &m_Frame;  // where the frame being drawn goes
    std::vector<std::function<bool()>> m_FrameShownHandlers;
};
