#include "setup/CBrenvikAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "setup/DialogUnits.h"

CBrenvikAboutDlg::CBrenvikAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Brenvik");
    setFixedSize(DialogRect(0, 0, 235, 55).size());
    auto* text = new QLabel("Brenvik Version 1.0", this);
    text->setTextFormat(Qt::PlainText);
    text->setGeometry(DialogRect(14, 15, 119, 8).adjusted(0, -2, 0, 2));
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(DialogRect(177, 33, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
