#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <functional>
#include <mutex>

#include "MonitorSupport.h"
#include "OwnDisplay.h"
#include "RealInput.h"
#include "app/CTavrinoxMenu.h"

namespace {

class MonitorKeyboardTest : public MonitorTest {
protected:
    void TypeAfterMenusAndDialogs();
    QWindow* Surface() { return View()->GetSurface(); }
    // Whether the director comes to force cameraman n, or with -1 none.
    bool ForcedCameraIs(int n) {
        return PumpUntil([&] {
            std::lock_guard lock(View()->m_World.GetLock());
            return View()->m_pDirector->m_pForcedCamera == (n < 0 ? nullptr : View()->m_pCameramen[n].get());
        });
    }
};

}  // namespace

// The camera keys work as at the start after a menu has been opened, by the mouse or the
// keyboard, and closed with one Escape, and after a dialog: the view has the keyboard again.
// Keys and clicks go through the X server, which sends them where a user's would go.
TEST_F(MonitorKeyboardTest, CameraKeysWorkAfterAMenuOrADialog) { OnOwnDisplay([this] { TypeAfterMenusAndDialogs(); }); }

void MonitorKeyboardTest::TypeAfterMenusAndDialogs() {
    RealInput input;
    ASSERT_TRUE(input.Ready()) << "no X test extension";
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    CMainFrame* frame = app->GetMainFrame();
    QMenuBar* bar = frame->menuBar();
    const auto popup = [] { return PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }); };
    const struct {
        const char* what;
        std::function<void()> interrupt;
    } cases[] = {
        {"a fresh start", [] {}},
        // Escape closes the menu and leaves the menu bar in its keyboard navigation, where it
        // would keep the keys until a second Escape.
        {"Alt+L, then Escape",
         [&] {
             input.Key("l", true);
             ASSERT_TRUE(popup());
             input.Key("Escape");
         }},
        {"a click on a menu title, then Escape",
         [&] {
             const QPoint title = bar->mapToGlobal(bar->actionGeometry(bar->actions().front()).center());
             input.Click(title.x(), title.y());
             ASSERT_TRUE(popup());
             input.Key("Escape");
         }},
        {"the about box, closed with Return",
         [&] {
             QTimer::singleShot(300, [&] {
                 if (QApplication::activeModalWidget()) input.Key("Return");
             });
             ASSERT_TRUE(frame->GetMenu()->Execute(57664));
         }},
    };
    int camera = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.interrupt();
        EXPECT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == Surface(); }));
        camera = (camera + 1) % 8;
        input.Key(std::to_string(camera));
        EXPECT_TRUE(ForcedCameraIs(camera));
        input.Key("a");
        EXPECT_TRUE(ForcedCameraIs(-1));
    }
}
