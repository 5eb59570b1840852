#include "app/CTavrinoxApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/CAboutDlg.h"
#include "app/CCommandLineInfo.h"
#include "app/CMainFrame.h"
#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxView.h"
#include "qtglue/QtUiTimerBackend.h"
#include "matchdata/CLog3DManager.h"
#include "platform/MessageBox.h"
#include "platform/UiTimer.h"
#include "qtglue/QtScreen.h"

namespace {

// How long a print command waits for the first frame's camera to be placed.
constexpr int kFirstFrameWaitMs = 5000;

// Every dialog and message box of the program: white text on blue.
constexpr const char* kDialogStyle = "QDialog, QMessageBox { background-color: #549BD2; color: #FFFFFF; }"
                                     "QDialog QLabel, QMessageBox QLabel { color: #FFFFFF; }";

// Mesa's CPU renderer wakes each of its rasteriser threads for every batch of a frame: past
// six, the wake-ups cost more processor time than the extra threads save, and a frame still
// takes well under the 10 ms tick. A count the user has set is kept.
constexpr unsigned kMaxRasteriserThreads = 6;

void LimitRasteriserThreads(unsigned cores) {
    setenv("LP_NUM_THREADS", std::to_string(std::clamp(cores, 1u, kMaxRasteriserThreads)).c_str(), 0);
}

// Mesa runs the driver's side of the OpenGL calls on a thread of its own: on the CPU renderer
// that work (vertex shading, triangle set-up) is half of what a frame costs the user-interface
// thread, which then has it for menus and keys. Mesa would tell so on the terminal at every
// start; "silent" keeps it quiet and, in a release build of Mesa, changes nothing else. Values
// the user has set are kept.
void DriverOnItsOwnThread() {
    setenv("mesa_glthread", "true", 0);
    setenv("MESA_DEBUG", "silent", 0);
}

// While it lives, and when asked to, every message box goes to the terminal.
class TerminalBoxes {
public:
    explicit TerminalBoxes(bool wanted) : m_bWanted(wanted) {
        if (m_bWanted) m_Former = platform::SetMessageBoxHandler({});
    }
    ~TerminalBoxes() {
        if (m_bWanted) platform::SetMessageBoxHandler(m_Former);
    }
    TerminalBoxes(const TerminalBoxes&) = delete;
    TerminalBoxes& operator=(const TerminalBoxes&) = delete;

private:
    bool m_bWanted;
    platform::MessageBoxHandler m_Former;
};

}  // namespace

void CTavrinoxApp::SetRendererEnvironment(unsigned cores) {
    LimitRasteriserThreads(cores);
    DriverOnItsOwnThread();
}

CTavrinoxApp::CTavrinoxApp() = default;

CTavrinoxApp::~CTavrinoxApp() {
    m_pPrinter.reset();
    m_pMainFrame.reset();
    platform::SetMainWindowQuery(nullptr);
    m_pDocument.reset();
}

bool CTavrinoxApp::InitInstance(const std::vector<std::string>& arguments) {
    QCoreApplication::setOrganizationName("Local AppWizard-Generated Applications");
    QCoreApplication::setApplicationName("Tavrinox");
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(kDialogStyle);
    InstallQtScreen();
    // Before the first OpenGL context: the renderer reads them when it starts.
    SetRendererEnvironment(std::thread::hardware_concurrency());
    m_pTimers = std::make_unique<QtUiTimerBackend>();
    m_RecentFiles.Load();

    m_pDocument = std::make_unique<CTavrinoxDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(m_pDocument.get(), this);
    platform::SetMainWindowQuery([this] { return m_pMainFrame != nullptr; });
    CMainFrame* frame = m_pMainFrame.get();
    m_pDocument->SetTitleListener([frame](const std::string& title) { frame->OnTitleChanged(title); });

    const CCommandLineInfo info = CCommandLineInfo::Parse(arguments);
    if (!info.m_strError.empty()) {
        platform::MessageBox(info.m_strError, "Tavrinox", platform::MbOk | platform::MbIconWarning);
        return false;
    }
    const bool printing = info.m_nShellCommand == CCommandLineInfo::FilePrint || info.m_nShellCommand == CCommandLineInfo::FilePrintTo;
    // A print command shows no window, so no box may wait for a user: its boxes, from the
    // open to the print, go to the terminal.
    const TerminalBoxes terminal(printing);
    if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
        if (!m_pDocument->OnNewDocument()) return false;
    } else if (!OpenDocumentFile(info.m_strFileName)) {
        return false;
    } else if (printing) {
        if (PrintFirstFrame(info)) m_nExitCode = 0;
        return false;
    }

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

bool CTavrinoxApp::OnOpenRecentFile(std::size_t index) {
    if (index >= m_RecentFiles.GetFiles().size()) return false;
    const std::string path = m_RecentFiles.GetFiles()[index];
    if (OpenDocumentFile(path)) return true;
    m_RecentFiles.Remove(index);
    return false;
}

QPrinter& CTavrinoxApp::GetPrinter() {
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>();
    return *m_pPrinter;
}

bool CTavrinoxApp::PrintFirstFrame(const CCommandLineInfo& info) {
    QPrinter& printer = GetPrinter();
    if (!info.m_strPdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(info.m_strPdfFile));
    } else if (!info.m_strPrinterName.empty()) {
        // Qt keeps the printer it has for a name it does not know; that is no print on it.
        const QString name = QString::fromStdString(info.m_strPrinterName);
        if (QPrinterInfo::printerInfo(name).isNull()) {
            platform::MessageBox("There is no printer named " + info.m_strPrinterName + ".", "Tavrinox",
                                 platform::MbOk | platform::MbIconWarning);
            return false;
        }
        printer.setPrinterName(name);
    }
    // The window is never shown, so what goes wrong is said on the terminal.
    if (m_pDocument->GetLogManager()->m_nCount <= 0) {
        std::fprintf(stderr, "Tavrinox: nothing was printed: %s holds no cycle.\n", info.m_strFileName.c_str());
        return false;
    }
    // The first paint builds the view and starts its main loop; the frame is printed once the
    // agents hold the first cycle and the director's camera set-up has reached the cameramen.
    m_pMainFrame->layout()->activate();  // the hidden frame still gives the view its size
    CTavrinoxView* view = m_pMainFrame->GetView();
    view->grabFramebuffer();
    if (!view->GetContext()) {
        std::fprintf(stderr, "Tavrinox: the frame could not be printed: there is no OpenGL to draw with.\n");
        return false;
    }
    // The engine's own message has said why.
    if (!view->CanDraw()) {
        std::fprintf(stderr, "Tavrinox: the frame could not be printed: the view could not draw it.\n");
        return false;
    }
    const CLog3DManager* store = m_pDocument->GetLogManager();
    const auto copied = [&] { return store->m_bLoaded && view->m_nLastCycle == store->m_nCursor; };
    const auto ready = [&] { return copied() && view->m_World.GetQueuedCount() == 0; };
    const QDeadlineTimer deadline(kFirstFrameWaitMs);
    QEventLoop wait;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &wait, [&] {
        if (ready() || deadline.hasExpired()) wait.quit();
    });
    check.start(10);
    if (!ready()) wait.exec();
    if (!copied()) {
        std::fprintf(stderr, "Tavrinox: nothing was printed: no cycle of %s was shown within %d seconds.\n",
                     info.m_strFileName.c_str(), kFirstFrameWaitMs / 1000);
        return false;
    }
    view->UpdateFromLog();
    return view->OnPrint(printer);
}
