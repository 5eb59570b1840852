/*
 * Puts key and button events into the X server over one connection kept for the object's life.
 * Without a display, Key and Click do nothing.
 */
#include "RealInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

RealInput::RealInput() {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A missing extension is turned into a missing display, so one null test covers both.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

RealInput::~RealInput() {
    if (display_) XCloseDisplay(display_);
}

void RealInput::Key(const std::string& name, bool alt) {
    if (!display_) return;
    const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(name.c_str()));
    const KeyCode altKey = XKeysymToKeycode(display_, XK_Alt_L);
    if (alt) XTestFakeKeyEvent(display_, altKey, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (alt) XTestFakeKeyEvent(display_, altKey, False, CurrentTime);
    // Sends the buffered requests and waits until the server has handled them.
    XSync(display_, False);
}

void RealInput::Click(int x, int y) {
    if (!display_) return;
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}
