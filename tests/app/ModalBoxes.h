#pragma once
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "setup/QtMessageBox.h"

// The program's own message boxes, each left open for a while (its event loop runs the
// monitor's timers, paints and sockets meanwhile) and then closed with the Return key, as a
// user reading it would. Records each box's text.
class ModalBoxes {
public:
    explicit ModalBoxes(int openMs = 300) : openMs_(openMs), former_(platform::SetMessageBoxHandler({})) {
        InstallQtMessageBox();
        qtBoxes_ = platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned flags) {
            texts.push_back(text);
            return qtBoxes_(text, caption, flags);
        });
        QObject::connect(&closer_, &QTimer::timeout, [this] { CloseWhenRead(); });
        closer_.start(10);
    }
    ~ModalBoxes() { platform::SetMessageBoxHandler(former_); }

    std::vector<std::string> texts;

private:
    void CloseWhenRead() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != open_) {
            open_ = box;
            shown_ = QDeadlineTimer(openMs_);
        }
        if (box && shown_.hasExpired()) QTest::keyClick(box, Qt::Key_Return);
    }

    int openMs_;
    platform::MessageBoxHandler former_;
    platform::MessageBoxHandler qtBoxes_;
    QTimer closer_;
    QMessageBox* open_ = nullptr;
    QDeadlineTimer shown_;
};
