#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/CRecentFileList.h"

struct CCommandLineInfo;
class CMainFrame;
class CTavrinoxDoc;
class QPrinter;
class QtUiTimerBackend;

// The monitor application: installs the platform services the program relies on, creates
// the document and then the main frame with its view, processes the command line and shows
// the window. Destroys the frame (and with it the view) before the document.
class CTavrinoxApp {
public:
    CTavrinoxApp();
    ~CTavrinoxApp();
    CTavrinoxApp(const CTavrinoxApp&) = delete;
    CTavrinoxApp& operator=(const CTavrinoxApp&) = delete;

    // arguments are the command line without the program name; false ends the program, as
    // does a print command once it has printed.
    bool InitInstance(const std::vector<std::string>& arguments);
    // Mesa's settings for a machine of that many cores (0 when unknown), each only where the
    // user has not set it: what InitInstance sets before the first OpenGL context.
    static void SetRendererEnvironment(unsigned cores);
    // The program's exit code when InitInstance ended it: 0 after a print command printed.
    int ExitInstance() const { return m_nExitCode; }
    void OnAppAbout();
    // Opens a log into the document; a log that opened goes first in the recent-file list.
    bool OpenDocumentFile(const std::string& path);
    // Opens the recent-file list's entry; an entry that fails to open leaves the list.
    bool OnOpenRecentFile(std::size_t index);
    const CRecentFileList& GetRecentFiles() const { return m_RecentFiles; }
    // The printer and its settings, kept from one print to the next.
    QPrinter& GetPrinter();

    CTavrinoxDoc* GetDocument() const { return m_pDocument.get(); }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

private:
    // A print command: the log's first frame, from the hidden frame, on the printer named.
    bool PrintFirstFrame(const CCommandLineInfo& info);

    CRecentFileList m_RecentFiles;
    std::unique_ptr<QPrinter> m_pPrinter;
    int m_nExitCode = 1;
    std::unique_ptr<QtUiTimerBackend> m_pTimers;
    std::unique_ptr<CTavrinoxDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
