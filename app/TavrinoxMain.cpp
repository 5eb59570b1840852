#include <QApplication>
#include <string>
#include <vector>

#include "app/CTavrinoxApp.h"
#include "app/TavrinoxArt.h"
#include "qtglue/QtMessageBox.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(TavrinoxWindowIcon());
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    InstallQtMessageBox();
    CTavrinoxApp app;
    if (!app.InitInstance(arguments)) return app.ExitInstance();
    return QApplication::exec();
}
