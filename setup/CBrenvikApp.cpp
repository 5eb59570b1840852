#include "setup/CBrenvikApp.h"

#include "setup/CBrenvikDlg.h"

CBrenvikApp theApp;

bool CBrenvikApp::InitInstance() {
    CBrenvikDlg dialog;
    dialog.exec();
    return false;
}
