/*
 * Passes each message to the installed handler, or to standard error without one.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxHandler g_handler;

}  // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxHandler handler;
    {
        // Only the copy is made under the lock, so a handler may itself call MessageBox or
        // SetMessageBoxHandler.
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) return handler(text, caption, flags);
    return MessageToTerminal(text, caption, flags);
}

int MessageToTerminal(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The mask drops the icon: 0x24 leaves 0x04, hence IdYes.
    return (flags & 0x0F) == MbYesNo ? IdYes : IdOk;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

}  // namespace platform
