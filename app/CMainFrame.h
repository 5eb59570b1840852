#pragma once
#include <QMainWindow>
#include <string>

class CTavrinoxDoc;
class CTavrinoxView;

// The monitor's top-level window: 805 x 640, not resizable and not maximizable, with the
// menu bar over the view and neither toolbar nor status bar.
class CMainFrame : public QMainWindow {
public:
    static constexpr int kWidth = 805;
    static constexpr int kHeight = 640;

    explicit CMainFrame(CTavrinoxDoc* document);
    ~CMainFrame() override;

    CTavrinoxView* GetView() const { return m_pView; }
    // The framework's title: the document's title, a dash, then the application's.
    void OnTitleChanged(const std::string& documentTitle);

private:
    CTavrinoxView* m_pView;  // a child widget: Qt deletes it with the frame
};
