#pragma once
#include <QMainWindow>
#include <QSize>
#include <memory>
#include <string>

class CTavrinoxApp;
class CTavrinoxDoc;
class CTavrinoxMenu;
class CTavrinoxView;

// The monitor's top-level window: the menu bar over a view of 800 x 600 (the camera raster's
// own size, so that it is shown without stretching), inside the window manager's frame; not
// resizable and not maximizable, with neither toolbar nor status bar; the whole screen in a
// full-screen video mode.
class CMainFrame : public QMainWindow {
public:

    explicit CMainFrame(CTavrinoxDoc* document, CTavrinoxApp* app = nullptr);
    ~CMainFrame() override;

    CTavrinoxView* GetView() const { return m_pView; }
    CTavrinoxMenu* GetMenu() const { return m_pMenu.get(); }
    // The framework's title: the document's title, a dash, then the application's.
    void OnTitleChanged(const std::string& documentTitle);
    // The client area that holds the menu bar over a view of the given size.
    QSize ClientSizeFor(const QSize& view) const;
    // Shows the frame as the engine's video mode asks once the view has started the engine:
    // the whole screen for a full-screen mode; for a windowed mode of another size than
    // 800 x 600, a view of that size. Runs by itself after the view's first frame.
    void ApplyVideoMode();

    // Gives the view's window the keyboard while the frame is the active window and no menu
    // or dialog is open, so that the camera keys reach it; the menu bar's keyboard navigation
    // keeps it unless it is to be left.
    void KeepKeyboardInView(bool leaveMenuBar = false);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds the client area at the menu bar over the view's size.
    void FitToFrame();

    CTavrinoxView* m_pView;  // a child widget: Qt deletes it with the frame
    QSize m_ViewSize;  // the view's size in a windowed mode
    bool m_bFullScreen = false;
    std::unique_ptr<CTavrinoxMenu> m_pMenu;
};
