/*
 * Registers one handler that turns a message's text, caption and flag bits into a modal dialog,
 * and the button pressed back into the platform's result code. The application object must exist
 * by the time a message is shown, as the handler asks it for its thread.
 */
#include "qtglue/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/MessageBox.h"

void InstallQtMessageBox() {
    platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned flags) {
        // A widget lives on the user-interface thread only: another thread's message (the
        // agents' delivery thread) goes to the terminal.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return platform::MessageToTerminal(text, caption, flags);
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text).trimmed());
        // Two fields share the flags: bits 4 to 7 choose the icon, bits 0 to 3 the buttons.
        switch (flags & 0xF0) {
            case platform::MbIconError: box.setIcon(QMessageBox::Critical); break;
            case platform::MbIconQuestion: box.setIcon(QMessageBox::Question); break;
            case platform::MbIconWarning: box.setIcon(QMessageBox::Warning); break;
            case platform::MbIconInformation: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        switch (flags & 0x0F) {
            case platform::MbOkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                // Anything but Ok counts as Cancel, closing the dialog included. The casts keep
                // the lambda's returns of one type, which its deduced return type needs.
                return box.exec() == QMessageBox::Ok ? static_cast<int>(platform::IdOk) : static_cast<int>(platform::IdCancel);
            case platform::MbYesNo:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                return box.exec() == QMessageBox::Yes ? static_cast<int>(platform::IdYes) : static_cast<int>(platform::IdNo);
            default:
                box.setStandardButtons(QMessageBox::Ok);
                box.exec();
                return static_cast<int>(platform::IdOk);
        }
    });
}
