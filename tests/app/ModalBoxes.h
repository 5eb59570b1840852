#pragma once
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "qtglue/QtMessageBox.h"

// The program's own message boxes, each left open for a while (its event loop runs the
// monitor's timers, paints and sockets meanwhile) and then closed with the Return key, as a
// user reading it would: after 300 ms, or once read() holds (30 s at most). Records each
// box's text.
class ModalBoxes {
public:
    explicit ModalBoxes(std::function<bool()> read = {}) : read_(std::move(read)), former_(platform::SetMessageBoxHandler({})) {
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
            shown_ = QDeadlineTimer(read_ ? 30000 : 300);
        }
        if (box && (shown_.hasExpired() || (read_ && read_()))) QTest::keyClick(box, Qt::Key_Return);
    }

    std::function<bool()> read_;
    platform::MessageBoxHandler former_;
    platform::MessageBoxHandler qtBoxes_;
    QTimer closer_;
    QMessageBox* open_ = nullptr;
    QDeadlineTimer shown_;
};
