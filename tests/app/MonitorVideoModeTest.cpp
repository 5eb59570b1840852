#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "MonitorSupport.h"
#include "OwnDisplay.h"
#include "engine/core/Engine.h"
#include "setup/CBrenvikApp.h"
#include "setup/CBrenvikDlg.h"

namespace {

class MonitorVideoModeTest : public MonitorTest {
protected:
    void ChooseEachModeAndStart();
    // Runs the setup program and picks the mode of that text; false when it is not listed.
    static bool ChooseInSetup(const std::string& text) {
        bool listed = false;
        QTimer::singleShot(0, [&] {
            auto* setup = dynamic_cast<CBrenvikDlg*>(QApplication::activeModalWidget());
            if (!setup) return;
            const int item = setup->m_cbModes->findText(QString::fromStdString(text));
            listed = item >= 0;
            if (!listed) {
                setup->reject();
                return;
            }
            setup->m_cbModes->setCurrentIndex(item);
            setup->OnOK();
        });
        theApp.InitInstance();
        // The setup program's engine and screen end with its process.
        engine::EngineClose();
        engine::EngineTerm();
        engine::SetScreen(nullptr);
        return listed;
    }
};

std::string Text(const QSize& size, int depth, bool fullScreen) {
    return std::to_string(size.width()) + " x " + std::to_string(size.height()) + " x " + std::to_string(depth) +
           (fullScreen ? " (Fullscreen)" : " ");
}

}  // namespace

// The user picks a mode of the screen in the setup program, then starts the monitor. What
// the frame shows is read from the screen, where no other test's window may lie over it.
TEST_F(MonitorVideoModeTest, TheModeChosenInTheSetupSizesTheFrame) { OnOwnDisplay([this] { ChooseEachModeAndStart(); }); }

void MonitorVideoModeTest::ChooseEachModeAndStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect whole = screen->geometry();
    struct Case {
        QSize mode;
        bool fullScreen;
        const char* picture;
    };
    const Case cases[] = {
        {whole.size(), true, "tavrinox-fullscreen.png"},
        {{640, 480}, false, "tavrinox-window-640.png"},
    };
    for (const Case& c : cases) {
        const std::string text = Text(c.mode, screen->depth(), c.fullScreen);
        ASSERT_TRUE(ChooseInSetup(text)) << text;
        ASSERT_TRUE(Start({})) << text;
        CMainFrame* frame = app->GetMainFrame();
        // Full screen: the frame is the screen. Windowed: the view has the mode's size, under the menu.
        const auto wanted = [&] {
            return c.fullScreen ? whole.size() : QSize(c.mode.width(), frame->menuBar()->height() + c.mode.height());
        };
        EXPECT_TRUE(PumpUntil([&] { return frame->size() == wanted() && View()->size().width() == c.mode.width(); }))
            << text << ": " << frame->width() << " x " << frame->height();
        const QSize size = wanted();
        EXPECT_EQ(frame->isFullScreen(), c.fullScreen) << text;
        if (c.fullScreen) {
            EXPECT_EQ(frame->pos(), whole.topLeft());
        }
        // The view fills the frame under the menu; the camera raster stays 800 x 600.
        const QRect view(View()->mapTo(frame, QPoint(0, 0)), View()->size());
        EXPECT_EQ(view.left(), 0) << text;
        EXPECT_EQ(view.right(), size.width() - 1) << text;
        EXPECT_EQ(view.bottom(), size.height() - 1) << text;
        EXPECT_LT(view.top(), 40) << text;
        const engine::Raster* raster = View()->m_Scene.GetCamera()->GetCamera()->GetCamera()->GetRaster();
        EXPECT_EQ(raster->Width(), 800);
        EXPECT_EQ(raster->Height(), 600);

        // What the frame shows: the pitch reaches its far corner, once the view's frame at this
        // size has reached the screen (a slow build takes a while). The view is a native window
        // of its own: the screen holds what the frame shows.
        QImage shot;
        const QPoint corner(size.width() - 60, size.height() - 60);
        PumpUntil([&] {
            shot = frame->screen()->grabWindow(frame->winId()).toImage();
            return shot.size() == size && IsGrass(shot.pixelColor(corner));
        }, 20000);
        shot.save(QString::fromStdString((TestOutputDir() / c.picture).string()));
        ASSERT_EQ(shot.size(), size);
        EXPECT_TRUE(IsGrass(shot.pixelColor(corner))) << text << ": " << shot.pixelColor(corner).name().toStdString();
        app.reset();
    }
}
