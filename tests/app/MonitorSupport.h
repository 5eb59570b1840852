#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/QtEventLoop.h"
#include "app/CMainFrame.h"
#include "app/CTavrinoxApp.h"
#include "app/CTavrinoxDoc.h"
#include "app/CTavrinoxView.h"
#include "matchdata/CLog3DManager.h"
#include "platform/Profile.h"
#include "support/TestPaths.h"
#include "tools/DataSet.h"

// The whole monitor on a display (Xvfb under scripts/test), working in a scratch copy of the
// default data set with a stored video mode, as the program works in its data folder.
class MonitorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "app_monitor_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        dir = ScratchDir("monitor");
        std::string error;
        ASSERT_TRUE(tools::WriteDataSet(dir.string(), error)) << error;
        former = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        if (const char* config = std::getenv("TAVRINOX_CONFIG_DIR")) formerConfig = config;
        setenv("TAVRINOX_CONFIG_DIR", (dir / "config").c_str(), 1);
        platform::WritePrivateProfileString("Settings", "VideoDevice", "0", "Tavrinox.ini");
        platform::WritePrivateProfileString("Settings", "VideoMode", "0", "Tavrinox.ini");
    }

    void TearDown() override {
        if (!std::getenv("DISPLAY")) return;
        app.reset();
        std::filesystem::current_path(former);
        if (formerConfig.empty())
            unsetenv("TAVRINOX_CONFIG_DIR");
        else
            setenv("TAVRINOX_CONFIG_DIR", formerConfig.c_str(), 1);
    }

    // Starts the monitor as its command line would, and waits for its first paint.
    bool Start(const std::vector<std::string>& arguments) {
        app = std::make_unique<CTavrinoxApp>();
        if (!app->InitInstance(arguments)) return false;
        return PumpUntil([&] { return View()->m_nTimerId != 0; }, 20000);
    }

    CTavrinoxView* View() const { return app->GetMainFrame()->GetView(); }
    CLog3DManager* Store() const { return app->GetDocument()->GetLogManager(); }

    // Plays until the view has copied cycle n or later.
    bool PlayTo(int n) {
        return PumpUntil([&] { return Store()->m_nCursor >= n && View()->m_nLastCycle == Store()->m_nCursor; }, 60000);
    }

    // How a run of the program ended: whether it exited of itself, its code, its standard error.
    struct Run {
        bool finished;
        int exitCode;
        std::string said;
    };
    // The program itself, in the test's folder, with the environment changed as given (an
    // empty value removes the variable); killed when it has not ended within a minute.
    Run RunProgram(const QStringList& arguments, const std::vector<std::pair<QString, QString>>& changes = {}) {
        QProcess monitor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Under AddressSanitizer the leak check at exit finds blocks of OpenGL libraries that
        // Qt has unloaded by then, which no suppression can name, and would change the exit
        // code: the program's own leaks are watched in the tests that run it in-process.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        for (const auto& [name, value] : changes) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        monitor.setProcessEnvironment(environment);
        monitor.setWorkingDirectory(QString::fromStdString(dir.string()));
        monitor.start(TAVRINOX_PROGRAM, arguments);
        const bool finished = monitor.waitForFinished(60000);
        if (!finished) {
            monitor.kill();
            monitor.waitForFinished(5000);
        }
        return {finished && monitor.exitStatus() == QProcess::NormalExit, monitor.exitCode(),
                monitor.readAllStandardError().toStdString()};
    }

    std::filesystem::path dir;
    std::filesystem::path former;
    std::string formerConfig;
    std::unique_ptr<CTavrinoxApp> app;
};

// A pixel of the pitch's grass: much greener than red or blue.
inline bool IsGrass(const QColor& c) { return c.green() > c.red() + 20 && c.green() > c.blue() + 20; }

// The first page of a PDF file rendered by poppler's pdftoppm, saved under the test's output as
// name.png; a null image when the file cannot be rendered.
inline QImage RenderPdfPage(const std::string& pdf, const std::string& name) {
    const std::string prefix = (TestOutputDir() / name).string();
    const int exit = QProcess::execute("pdftoppm", {"-r", "40", "-png", "-singlefile", QString::fromStdString(pdf),
                                                    QString::fromStdString(prefix)});
    return exit == 0 ? QImage(QString::fromStdString(prefix + ".png")) : QImage();
}

// A printed page that shows the stadium: much of the page is printed, and grass among it.
inline void ExpectStadiumPage(const QImage& page) {
    ASSERT_FALSE(page.isNull());
    int printed = 0, grass = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() < 235 || c.green() < 235 || c.blue() < 235) ++printed;
            if (IsGrass(c)) ++grass;
        }
    }
    const int all = page.width() * page.height();
    EXPECT_GT(printed, all / 4) << printed << " of " << all;
    EXPECT_GT(grass, all / 8) << grass << " of " << all;
}
