/*
 * Takes over the process's message box handler while an object lives, so nested recorders must end
 * in reverse order.
 */
#include "support/MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder(int answer) {
    previous_ = platform::SetMessageBoxHandler([this, answer](const std::string& text, const std::string& caption, unsigned flags) {
        boxes_.push_back({text, caption, flags});
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxHandler(std::move(previous_)); }
