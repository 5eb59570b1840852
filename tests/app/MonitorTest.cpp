#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <QColor>
#include <QImage>
#include <QMenuBar>
#include <QScreen>

#include "MonitorSupport.h"
#include "support/MessageBoxRecorder.h"
#include "agents/CMAS_Message.h"
#include "app/CTavrinoxMenu.h"
#include "app/TavrinoxArt.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kStartPlayer = 32781;
constexpr int kStopPlayer = 32782;

int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    return differing;
}

}  // namespace

TEST_F(MonitorTest, PlaysALogFromTheCommandLineOnThePitch) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    CTavrinoxView* view = View();
    EXPECT_EQ(view->m_nTimerId, CTavrinoxView::kTimerId);
    EXPECT_EQ(view->size(), QSize(CTavrinoxView::kWidth, CTavrinoxView::kHeight));
    EXPECT_EQ(app->GetMainFrame()->windowTitle().toStdString(), "s1_v1.rcg - Tavrinox");
    EXPECT_EQ(app->GetMainFrame()->windowIcon().pixmap(32).toImage(), TavrinoxIcon(32).toImage()) << "the frame wears the icon";
    EXPECT_EQ(view->m_World.GetAgentCount(), 37);
    ASSERT_EQ(Store()->m_bLoaded, 1);
    EXPECT_EQ(Store()->m_nCount, 100);

    // Plays until the view has copied cycle n, and stops there: a slow build that looked later
    // could find the match at its next kick-off, the ball on the centre spot again.
    const auto playTo = [&](int n) {
        if (!app->GetMainFrame()->GetMenu()->Execute(kStartPlayer)) return false;
        return PumpUntil([&] {
            if (Store()->m_nCursor >= n && Store()->m_bPlaying) app->GetMainFrame()->GetMenu()->Execute(kStopPlayer);
            return Store()->m_nCursor >= n && view->m_nLastCycle == Store()->m_nCursor;
        }, 60000);
    };
    ASSERT_TRUE(playTo(5));
    // The director's camera shows the pitch once its set-up has reached the cameramen.
    QImage early;
    PumpUntil([&] {
        early = view->grabFramebuffer();
        return early.size() == view->size() && IsGrass(early.pixelColor(430, 450));
    }, 20000);
    early.save(QString::fromStdString((TestOutputDir() / "tavrinox-monitor.png").string()));
    ASSERT_EQ(early.size(), view->size());
    EXPECT_TRUE(IsGrass(early.pixelColor(430, 450))) << early.pixelColor(430, 450).name().toStdString();

    CMainFrame* frame = app->GetMainFrame();
    frame->screen()->grabWindow(frame->winId()).save(QString::fromStdString((TestOutputDir() / "tavrinox-frame.png").string()));

    ASSERT_TRUE(playTo(30));
    const QImage later = view->grabFramebuffer();
    EXPECT_GT(DifferingPixels(early, later), 50);
    EXPECT_NE(view->m_pBall->m_FieldPos.x, 0.0f);
}

TEST_F(MonitorTest, TheFrameHoldsTheMenuOverAViewOfTheRastersOwnSize) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(PumpUntil([&] { return View()->m_nLastCycle == 0; }));
    const int menu = frame->menuBar()->geometry().bottom() + 1;
    EXPECT_GT(menu, 10);
    EXPECT_EQ(View()->geometry(), QRect(0, menu, CTavrinoxView::kWidth, CTavrinoxView::kHeight));
    EXPECT_EQ(frame->size(), QSize(CTavrinoxView::kWidth, menu + CTavrinoxView::kHeight));
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "the frame cannot be resized";
    EXPECT_EQ(View()->Width(), CTavrinoxView::kWidth);
    EXPECT_EQ(View()->Height(), CTavrinoxView::kHeight);

    // The frame's background shows nowhere on the screen: the bottom corners are the pitch's,
    // once the view's frame at this size has reached the screen (a slow build takes a while).
    QImage shot;
    const auto corners = [&] { return std::array{QPoint(shot.width() - 1, shot.height() - 1), QPoint(0, shot.height() - 1)}; };
    PumpUntil([&] {
        shot = frame->screen()->grabWindow(frame->winId()).toImage();
        return shot.size() == frame->size() && IsGrass(shot.pixelColor(corners()[0])) && IsGrass(shot.pixelColor(corners()[1]));
    }, 20000);
    shot.save(QString::fromStdString((TestOutputDir() / "tavrinox-frame-client.png").string()));
    ASSERT_EQ(shot.size(), frame->size());
    for (const QPoint& p : corners())
        EXPECT_TRUE(IsGrass(shot.pixelColor(p))) << p.x() << ", " << p.y() << " " << shot.pixelColor(p).name().toStdString();
}

TEST_F(MonitorTest, PrintSwitchPrintsTheLogsFirstFrameIntoAPdfFile) {
    const std::string pdf = (dir / "first.pdf").string();
    app = std::make_unique<CTavrinoxApp>();
    EXPECT_FALSE(app->InitInstance({"--print-to-pdf", pdf, FixturePath("s1_v1.rcg")}));
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_FALSE(app->GetMainFrame()->isVisible());
    EXPECT_EQ(View()->m_nLastCycle, 0);
    ExpectStadiumPage(RenderPdfPage(pdf, "tavrinox-print-first-frame"));
}

// A printer name Qt does not know would leave the default printer in its place. No window is
// shown, so the terminal is told, and the box the program had before is back afterwards.
TEST_F(MonitorTest, PrintSwitchToAnUnknownPrinterSaysSoAndPrintsNothing) {
    MessageBoxRecorder boxes;
    app = std::make_unique<CTavrinoxApp>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->InitInstance({"--pt", "NoSuchPrinter", FixturePath("s1_v1.rcg")}));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("Tavrinox: There is no printer named NoSuchPrinter.\n"));
    EXPECT_EQ(app->ExitInstance(), 1);
    EXPECT_EQ(boxes.count(), 0u);
    platform::MessageBox("after the print");
    EXPECT_EQ(boxes.count(), 1u);
}

// The program prints from its command line without showing its window: when there is no
// frame to print, it says why on the terminal and ends with 1.
TEST_F(MonitorTest, PrintSwitchWithoutAFrameSaysSoOnTheTerminalAndEndsWith1) {
    const std::string empty = (dir / "empty.rcg").string();
    std::ofstream(empty, std::ios::binary) << "ULG\x03";
    const std::string pdf = (dir / "never.pdf").string();
    const struct {
        const char* what;
        std::string log;
        std::string said;
    } cases[] = {
        {"no context to draw in", FixturePath("s1_v1.rcg"),
         "Tavrinox: the frame could not be printed: there is no OpenGL to draw with.\n"},
        {"a log without a cycle", empty, "Tavrinox: nothing was printed: " + empty + " holds no cycle.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a display the off-screen platform has no OpenGL.
        const Run run = RunProgram({"--print-to-pdf", QString::fromStdString(pdf), QString::fromStdString(c.log)},
                                   {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.said, testing::HasSubstr(c.said));
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

TEST_F(MonitorTest, StartLimitsTheRasteriserThreadsUnlessTheUserChoseTheirCount) {
    const char* former = std::getenv("LP_NUM_THREADS");
    const std::string kept = former ? former : "";
    const std::string limited = std::to_string(std::min(std::max(1u, std::thread::hardware_concurrency()), 6u));
    const struct {
        const char* chosen;
        std::string expected;
    } cases[] = {{nullptr, limited}, {"3", "3"}, {"12", "12"}};
    // A bad command line ends the start early, with a box that says so.
    const platform::MessageBoxHandler formerBoxes =
        platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) {
            return static_cast<int>(platform::IdOk);
        });
    for (const auto& c : cases) {
        if (c.chosen)
            setenv("LP_NUM_THREADS", c.chosen, 1);
        else
            unsetenv("LP_NUM_THREADS");
        app = std::make_unique<CTavrinoxApp>();
        EXPECT_FALSE(app->InitInstance({"--no-such-option"}));
        const char* now = std::getenv("LP_NUM_THREADS");
        EXPECT_EQ(now ? std::string(now) : "", c.expected) << (c.chosen ? c.chosen : "unset");
        app.reset();
    }
    platform::SetMessageBoxHandler(formerBoxes);
    if (former)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
