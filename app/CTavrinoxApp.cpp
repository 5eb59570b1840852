#include "app/CTavrinoxApp.h"

#include <QApplication>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTavrinoxDoc.h"
#include "app/QtUiTimerBackend.h"
#include "platform/UiTimer.h"
#include "setup/QtScreen.h"

namespace {

// Every dialog and message box of the program: white text on blue.
constexpr const char* kDialogStyle = "QDialog, QMessageBox { background-color: #549BD2; color: #FFFFFF; }"
                                     "QDialog QLabel, QMessageBox QLabel { color: #FFFFFF; }";

}  // namespace

CTavrinoxApp::CTavrinoxApp() = default;

CTavrinoxApp::~CTavrinoxApp() {
    m_pMainFrame.reset();
    platform::SetMainWindowQuery(nullptr);
    m_pDocument.reset();
}

bool CTavrinoxApp::InitInstance(const std::vector<std::string>& arguments) {
    QCoreApplication::setOrganizationName("Local AppWizard-Generated Applications");
    QCoreApplication::setApplicationName("Tavrinox");
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(kDialogStyle);
    InstallQtScreen();
    m_pTimers = std::make_unique<QtUiTimerBackend>();
    m_RecentFiles.Load();

    m_pDocument = std::make_unique<CTavrinoxDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(m_pDocument.get(), this);
    platform::SetMainWindowQuery([this] { return m_pMainFrame != nullptr; });
    CMainFrame* frame = m_pMainFrame.get();
    m_pDocument->SetTitleListener([frame](const std::string& title) { frame->OnTitleChanged(title); });

    const bool processed = arguments.empty() ? m_pDocument->OnNewDocument() : OpenDocumentFile(arguments.front());
    if (!processed) return false;

    m_pMainFrame->show();
    m_pMainFrame->activateWindow();
    return true;
}

void CTavrinoxApp::OnAppAbout() {
    CAboutDlg about(m_pMainFrame.get());
    about.exec();
}

bool CTavrinoxApp::OpenDocumentFile(const std::string& path) {
    if (!m_pDocument->OnOpenDocument(path)) return false;
    m_RecentFiles.Add(path);
    return true;
}
