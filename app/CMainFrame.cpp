#include "app/CMainFrame.h"

#include <QEvent>
#include <QOpenGLWindow>
#include <QScreen>
#include <QString>
#include <QWindow>

#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxMenu.h"
#include "app/CTavrinoxView.h"
#include "app/TavrinoxArt.h"
#include "engine/core/Engine.h"

CMainFrame::CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pView(new CTavrinoxView(document, this)), m_pMenu(std::make_unique<CTavrinoxMenu>(this, document, app)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(TavrinoxWindowIcon());
    setCentralWidget(m_pView);
    FitToFrame();
    OnTitleChanged(document->GetTitle().empty() ? "Untitled" : document->GetTitle());
    connect(m_pView->GetSurface(), &QOpenGLWindow::frameSwapped, this, [this] { ApplyVideoMode(); }, Qt::SingleShotConnection);
}

// The view goes before the frame's other children so that the agents and the engine are
// released while the widget's context still exists.
CMainFrame::~CMainFrame() { delete m_pView; }

void CMainFrame::OnTitleChanged(const std::string& documentTitle) {
    setWindowTitle(QString::fromStdString(documentTitle + " - Tavrinox"));
}

QSize CMainFrame::ClientSizeFor(const QSize& whole, const QMargins& frame) {
    return {whole.width() - frame.left() - frame.right(), whole.height() - frame.top() - frame.bottom()};
}

// The window manager frames the window after it is shown; its frame is known from the first
// move or resize on.
bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: FitToFrame(); break;
    default: break;
    }
    return handled;
}

void CMainFrame::FitToFrame() {
    if (m_bFullScreen || isFullScreen()) return;
    const QSize client = ClientSizeFor(m_WholeSize, windowHandle() ? windowHandle()->frameMargins() : QMargins());
    if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

void CMainFrame::ApplyVideoMode() {
    engine::VideoMode mode;
    if (!engine::EngineStarted() || !engine::GetVideoModeInfo(mode, engine::GetCurrentVideoMode())) return;
    const bool fullScreen = (mode.flags & engine::VideoModeExclusive) != 0;
    if (!fullScreen && mode.width == CTavrinoxView::kWidth && mode.height == CTavrinoxView::kHeight) return;
    // The view fills what the frame gives it; the camera raster stays 800 x 600 and is
    // stretched over it.
    if (!fullScreen) {
        m_WholeSize = {mode.width + kWidth - CTavrinoxView::kWidth, mode.height + kHeight - CTavrinoxView::kHeight};
        FitToFrame();
        return;
    }
    m_bFullScreen = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager the full-screen state alone moves nothing; a geometry set
    // after it would end that state again.
    if (const QScreen* display = screen()) setGeometry(display->geometry());
    showFullScreen();
}
