#include <gmock/gmock.h>

#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModalBoxes.h"
#include "MonitorSupport.h"
#include "OwnDisplay.h"
#include "app/CTavrinoxMenu.h"
#include "platform/Profile.h"
#include "platform/Sanitizers.h"

namespace {

constexpr int kStartPlayer = 32781;
constexpr int kExit = 57665;

// ThreadSanitizer ends a program that drew with its own exit code, when Mesa's driver, whose
// calls it is told to ignore, is unloaded at the exit.
constexpr bool kOwnExitCode = !platform::kThreadSanitizer;

class MonitorStartTest : public MonitorTest {
protected:
    void StartWithoutOpenGL();
};

}  // namespace

// Mesa finds no driver to load: the system gives no OpenGL context. One box says so; the
// view shows its clear colour, and the menus still work, Exit included.
TEST_F(MonitorStartTest, WithoutOpenGLOneBoxSaysSoAndTheFrameStaysUsable) {
    const char* former = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string kept = former ? former : "";
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    OnOwnDisplay([this] { StartWithoutOpenGL(); });
    if (former)
        setenv("LIBGL_DRIVERS_PATH", kept.c_str(), 1);
    else
        unsetenv("LIBGL_DRIVERS_PATH");
}

void MonitorStartTest::StartWithoutOpenGL() {
    ModalBoxes boxes;
    app = std::make_unique<CTavrinoxApp>();
    ASSERT_TRUE(app->InitInstance({FixturePath("s1_v1.rcg")}));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }, 20000));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(PumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(frame->GetMenu()->Execute(kStartPlayer));
    EXPECT_TRUE(PumpUntil([&] { return Store()->m_nCursor >= 10; }, 20000));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_THAT(boxes.texts[0], testing::StartsWith("Couldn't start engine , Error(6)"));
    EXPECT_THAT(boxes.texts[0], testing::HasSubstr("no OpenGL 3.3"));
    EXPECT_EQ(View()->GetContext(), nullptr);

    const QImage shot = frame->screen()->grabWindow(frame->winId()).toImage();
    shot.save(QString::fromStdString((TestOutputDir() / "tavrinox-no-opengl.png").string()));
    const QPoint middle = View()->mapTo(frame, View()->rect().center());
    EXPECT_EQ(shot.pixelColor(middle), QColor(0xCB, 0xDB, 0xE8)) << shot.pixelColor(middle).name().toStdString();

    ASSERT_TRUE(frame->GetMenu()->Execute(kExit));
    EXPECT_TRUE(PumpUntil([&] { return !frame->isVisible(); }));
}

// Printing from the command line shows no window, so every box goes to the terminal: the
// print goes on where it can, and ends with 1 where it cannot, never waiting for a user.
TEST_F(MonitorStartTest, PrintingFromTheCommandLineWaitsForNoBox) {
    const std::string text = (dir / "text.rcg").string();
    std::ofstream(text) << "(show 1 ((b) 0 0 0 0))\n";
    const std::string cut = (dir / "cut.rcg").string();
    std::ofstream(cut, std::ios::binary) << "ULG";
    const std::string pdf = (dir / "page.pdf").string();
    const struct {
        const char* what;
        std::string videoMode;
        std::string log;
        int exitCode;
        const char* said;
    } cases[] = {
        {"a stored video mode this screen does not list", "99", FixturePath("s1_v1.rcg"), 0,
         "Tavrinox: Select Video Mode with program Brenvik !!"},
        {"a text log", "0", text, 1, "Tavrinox: "},
        {"a file of three bytes", "0", cut, 1, "Tavrinox: "},
        {"a missing file", "0", (dir / "missing.rcg").string(), 1, "Tavrinox: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(pdf);
        platform::WritePrivateProfileString("Settings", "VideoMode", c.videoMode.c_str(), "Tavrinox.ini");
        const Run run = RunProgram({"--print-to-pdf", QString::fromStdString(pdf), QString::fromStdString(c.log)});
        ASSERT_TRUE(run.finished) << run.said;
        if (kOwnExitCode) EXPECT_EQ(run.exitCode, c.exitCode) << run.said;
        EXPECT_THAT(run.said, testing::HasSubstr(c.said));
        EXPECT_EQ(std::filesystem::exists(pdf), c.exitCode == 0);
    }
}

// Without any display Qt cannot start: the program says what it needs, also to print, and
// ends with 1.
TEST_F(MonitorStartTest, WithoutADisplayTheProgramSaysItNeedsOneAndEndsWith1) {
    const Run run = RunProgram({QString::fromStdString(FixturePath("s1_v1.rcg"))},
                               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    ASSERT_TRUE(run.finished) << run.said;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.said, testing::HasSubstr("the monitor needs a display"));
    EXPECT_THAT(run.said, testing::HasSubstr("xvfb-run"));
}
