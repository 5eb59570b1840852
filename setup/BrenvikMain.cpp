/*
 * Runs the setup dialog under Qt; the exit code is 0 whatever InitInstance returns.
 */
#include <QApplication>

#include "setup/CBrenvikApp.h"
#include "qtglue/QtMessageBox.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallQtMessageBox();
    theApp.InitInstance();
    return 0;
}
