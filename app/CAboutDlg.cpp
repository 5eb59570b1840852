/*
 * Builds a small fixed dialog of three text lines and an OK button, with the version text
 * formatted by a static function that needs no dialog.
 */
#include "app/CAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_labelVersion(new QLabel(QString::fromStdString(VersionText()))) {
    setWindowTitle("About Tavrinox");
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Labels made without a parent pass to the dialog here, which then deletes them.
    layout->addWidget(m_labelVersion, 0, 0);
    layout->addWidget(new QLabel("A 3D broadcast of RoboCup 2D soccer matches"), 1, 0);
    layout->addWidget(new QLabel("From log files or live from a soccer server"), 2, 0);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 2, 1);
}

std::string CAboutDlg::VersionText() {
    // The width of 5 pads 1.29 with one blank, so the text takes 22 characters and the NUL.
    char text[40];
    std::snprintf(text, sizeof text, "Tavrinox Version %5.2f", kVersion);
    return text;
}
