#include "app/CAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "app/TavrinoxArt.h"
#include "qtglue/DialogUnits.h"

// The icon at the top left, 20 units in and 18 down; the texts in a column beside it, the
// version level with the icon's top; the OK button at the bottom right.
CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), m_labelIcon(new QLabel), m_labelVersion(new QLabel(QString::fromStdString(VersionText()))) {
    setWindowTitle("About Tavrinox");
    m_labelIcon->setPixmap(TavrinoxIcon(kIconSize));
    m_labelIcon->setFixedSize(kIconSize, kIconSize);
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(DialogUnitsX(*this, 20), DialogUnitsY(*this, 18), DialogUnitsX(*this, 7), DialogUnitsY(*this, 7));
    layout->setHorizontalSpacing(0);
    layout->setColumnMinimumWidth(0, std::max(DialogUnitsX(*this, 31), kIconSize + DialogUnitsX(*this, 4)));
    layout->setColumnMinimumWidth(2, DialogUnitsX(*this, 7));
    layout->addWidget(m_labelIcon, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_labelVersion, 0, 1);
    layout->addWidget(new QLabel("A 3D broadcast of RoboCup 2D soccer matches"), 1, 1);
    layout->addWidget(new QLabel("From log files or live from a soccer server"), 2, 1);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    ok->setMinimumWidth(DialogUnitsX(*this, 50));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 2, 3);
}

std::string CAboutDlg::VersionText() {
    // The width of 5 pads 1.29 with one blank, so the text takes 22 characters and the NUL.
    char text[40];
    std::snprintf(text, sizeof text, "Tavrinox Version %5.2f", kVersion);
    return text;
}
