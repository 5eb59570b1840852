/*
 * Installs the Qt screen, then blocks in the setup dialog until it closes.
 */
#include "setup/CBrenvikApp.h"

#include "setup/CBrenvikDlg.h"
#include "qtglue/QtScreen.h"

CBrenvikApp theApp;

bool CBrenvikApp::InitInstance() {
    InstallQtScreen();
    CBrenvikDlg dialog;
    dialog.exec();
    return false;
}
