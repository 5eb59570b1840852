#include "app/CMainFrame.h"

#include <QScreen>
#include <QString>

#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxMenu.h"
#include "app/CTavrinoxView.h"
#include "engine/Engine.h"

CMainFrame::CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pView(new CTavrinoxView(document, this)), m_pMenu(std::make_unique<CTavrinoxMenu>(this, document, app)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setCentralWidget(m_pView);
    setFixedSize(kWidth, kHeight);
    OnTitleChanged(document->GetTitle().empty() ? "Untitled" : document->GetTitle());
    connect(m_pView, &QOpenGLWidget::frameSwapped, this, [this] { ApplyVideoMode(); }, Qt::SingleShotConnection);
}

// The view goes before the frame's other children so that the agents and the engine are
// released while the widget's context still exists.
CMainFrame::~CMainFrame() { delete m_pView; }

void CMainFrame::OnTitleChanged(const std::string& documentTitle) {
    setWindowTitle(QString::fromStdString(documentTitle + " - Tavrinox"));
}

void CMainFrame::ApplyVideoMode() {
    engine::VideoMode mode;
    if (!engine::EngineStarted() || !engine::GetVideoModeInfo(mode, engine::GetCurrentVideoMode())) return;
    const bool fullScreen = (mode.flags & engine::VideoModeExclusive) != 0;
    if (!fullScreen && mode.width == CTavrinoxView::kWidth && mode.height == CTavrinoxView::kHeight) return;
    // The view fills what the frame gives it; the camera raster stays 800 x 600 and is
    // stretched over it.
    m_pView->setMinimumSize(0, 0);
    m_pView->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!fullScreen) {
        setFixedSize(mode.width + kWidth - CTavrinoxView::kWidth, mode.height + kHeight - CTavrinoxView::kHeight);
        return;
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager the full-screen state alone moves nothing; a geometry set
    // after it would end that state again.
    if (const QScreen* display = screen()) setGeometry(display->geometry());
    showFullScreen();
}
