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
// area, and neither toolbar nor status bar; the whole screen in a full-screen video mode.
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
    // The client area that leaves the whole window of the given size inside the given frame.
    static QSize ClientSizeFor(const QSize& whole, const QMargins& frame);
    // Shows the frame as the engine's video mode asks once the view has started the engine:
    // the whole screen for a full-screen mode; for a windowed mode of another size than
    // 800 x 600, a frame that much larger. Runs by itself after the view's first frame.
    void ApplyVideoMode();

    // Gives the view's window the keyboard while the frame is the active window and no menu
    // or dialog is open, so that the camera keys reach it.
    void KeepKeyboardInView();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the client area to the window manager's frame, once that frame is known.
    void FitToFrame();

    CTavrinoxView* m_pView;  // a child widget: Qt deletes it with the frame
    QSize m_WholeSize{kWidth, kHeight};  // the whole window, frame included, in a windowed mode
    bool m_bFullScreen = false;
    QMetaObject::Connection m_VideoModeHook;
    std::unique_ptr<CTavrinoxMenu> m_pMenu;
};
