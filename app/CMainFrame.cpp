#include "app/CMainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QString>
#include <QWindow>

#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxMenu.h"
#include "app/CTavrinoxView.h"
#include "app/TavrinoxArt.h"
#include "engine/core/Engine.h"

CMainFrame::CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pView(new CTavrinoxView(document, this)), m_ViewSize(CTavrinoxView::kWidth, CTavrinoxView::kHeight), m_pMenu(std::make_unique<CTavrinoxMenu>(this, document, app)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(TavrinoxWindowIcon());
    setCentralWidget(m_pView);
    FitToFrame();
    OnTitleChanged(document->GetTitle().empty() ? "Untitled" : document->GetTitle());
    // A menu that closes, a dialog that closes or the frame coming back to the front leaves
    // the keyboard with the frame's own window: it goes back to the view once that is done.
    const auto keepKeyboard = [this] {
        QMetaObject::invokeMethod(this, [this] { KeepKeyboardInView(); }, Qt::QueuedConnection);
    };
    connect(qApp, &QGuiApplication::focusWindowChanged, this, keepKeyboard);
    connect(qApp, &QApplication::focusChanged, this, keepKeyboard);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToHide, this, keepKeyboard);
        menu->installEventFilter(this);
    }
    // The menu bar keeps the focus when its keyboard navigation ends (Escape after Alt),
    // without a sign of its own.
    menuBar()->installEventFilter(this);
    // The first frame of the built view: frames shown under a box while it was being built
    // come before the engine has its mode.
    m_pView->AddFrameShownHandler([this] {
        if (!m_pView->IsBuilt()) return true;
        ApplyVideoMode();
        return false;
    });
}

// The view goes before the frame's other children so that the agents and the engine are
// released while the widget's context still exists.
CMainFrame::~CMainFrame() { delete m_pView; }

void CMainFrame::OnTitleChanged(const std::string& documentTitle) {
    setWindowTitle(QString::fromStdString(documentTitle + " - Tavrinox"));
}

QSize CMainFrame::ClientSizeFor(const QSize& view) const {
    const int menu = menuBar()->heightForWidth(view.width());
    return {view.width(), view.height() + (menu >= 0 ? menu : menuBar()->sizeHint().height())};
}

// The menu bar's height is known once it is polished, at the latest when the frame is shown.
bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: FitToFrame(); break;
    case QEvent::WindowUnblocked:
        // A dialog closed. Without a window manager nobody gives the frame the keyboard back.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QWindow* focus = QGuiApplication::focusWindow();
                if (!QApplication::activeModalWidget() && (!focus || !focus->isVisible())) activateWindow();
                KeepKeyboardInView();
            },
            Qt::QueuedConnection);
        break;
    default: break;
    }
    return handled;
}

void CMainFrame::FitToFrame() {
    if (m_bFullScreen || isFullScreen()) return;
    const QSize client = ClientSizeFor(m_ViewSize);
    if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

// Escape in a menu closes it and leaves the menu bar in its keyboard navigation, which would
// keep the keys until a second Escape: once the last menu has closed, the view takes them.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const bool escapedMenu = qobject_cast<QMenu*>(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (watched == menuBar() || escapedMenu)
            QMetaObject::invokeMethod(this, [this, escapedMenu] { KeepKeyboardInView(escapedMenu); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::KeepKeyboardInView(bool leaveMenuBar) {
    QWindow* surface = m_pView->GetSurface();
    if (QGuiApplication::focusWindow() == surface || !isActiveWindow() || !surface->isExposed()) return;
    const bool menuBarNavigates = !leaveMenuBar && menuBar()->hasFocus() && menuBar()->activeAction();
    if (QApplication::activePopupWidget() || menuBarNavigates || QApplication::activeModalWidget()) return;
    // The view's container hands the keyboard on to the window it holds.
    if (!m_pView->hasFocus()) m_pView->setFocus(Qt::OtherFocusReason);
    surface->requestActivate();
}

void CMainFrame::ApplyVideoMode() {
    engine::VideoMode mode;
    if (!engine::EngineStarted() || !engine::GetVideoModeInfo(mode, engine::GetCurrentVideoMode())) return;
    const bool fullScreen = (mode.flags & engine::VideoModeExclusive) != 0;
    if (!fullScreen && mode.width == CTavrinoxView::kWidth && mode.height == CTavrinoxView::kHeight) return;
    // The view takes the mode's size; the camera raster stays 800 x 600 and is stretched over it.
    if (!fullScreen) {
        m_ViewSize = {mode.width, mode.height};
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
