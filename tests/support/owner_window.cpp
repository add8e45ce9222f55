#include "owner_window.h"

OwnerWindow::OwnerWindow()
    : window(CreateWindowExA(0, "STATIC", "Host", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, NULL, NULL,
                             GetModuleHandleA(NULL), NULL)) {}

OwnerWindow::~OwnerWindow() { DestroyWindow(window); }
