#pragma once
#include <functional>
#include <string>

// The message box service. The programs install a Qt implementation; tests install a
// recorder. Without a handler the text goes to standard error and OK is answered.
namespace platform {

enum MessageBoxFlags : unsigned {
    MbOk = 0x00,
    MbOkCancel = 0x01,
    MbYesNo = 0x04,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
};

enum MessageBoxResult : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

int MessageBox(const std::string& text, const std::string& caption = "Tavrinox", unsigned flags = MbOk);

// What a box says without a handler: the text on standard error, answered with OK (Yes).
int MessageToTerminal(const std::string& text, const std::string& caption, unsigned flags);

// Installs a handler (an empty one restores the default) and returns the former one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
