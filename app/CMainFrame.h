#pragma once
#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <memory>
#include <string>

class CTavrinoxApp;
class CTavrinoxDoc;
class CTavrinoxMenu;
class CTavrinoxView;

// The monitor's top-level window: 805 x 640 with the window manager's frame, not resizable
// and not maximizable, with the menu bar over the view, which fills the rest of the client
// area, and neither toolbar nor status bar.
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
    // The client area that leaves the whole window 805 x 640 inside the given frame.
    static QSize ClientSizeFor(const QMargins& frame);

protected:
    bool event(QEvent* event) override;

private:
    // Sizes the client area to the window manager's frame, once that frame is known.
    void FitToFrame();

    CTavrinoxView* m_pView;  // a child widget: Qt deletes it with the frame
    std::unique_ptr<CTavrinoxMenu> m_pMenu;
};
