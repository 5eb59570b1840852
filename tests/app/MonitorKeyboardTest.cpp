#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <functional>
#include <mutex>

#include "MonitorSupport.h"
#include "OwnDisplay.h"
#include "app/CTavrinoxMenu.h"

namespace {

class MonitorKeyboardTest : public MonitorTest {
protected:
    void TypeAfterMenusAndDialogs();
    QWindow* Surface() { return View()->GetSurface(); }
    // A key as the user types it: to the window that has the keyboard.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    // Whether the director comes to force cameraman n, or with -1 none.
    bool ForcedCameraIs(int n) {
        return PumpUntil([&] {
            std::lock_guard lock(View()->m_World.GetLock());
            return View()->m_pDirector->m_pForcedCamera == (n < 0 ? nullptr : View()->m_pCameramen[n].get());
        });
    }
};

}  // namespace

// The camera keys work as at the start after a menu has been opened and closed, by the mouse
// or the keyboard, and after a dialog: the view has the keyboard again.
TEST_F(MonitorKeyboardTest, CameraKeysWorkAfterAMenuOrADialog) { OnOwnDisplay([this] { TypeAfterMenusAndDialogs(); }); }

void MonitorKeyboardTest::TypeAfterMenusAndDialogs() {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    CMainFrame* frame = app->GetMainFrame();
    QMenuBar* bar = frame->menuBar();
    QAction* file = bar->actions().front();
    const auto popup = [] { return PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }); };
    const struct {
        const char* what;
        std::function<void()> interrupt;
    } cases[] = {
        {"a fresh start", [] {}},
        {"a menu opened and closed with the mouse",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
             ASSERT_TRUE(popup());
             QWidget* menu = QApplication::activePopupWidget();
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().bottomRight() + QPoint(200, 200));
         }},
        {"Alt+F, then Escape twice",
         [&] {
             Type(Qt::Key_F, Qt::AltModifier);
             ASSERT_TRUE(popup());
             Type(Qt::Key_Escape);
             Type(Qt::Key_Escape);
         }},
        {"the about box, closed with Return",
         [&] {
             QTimer::singleShot(300, [] {
                 if (QWidget* about = QApplication::activeModalWidget()) QTest::keyClick(about, Qt::Key_Return);
             });
             ASSERT_TRUE(frame->GetMenu()->Execute(57664));
         }},
    };
    int camera = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.interrupt();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == Surface(); }));
        camera = (camera + 1) % 8;
        Type(static_cast<Qt::Key>(Qt::Key_0 + camera));
        EXPECT_TRUE(ForcedCameraIs(camera));
        Type(Qt::Key_A);
        EXPECT_TRUE(ForcedCameraIs(-1));
    }
}
