#pragma once
#include <QDialog>
#include <string>

class QLabel;

// The about box: the program's icon, its version and two lines about it.
class CAboutDlg : public QDialog {
public:
    static constexpr double kVersion = 1.29;
    static constexpr int kIconSize = 32;

    explicit CAboutDlg(QWidget* parent = nullptr);
    // "Tavrinox Version %5.2f" with the version.
    static std::string VersionText();

    QLabel* m_labelIcon;
    QLabel* m_labelVersion;
};
