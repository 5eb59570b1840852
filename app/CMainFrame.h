#pragma once
#include <QMainWindow>
#include <memory>
#include <string>

class CTavrinoxApp;
class CTavrinoxDoc;
class CTavrinoxMenu;
class CTavrinoxView;

// The monitor's top-level window: 805 x 640, not resizable and not maximizable, with the
// menu bar over the view and neither toolbar nor status bar.
class CMainFrame : public QMainWindow {
public:
    static constexpr int kWidth = 805;
    static constexpr int kHeight = 640;

    explicit CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app = nullptr);
    ~CMainFrame() override;

    CTavrinoxView* GetView() const { return m_pView; }
    CTavrinoxMenu* GetMenu() const { return m_pMenu.get(); }
    // The framework's title: the document's title, a dash, then the application's.
    void OnTitleChanged(const std::string& documentTitle);

private:
    CTavrinoxView* m_pView;  // a child widget: Qt deletes it with the frame
    std::unique_ptr<CTavrinoxMenu> m_pMenu;
};
