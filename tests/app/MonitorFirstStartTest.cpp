#include <QMessageBox>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModalBoxes.h"
#include "MonitorSupport.h"
#include "app/CTavrinoxMenu.h"
#include "platform/MessageBox.h"

namespace {

class MonitorFirstStartTest : public MonitorTest {
protected:
    // Comes up, shows the view at 800 x 600 and plays the log into its cycles.
    void ExpectPlays() {
        ASSERT_TRUE(View()->IsBuilt());
        EXPECT_EQ(View()->m_World.GetAgentCount(), 37);
        EXPECT_EQ(app->GetMainFrame()->GetView()->size(), QSize(CTavrinoxView::kWidth, CTavrinoxView::kHeight));
        ASSERT_TRUE(app->GetMainFrame()->GetMenu()->Execute(32781));
        ASSERT_TRUE(PlayTo(30));
        EXPECT_NE(View()->m_pBall->m_FieldPos.x, 0.0f);
    }
};

}  // namespace

// Without a stored video mode the monitor says so once, while it builds its view, and then
// plays in the windowed 800 x 600 mode. A mode this screen does not list (the setup program
// ran on another) counts as none.
TEST_F(MonitorFirstStartTest, WithoutAChosenVideoModeTheBoxComesOnceAndTheLogPlays) {
    struct Case {
        const char* what;
        const char* device;  // null: no settings file
        const char* mode;
    };
    const Case cases[] = {
        {"no settings file", nullptr, nullptr},
        {"an empty video mode", "0", ""},
        {"a video mode past the screen's list", "0", "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "config");
        if (c.device) {
            platform::WritePrivateProfileString("Settings", "VideoDevice", c.device, "Tavrinox.ini");
            platform::WritePrivateProfileString("Settings", "VideoMode", c.mode, "Tavrinox.ini");
        }
        ModalBoxes boxes;
        ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
        ExpectPlays();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Select Video Mode with program Brenvik !!"});
        app.reset();
    }
}

// Without a sound device a box says so after the first tick; the match goes on behind it,
// and then plays on, silent.
TEST_F(MonitorFirstStartTest, WithoutASoundDeviceTheBoxComesOnceAndTheLogPlays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Read when the sound library first opens a device: a fresh process is needed.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const std::string former = drivers ? drivers : "";
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    EXPECT_EXIT(
        {
            int framesUnderBox = 0;
            ModalBoxes boxes([&] { return framesUnderBox >= 10; });
            app = std::make_unique<CTavrinoxApp>();
            const bool started = app->InitInstance({FixturePath("s1_v1.rcg")});
            if (started) {
                View()->AddFrameShownHandler([&] {
                    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) ++framesUnderBox;
                    return true;
                });
            }
            const bool played = started && PumpUntil([&] { return !boxes.texts.empty(); }, 20000) &&
                                app->GetMainFrame()->GetMenu()->Execute(32781) && PlayTo(30);
            const bool once = boxes.texts == std::vector<std::string>{
                                                 "[CSound3D::InitDSound] : Unable to intialize DxSound Object."};
            std::fprintf(stderr, "played %d, boxes %zu, frames under the box %d\n", played, boxes.texts.size(),
                         framesUnderBox);
            std::_Exit(played && once && framesUnderBox >= 10 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    if (drivers)
        setenv("ALSOFT_DRIVERS", former.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
}
