#pragma once

// The setup program: runs its dialog once, then ends.
class CBrenvikApp {
public:
    // Always false: the program ends when the dialog closes.
    bool InitInstance();
};

extern CBrenvikApp theApp;
