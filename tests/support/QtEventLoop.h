#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// A test that runs a Qt event loop on its own thread, as the programs do.
class QtEventLoopTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "app_tests";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

// Dispatches events until done() holds; false when it still fails after timeoutMs.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Dispatches events for a while.
inline void PumpFor(int ms) {
    const QDeadlineTimer deadline(ms);
    PumpUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}
