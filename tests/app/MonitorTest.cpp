#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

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

// Compares every fourth pixel of every fourth row, one in sixteen: 800 x 600 gives 200 * 150 =
// 30000 samples. The loops run over the size of a, so b must be at least as large.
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
    // False here means there is no event loop to run; the exit code tells success from failure, 0
    // here and 1 for the unknown printer.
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
// frame to print, it says why on the terminal and ends with 1. A log without a cycle is
// refused by the open, whose box then goes to the terminal too.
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
        {"a log without a cycle", empty, "Tavrinox: " + empty + " holds no match that Tavrinox can read.\n"},
        {"a missing log", empty + ".gone", "Tavrinox: " + empty + ".gone cannot be found.\n"},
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

namespace {

// Mesa's settings the start makes, each kept from this process's environment and put back.
class RendererEnvironment {
public:
    static constexpr std::array<const char*, 3> kNames{"LP_NUM_THREADS", "mesa_glthread", "MESA_DEBUG"};
    RendererEnvironment() {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const char* value = std::getenv(kNames[i]);
            kept_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~RendererEnvironment() {
        for (std::size_t i = 0; i < kNames.size(); ++i) Set(kNames[i], kept_[i] ? kept_[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static void UnsetAll() {
        for (const char* name : kNames) unsetenv(name);
    }
    static std::string Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "(unset)";
    }

private:
    std::array<std::optional<std::string>, 3> kept_;
};

}  // namespace

TEST_F(MonitorTest, StartLimitsTheRasteriserThreadsUnlessTheUserChoseTheirCount) {
    const RendererEnvironment environment;
    const struct {
        const char* name;
        const char* chosen;  // by the user; null when unset
        unsigned cores;
        const char* expected;
    } cases[] = {
        {"LP_NUM_THREADS", nullptr, 1, "1"},
        {"LP_NUM_THREADS", nullptr, 4, "4"},
        {"LP_NUM_THREADS", nullptr, 6, "6"},
        {"LP_NUM_THREADS", nullptr, 15, "6"},
        {"LP_NUM_THREADS", nullptr, 0, "1"},  // a core count the system does not know
        {"LP_NUM_THREADS", "3", 15, "3"},
        {"LP_NUM_THREADS", "12", 4, "12"},
        {"mesa_glthread", nullptr, 4, "true"},
        {"mesa_glthread", "false", 4, "false"},
        {"MESA_DEBUG", nullptr, 4, "silent"},
        {"MESA_DEBUG", "context", 4, "context"},
    };
    for (const auto& c : cases) {
        RendererEnvironment::UnsetAll();
        RendererEnvironment::Set(c.name, c.chosen);
        CTavrinoxApp::SetRendererEnvironment(c.cores);
        EXPECT_EQ(RendererEnvironment::Get(c.name), c.expected)
            << c.name << " chosen " << (c.chosen ? c.chosen : "(unset)") << ", " << c.cores << " cores";
    }

    // The start sets them all, also when a bad command line ends it early with a box.
    const platform::MessageBoxHandler formerBoxes =
        platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) {
            return static_cast<int>(platform::IdOk);
        });
    RendererEnvironment::UnsetAll();
    app = std::make_unique<CTavrinoxApp>();
    EXPECT_FALSE(app->InitInstance({"--no-such-option"}));
    app.reset();
    platform::SetMessageBoxHandler(formerBoxes);
    const std::string threads = RendererEnvironment::Get("LP_NUM_THREADS");
    EXPECT_TRUE(threads >= "1" && threads <= "6" && threads.size() == 1) << threads;
    EXPECT_EQ(RendererEnvironment::Get("mesa_glthread"), "true");
    EXPECT_EQ(RendererEnvironment::Get("MESA_DEBUG"), "silent");
}
