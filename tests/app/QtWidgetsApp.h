#pragma once
#include <QApplication>
#include <cstdlib>

// One widgets application for the whole test program, on the offscreen platform.
inline QApplication& WidgetsApp() {
    static int argc = 1;
    static char name[] = "app_doc_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}
