#include "app/CMainFrame.h"

#include <QEvent>
#include <QString>
#include <QWindow>

#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxMenu.h"
#include "app/CTavrinoxView.h"

CMainFrame::CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pView(new CTavrinoxView(document, this)), m_pMenu(std::make_unique<CTavrinoxMenu>(this, document, app)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setCentralWidget(m_pView);
    FitToFrame();
    OnTitleChanged(document->GetTitle().empty() ? "Untitled" : document->GetTitle());
}

// The view goes before the frame's other children so that the agents and the engine are
// released while the widget's context still exists.
CMainFrame::~CMainFrame() { delete m_pView; }

void CMainFrame::OnTitleChanged(const std::string& documentTitle) {
    setWindowTitle(QString::fromStdString(documentTitle + " - Tavrinox"));
}

QSize CMainFrame::ClientSizeFor(const QMargins& frame) {
    return {kWidth - frame.left() - frame.right(), kHeight - frame.top() - frame.bottom()};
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
    if (isFullScreen()) return;
    const QSize client = ClientSizeFor(windowHandle() ? windowHandle()->frameMargins() : QMargins());
    if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}
