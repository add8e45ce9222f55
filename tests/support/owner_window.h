// A hidden top-level window of this thread standing in for the host's main
// window that owns the screens under test; destroyed with the object.
#ifndef TALLYFORM_TESTS_OWNER_WINDOW_H
#define TALLYFORM_TESTS_OWNER_WINDOW_H

#include <windows.h>

class OwnerWindow {
public:
    OwnerWindow();
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    operator HWND() const { return window; }
    HWND Get() const { return window; }

private:
    HWND window;
};

#endif
