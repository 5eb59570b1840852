#pragma once
#include <QDialog>

// "About Brenvik": the program's name and version.
class CBrenvikAboutDlg : public QDialog {
public:
    explicit CBrenvikAboutDlg(QWidget* parent = nullptr);
};
