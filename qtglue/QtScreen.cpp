/*
 * Answers the engine's questions about the screen from Qt's primary screen, which is looked up
 * again at each call, so nothing here goes stale.
 */
#include "qtglue/QtScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "engine/core/Engine.h"

namespace {

// The primary screen in device pixels; no size while Qt has no screen.
class QtScreen : public engine::Screen {
public:
    int Width() const override { return Pixels(&QSize::width); }
    int Height() const override { return Pixels(&QSize::height); }
    int Depth() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 0;
    }

private:
    static int Pixels(int (QSize::*side)() const) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return 0;
        // Qt gives the geometry in device-independent pixels: a width of 1280 at a ratio of 1.5
        // becomes 1920.
        return static_cast<int>(std::lround((screen->geometry().size().*side)() * screen->devicePixelRatio()));
    }
};

QtScreen g_qtScreen;

}  // namespace

void InstallQtScreen() { engine::SetScreen(&g_qtScreen); }
