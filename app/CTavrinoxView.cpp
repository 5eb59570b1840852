#include "app/CTavrinoxView.h"

#include <QCoreApplication>
#include <QBackingStore>
#include <QExposeEvent>
#include <QImage>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QWindow>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "app/CTavrinoxDoc.h"
#include "engine/core/Engine.h"
#include "matchdata/CLog3DManager.h"
#include "platform/MessageBox.h"
#include "scene/GlobalPointers.h"

namespace {

constexpr float kMarkerHeight = 122.3f;
// Any one of bits 1, 2, 6 and 7 in a player's state makes the marker follow that player.
constexpr int kFollowedBits = 0xC6;
// Keeps a held key from piling up messages faster than the director takes them.
constexpr int kMaxQueuedOfType = 3;

// The second half is shown from the other side: the field position mirrored through the
// centre, in world units.
float MirroredX(float fieldX) { return 950.0f - 3.0441177f * fieldX; }
// The minus sign does the mirroring. The field's centre maps to x 950 and z 737, and a field
// position of 10, 10 gives about 919.56 and 706.52.
float MirroredZ(float fieldY) { return 737.0f - 3.047619f * fieldY; }

// Brings the turned direction back into -180 to 180: 170 becomes 350 and then -10, while 0 becomes
// 180 and stays there.
float TurnedHalf(float direction) {
    direction += 180.0f;
    while (direction > 180.0f) direction -= 360.0f;
    while (direction < -180.0f) direction += 360.0f;
    return direction;
}

// The virtual-key code of a key press, 0 for keys the view does not know.
unsigned VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    // Digits typed on the keypad skip this line and end as 0 in the switch, so just the main row
    // selects cameras. Key 5 gives 0x35, and the letter R gives 0x52 on the next line.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad) return 0x30 + static_cast<unsigned>(key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + static_cast<unsigned>(key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Plus: return keypad ? 0x6B : 0;
    case Qt::Key_Minus: return keypad ? 0x6D : 0;
    default: return 0;
    }
}

// With TAVRINOX_FIRST_FRAME_TIME set, the moment the first frame has been shown goes to the
// standard error as "first frame <seconds since the epoch> <process CPU seconds>", for
// measuring the start-up.
void ReportFirstFrame(CTavrinoxView& view) {
    if (!std::getenv("TAVRINOX_FIRST_FRAME_TIME")) return;
    view.AddFrameShownHandler([] {
        timespec now{}, cpu{};
        clock_gettime(CLOCK_REALTIME, &now);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "first frame %lld.%06ld %lld.%06ld\n", static_cast<long long>(now.tv_sec),
                     now.tv_nsec / 1000, static_cast<long long>(cpu.tv_sec), cpu.tv_nsec / 1000);
        return false;
    });
}

// Shown before the engine has drawn a frame.
const QColor kClearColour(0xCB, 0xDB, 0xE8);

}  // namespace

// The view's native window. It shows the view's frames through a backing store of its own,
// which Qt puts on the screen through shared memory where the display has it; it passes its
// key presses on to the view.
class CTavrinoxView::Surface : public QWindow {
public:
    explicit Surface(CTavrinoxView& view) : m_View(view), m_Store(this) {
        setSurfaceType(QSurface::RasterSurface);
        // A window without alpha: the frame is opaque, and its pixels go to the screen as drawn.
        QSurfaceFormat format;
        format.setAlphaBufferSize(0);
        setFormat(format);
    }
    QBackingStore& Store() { return m_Store; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Paint) return QWindow::event(event);
        m_View.PaintSurface();
        return true;
    }
    void exposeEvent(QExposeEvent*) override {
        if (isExposed()) m_View.PaintSurface();
    }
    void keyPressEvent(QKeyEvent* event) override { m_View.keyPressEvent(event); }

private:
    CTavrinoxView& m_View;
    QBackingStore m_Store;
};

CTavrinoxView::CTavrinoxView(CTavrinoxDoc* document, QWidget* parent)
    : QWidget(parent), m_pDocument(document), m_pSurface(new Surface(*this)),
      m_Timer([this](unsigned id) { OnTimer(id); }) {
    QWidget* container = QWidget::createWindowContainer(m_pSurface, this);
    container->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(container);
    SetView(this);
    ReportFirstFrame(*this);
}

CTavrinoxView::~CTavrinoxView() {
    Teardown();
    // The globals are cleared only if they still point here, so a view created later keeps its own
    // registration.
    if (GetWorld() == &m_World) SetWorld(nullptr);
    if (GetView() == this) SetView(nullptr);
}

// -1 matches no record, so the next tick sends the current record even if the cursor has not
// moved, and it posts MSG_START again first.
void CTavrinoxView::ResetCycle() {
    m_nLastCycle = -1;
    m_bFirstData = 1;
}

int CTavrinoxView::LoadScene(int) {
    m_Scene.LoadModels();
    return 1;
}

int CTavrinoxView::RenderScene() {
    m_Scene.RenderFrame();
    return 1;
}

int CTavrinoxView::ReleaseScene() {
    m_Scene.Release();
    return 1;
}

QWindow* CTavrinoxView::GetSurface() const { return m_pSurface; }
QOpenGLContext* CTavrinoxView::GetContext() const { return m_pOffscreenContext.get(); }

void CTavrinoxView::AddFrameShownHandler(std::function<bool()> handler) {
    m_FrameShownHandlers.push_back(std::move(handler));
}

bool CTavrinoxView::CanDraw() const {
    const CCamera3D* camera = m_Scene.GetCamera();
    return IsBuilt() && camera && camera->GetCamera();
}

QImage CTavrinoxView::grabFramebuffer() {
    if (!StartContext()) return {};
    MakeCurrent();
    initializeGL();
    if (!m_bBusy) {
        m_bBusy = true;
        OnDraw();
        m_bBusy = false;
    }
    return m_Frame;
}

// A view on the screen tells the user once; a hidden one (printing from the command line)
// leaves it to its caller. The box's own paints find the attempt made and only clear.
bool CTavrinoxView::StartContext() {
    if (m_pOffscreenContext) return true;
    if (m_bNoOpenGL) return false;
    if (StartOffscreen()) return true;
    m_bNoOpenGL = true;
    if (isVisible()) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Couldn't start engine , Error(%d)\n\nThere is no OpenGL 3.3 to draw with: no graphics driver, "
                      "or one that cannot start. The match cannot be shown.",
                      engine::ErrNoContext);
        platform::MessageBox(text, "Tavrinox", platform::MbOk | platform::MbIconError);
    }
    return false;
}

bool CTavrinoxView::StartOffscreen() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    if (!context->create() || !context->makeCurrent(surface.get())) return false;
    // A driver may hand out an older version than asked for, which the engine cannot draw with.
    if (context->format().version() < qMakePair(3, 3)) return false;
    m_pOffscreenContext = std::move(context);
    m_pOffscreen = std::move(surface);
    return true;
}

// The view is built before the backing store begins its paint: building at the first may show
// a box, whose event loop paints this window too.
void CTavrinoxView::PaintSurface() {
    if (m_bBusy || !m_pSurface->isExposed()) return;
    if (StartContext()) {
        MakeCurrent();
        initializeGL();
    }
    m_bBusy = true;
    ShowFrame();
    m_bBusy = false;
    FrameShown();
}

// The frame goes straight into the backing store, stretched by the engine when the window is
// not 800 x 600; without a context it is the clear colour.
void CTavrinoxView::ShowFrame() {
    QBackingStore& store = m_pSurface->Store();
    const QRect whole(QPoint(0, 0), m_pSurface->size());
    if (store.size() != whole.size()) store.resize(whole.size());
    // A region made of a rectangle allocates: it is kept from frame to frame.
    if (m_SurfaceRegion.boundingRect() != whole) m_SurfaceRegion = QRegion(whole);
    store.beginPaint(m_SurfaceRegion);
    auto* image = dynamic_cast<QImage*>(store.paintDevice());
    const bool direct = image && image->size() == whole.size() &&
                        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied);
    m_pShowImage = direct ? image : &m_Frame;
    OnDraw();
    m_pShowImage = &m_Frame;
    if (!direct) {
        // A backing store that is no picture of the window's size in a 32-bit format: the frame
        // drawn at the raster's size is painted over it.
        QPainter painter(store.paintDevice());
        if (m_Frame.isNull())
            painter.fillRect(whole, kClearColour);
        else
            painter.drawImage(whole, m_Frame);
    }
    store.endPaint();
    store.flush(m_SurfaceRegion);
}

void CTavrinoxView::FrameShown() {
    for (std::size_t i = 0; i < m_FrameShownHandlers.size();) {
        if (m_FrameShownHandlers[i]())
            ++i;
        else
            m_FrameShownHandlers.erase(m_FrameShownHandlers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The view shows its frames through ShowTarget; its context's own framebuffer is not drawn in.
unsigned CTavrinoxView::Framebuffer() const { return 0; }
int CTavrinoxView::Width() const { return kWidth; }
int CTavrinoxView::Height() const { return kHeight; }

engine::PixelTarget CTavrinoxView::ShowTarget() {
    QImage& image = *m_pShowImage;
    if (&image == &m_Frame && image.size() != QSize(kWidth, kHeight)) image = QImage(kWidth, kHeight, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // A window without alpha shows the pixels as they are; any other picture gets them opaque.
    const bool opaque = &image == &m_Frame || m_pSurface->format().hasAlpha();
    return {image.bits(), image.bytesPerLine(), image.width(), image.height(), opaque};
}

void CTavrinoxView::MakeCurrent() {
    if (m_pOffscreenContext) m_pOffscreenContext->makeCurrent(m_pOffscreen.get());
}

void CTavrinoxView::initializeGL() {
    if (m_State == BuildState::Unbuilt) Build();
}

// A box shown while building (the video mode not chosen, a model without geometry) runs an
// event loop: until the last agent is made, ticks are skipped and paints only clear.
void CTavrinoxView::Build() {
    m_State = BuildState::Building;
    m_pFormerHost = engine::SetHost(this);
    LoadScene(0);

    SetView(this);
    m_World.SetEnvironment(&m_Scene);
    SetWorld(&m_World);
    std::lock_guard lock(m_World.GetLock());

    for (int i = 0; i < kCameramen; ++i) {
        auto& camera = m_pCameramen[i];
        camera = std::make_unique<CAgentCameraman>();
        camera->m_nCamera = i;
        camera->SetPositionXYZ(950.0f, 205.0f, 950.0f);
        camera->m_fBase[CAgentCameraman::AXIS_PAN] = 180.0f;
        camera->m_fBase[CAgentCameraman::AXIS_TILT] = 17.5f;
        camera->m_fBase[CAgentCameraman::AXIS_ZOOM] = 0.55f;
        m_World.AddAgent(camera.get());
    }

    m_pPublic = std::make_unique<CAgentPublic>();
    m_World.AddAgent(m_pPublic.get());
    m_pPublic->m_bAnimate = 1;
    m_pPublic->SetGraphics(&m_Scene.m_Graphics);

    m_pDirector = std::make_unique<CAgentDirector>();
    m_World.AddAgent(m_pDirector.get());
    m_pDirector->SetupCameras();
    m_pDirector->m_pAutoCamera = m_pCameramen[3].get();

    char name[32];
    for (int k = 0; k < kPlayers; ++k) {
        auto& player = m_pPlayers[k];
        player = std::make_unique<CAgentPlayer>();
        const bool teamA = k <= 10;
        const int number = teamA ? k + 1 : k - 10;
        std::snprintf(name, sizeof name, teamA ? "CAgentPlayer_A%i" : "CAgentPlayer_B%i", number);
        player->SetName(name);
        player->m_nType = teamA ? AGENT_TEAM_A : AGENT_TEAM_B;
        player->Init(teamA ? "models/PlayerA.DFF" : "models/PlayerB.DFF", number);
        m_World.AddAgent(player.get());
    }

    m_pStates = std::make_unique<CAgentStates>();
    m_World.AddAgent(m_pStates.get());
    m_pRefree = std::make_unique<CAgentRefree>();
    m_World.AddAgent(m_pRefree.get());
    m_pBall = std::make_unique<CAgentBall>();
    m_World.AddAgent(m_pBall.get());
    m_pBall->LoadModel("models/Bola.DFF");

    m_Scene.SetCameraFromAgent(m_pCameramen[3].get());
    m_Scene.m_bEnabled = 1;
    m_State = BuildState::Built;
    // A paint that came while building only cleared, and started no timer.
    if (m_pSurface->isExposed()) m_pSurface->requestUpdate();
}

// Takes the agent out of the world before deleting it, because the world was given a raw pointer.
// The caller must hold the world's lock.
template <typename Agent>
void CTavrinoxView::RemoveAndDelete(std::unique_ptr<Agent>& agent) {
    if (!agent) return;
    m_World.RemoveAgent(agent.get());
    agent.reset();
}

void CTavrinoxView::Teardown() {
    if (!IsBuilt()) return;
    m_Timer.KillTimer(kTimerId);
    m_nTimerId = 0;
    MakeCurrent();
    m_Scene.m_bEnabled = 0;
    {
        // No delivery pass runs while an agent is removed and deleted.
        std::lock_guard lock(m_World.GetLock());
        for (auto& camera : m_pCameramen) RemoveAndDelete(camera);
        for (auto& player : m_pPlayers) RemoveAndDelete(player);
        RemoveAndDelete(m_pPublic);
        RemoveAndDelete(m_pStates);
        RemoveAndDelete(m_pRefree);
        RemoveAndDelete(m_pBall);
        RemoveAndDelete(m_pDirector);
    }
    // The context stays current: the scene's models are destroyed after this, with the view's
    // context still alive.
    ReleaseScene();
    engine::SetHost(m_pFormerHost);
    m_State = BuildState::Unbuilt;
}

void CTavrinoxView::OnDraw() {
    if (m_nTimerId == 0 && IsBuilt()) m_nTimerId = m_Timer.SetTimer(kTimerId, kTimerPeriod);
    if (!CanDraw()) {
        // Without an engine nothing covers the view.
        QImage& image = *m_pShowImage;
        if (image.isNull()) image = QImage(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(kClearColour);
        return;
    }
    RenderScene();
}

void CTavrinoxView::OnTimer(unsigned) {
    if (!IsBuilt() || m_bBusy) return;
    // The agents' updates make engine calls (the crowd's texture swap), and another context
    // may be current, such as the one Qt composes the main frame in.
    MakeCurrent();
    {
        std::lock_guard lock(m_World.GetLock());
        m_pPublic->m_bAnimate = m_Scene.m_RenderOptions[OPT_PUBLIC_ANIMATION];
    }
    UpdateFromLog();
}

void CTavrinoxView::UpdateFromLog() {
    if (!IsBuilt() || m_bBusy) return;
    m_bBusy = true;
    CLog3DManager* store = m_pDocument ? m_pDocument->GetLogManager() : nullptr;
    const bool hookUp = store && !m_pDirector->m_pLogManager;
    if (hookUp) {
        // A box telling of a missing sound device waits for the user: it comes after the tick,
        // so that the match goes on behind it.
        QMetaObject::invokeMethod(this, [this] { HookUpSound(); }, Qt::QueuedConnection);
    }
    {
        std::lock_guard lock(m_World.GetLock());
        m_World.UpdateAgents();
        m_Scene.SetCameraFromAgent(m_pDirector->GetCurrentCamera());

        if (hookUp) {
            m_Scene.m_pLogManager = store;
            m_pDirector->m_pLogManager = store;
            m_pRefree->m_pLogManager = store;
            m_pPublic->m_pLogManager = store;
            m_pStates->SetMatchState(store);
        }

        if (store && store->m_bLoaded && store->m_nCursor != m_nLastCycle) {
            const int n = store->m_nCursor;
            if (m_bFirstData) {
                m_World.PostMsgEx(m_pDirector.get(), nullptr, MSG_START, 0.0f, 0.0f);
                m_bFirstData = 0;
            }
            const bool secondHalf = store->m_bFirstHalf == 0;
            if (const CBallState* ball = store->GetBallState(n)) {
                CPoint3D p = ball->m_WorldPos;
                if (secondHalf) {
                    p.x = MirroredX(ball->m_FieldPos.x);
                    p.z = MirroredZ(ball->m_FieldPos.y);
                }
                m_pBall->SetNewPosition(p, 0.0f);
                m_pBall->m_FieldPos = ball->m_FieldPos;
            }
            for (int k = 0; k < kPlayers; ++k) {
                const CPlayerState* state = store->GetPlayerState(k, n);
                if (!state) continue;
                CPoint3D p = state->m_WorldPos;
                float direction = state->m_fDirection;
                const int bits = state->m_nState & 0xFFFF;
                if (secondHalf) {
                    direction = TurnedHalf(direction);
                    p.x = MirroredX(state->m_FieldPos.x);
                    p.z = MirroredZ(state->m_FieldPos.y);
                }
                m_pPlayers[k]->SetNewPosition(p, direction, bits);
                m_pPlayers[k]->m_nState = bits;
                if (bits & kFollowedBits) {
                    m_Scene.m_Marker.m_nFollowedPlayer = k;
                    m_Scene.m_Marker.m_nWantedMode = bits;
                }
            }
            m_nLastCycle = n;
        }

        const int followed = m_Scene.m_Marker.m_nFollowedPlayer;
        if (store && store->m_bLoaded && followed >= 0 && followed < kPlayers) {
            CPoint3D p = m_pPlayers[followed]->GetPosition();
            p.y = kMarkerHeight;
            m_Scene.m_Marker.SetPosition(p);
        }
    }
    m_bBusy = false;
    // The tick renders its frame now, in the view's window, rather than when the window's own
    // update request comes round some milliseconds later. A window never shown (printing from
    // the command line) draws when grabbed.
    PaintSurface();
}

void CTavrinoxView::HookUpSound() {
    if (!m_pDocument) return;
    // Made before the lock is taken: message delivery goes on while a box is open.
    CSound3D* sound = m_pDocument->GetSound();
    std::lock_guard lock(m_World.GetLock());
    m_World.SetSound(sound);
}

// The caller must hold the world's lock, so that the count and the post belong together. With
// three messages of the type waiting, a further key press is dropped.
void CTavrinoxView::PostCameraKey(int type, float p3) {
    if (m_World.CountMsgsOfType(type) < kMaxQueuedOfType) m_World.PostMsgEx(m_pDirector.get(), nullptr, type, p3, 0.0f);
}

void CTavrinoxView::OnKeyDown(unsigned key) {
    if (!IsBuilt()) return;
    std::lock_guard lock(m_World.GetLock());
    if (key >= 0x30 && key <= 0x37) {
        if (m_World.CountMsgsOfType(MSG_FORCE_CAMERA) < kMaxQueuedOfType)
            m_World.PostMsg(m_pDirector.get(), nullptr, MSG_FORCE_CAMERA, MsgParamOf(m_pCameramen[key - 0x30].get()), 0);
        return;
    }
    switch (key) {
    case 0x52: m_World.PostMsg(m_pDirector.get(), nullptr, MSG_RESET_CAMERAS, 0, 0); break;
    case 0x25: PostCameraKey(MSG_PAN_OFFSET, 10.0f); break;
    case 0x27: PostCameraKey(MSG_PAN_OFFSET, -10.0f); break;
    case 0x26: PostCameraKey(MSG_TILT_OFFSET, -5.0f); break;
    case 0x28: PostCameraKey(MSG_TILT_OFFSET, 5.0f); break;
    case 0x6B: PostCameraKey(MSG_ZOOM_OFFSET, -0.1f); break;
    case 0x6D: PostCameraKey(MSG_ZOOM_OFFSET, 0.1f); break;
    case 0x41: PostCameraKey(MSG_AUTO_CAMERA, 0.0f); break;
    default: break;
    }
}

// A key the view does not know arrives as 0 and matches no case.
void CTavrinoxView::keyPressEvent(QKeyEvent* event) { OnKeyDown(VirtualKeyOf(*event)); }
