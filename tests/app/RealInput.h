#pragma once
#include <string>

struct _XDisplay;

// Keys and mouse clicks put in through the X server's test extension on the display that
// DISPLAY names: the server sends them on as a user's, to the window that holds the keyboard
// (an open menu's grab included) or lies under the pointer.
class RealInput {
public:
    RealInput();
    ~RealInput();
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    // Whether the display and its test extension are there.
    bool Ready() const { return display_ != nullptr; }
    // A key by its X name ("Escape", "l", "0"), pressed and released, with Alt held if asked.
    void Key(const std::string& name, bool alt = false);
    // The left button pressed and released at a point of the screen.
    void Click(int x, int y);

private:
    _XDisplay* display_ = nullptr;
};
