#pragma once
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// A fresh Xvfb for a test that needs the keyboard focus: on the display the tests share,
// another test program's window may take the focus at any moment.
class OwnDisplay {
public:
    OwnDisplay() {
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(5000)) return;
        while (!xvfb_.canReadLine() && xvfb_.waitForReadyRead(10000)) {
        }
        const std::string number = xvfb_.readLine().trimmed().toStdString();
        if (!number.empty()) name = ":" + number;
    }
    ~OwnDisplay() {
        xvfb_.terminate();
        xvfb_.waitForFinished(5000);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    std::string name;  // as DISPLAY names it; empty when no Xvfb could start

private:
    QProcess xvfb_;
};

// Runs the test's body in a fresh process of the test program on a display of its own (the
// process goes through the test again up to here, with that display set). The process tells
// each of its failures on the standard error, which the failed death test shows.
template <typename Body>
void OnOwnDisplay(Body body) {
    constexpr const char* kMarker = "TAVRINOX_OWN_DISPLAY";
    std::unique_ptr<OwnDisplay> display;
    const std::string shared = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (!std::getenv(kMarker)) {
        display = std::make_unique<OwnDisplay>();
        if (display->name.empty()) GTEST_SKIP() << "no Xvfb of its own";
        setenv(kMarker, "1", 1);
        setenv("DISPLAY", display->name.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::TestPartResultArray results;
            {
                const testing::ScopedFakeTestPartResultReporter reporter(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            bool failed = false;
            for (int i = 0; i < results.size(); ++i) {
                const testing::TestPartResult& result = results.GetTestPartResult(i);
                if (!result.failed()) continue;
                failed = true;
                std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "unknown file",
                             result.line_number(), result.message());
            }
            std::fflush(stderr);
            std::_Exit(failed ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    if (display) {
        unsetenv(kMarker);
        setenv("DISPLAY", shared.c_str(), 1);
    }
}
