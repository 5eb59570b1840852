#pragma once
#include <string>
#include <vector>

#include "platform/MessageBox.h"

// Records every message box shown while it lives, answering with a fixed result.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    explicit MessageBoxRecorder(int answer = platform::IdOk);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<Box>& boxes() const { return boxes_; }
    std::size_t count() const { return boxes_.size(); }

private:
    std::vector<Box> boxes_;
    platform::MessageBoxHandler previous_;
};
