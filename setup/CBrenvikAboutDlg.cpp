/*
 * Builds a small dialog with one line of text and an OK button that closes it.
 */
#include "setup/CBrenvikAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "qtglue/DialogUnits.h"

CBrenvikAboutDlg::CBrenvikAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Brenvik");
    auto* text = new QLabel("Brenvik Version 1.0");
    text->setTextFormat(Qt::PlainText);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    ok->setMinimumWidth(DialogUnitsX(*this, 50));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The window keeps the size the layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(text, 0, 0);
    layout->addWidget(ok, 1, 1);
    // The wide first column pushes OK to the lower right.
    layout->setColumnMinimumWidth(0, DialogUnitsX(*this, 163));
}
