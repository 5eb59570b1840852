#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CTavrinoxApp.h"
#include "app/TavrinoxArt.h"
#include "qtglue/QtMessageBox.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display Qt would end the program with an abort of its own, saying nothing
    // that tells a user what to do.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Tavrinox: the monitor needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                     "It draws with OpenGL on the display, also to print from the command line: on a machine\n"
                     "without a screen, start it on a virtual one, as in xvfb-run -a tavrinox -p LOGFILE.\n");
        return 1;
    }
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(TavrinoxWindowIcon());
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    InstallQtMessageBox();
    CTavrinoxApp app;
    if (!app.InitInstance(arguments)) return app.ExitInstance();
    return QApplication::exec();
}
