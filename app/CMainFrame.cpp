#include "app/CMainFrame.h"

#include <QString>

#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxMenu.h"
#include "app/CTavrinoxView.h"

CMainFrame::CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app)
    : m_pView(new CTavrinoxView(document, this)), m_pMenu(std::make_unique<CTavrinoxMenu>(this, document, app)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setCentralWidget(m_pView);
    setFixedSize(kWidth, kHeight);
    OnTitleChanged(document->GetTitle().empty() ? "Untitled" : document->GetTitle());
}

// The view goes before the frame's other children so that the agents and the engine are
// released while the widget's context still exists.
CMainFrame::~CMainFrame() { delete m_pView; }

void CMainFrame::OnTitleChanged(const std::string& documentTitle) {
    setWindowTitle(QString::fromStdString(documentTitle + " - Tavrinox"));
}
