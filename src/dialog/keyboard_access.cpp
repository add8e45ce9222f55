#include "dialog/keyboard_access.h"

namespace {

enum { CLASS_NAME_CAPACITY = 16 };

// The identifier of the push button of the screen that has the focus, or 0.
int FocusedPushButton(HWND screen) {
    HWND focus = GetFocus();
    if (focus == NULL || GetParent(focus) != screen) {
        return 0;
    }
    char className[CLASS_NAME_CAPACITY] = {0};
    GetClassNameA(focus, className, sizeof className);
    if (lstrcmpiA(className, "Button") != 0) {
        return 0;
    }
    const LONG type = GetWindowLongA(focus, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
        return 0;
    }
    return GetDlgCtrlID(focus);
}

}  // namespace

int PressedCommand(HWND screen, int command, int idOkIsEnter) {
    if (command == IDOK) {
        // The dialog manager may report IDOK as the default identifier of a
        // screen without a default push button.
        if (!idOkIsEnter) {
            return command;
        }
    } else {
        const LRESULT defaultId = SendMessageA(screen, DM_GETDEFID, 0, 0);
        if (HIWORD(defaultId) != DC_HASDEFID || LOWORD(defaultId) != command) {
            return command;
        }
    }
    const int focused = FocusedPushButton(screen);
    return focused != 0 ? focused : command;
}

void KeepRadioGroupReachable(HWND screen, int firstId, int lastId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(screen, id) == BST_CHECKED) {
            return;
        }
    }
    HWND first = GetDlgItem(screen, firstId);
    if (first != NULL) {
        SetWindowLongA(first, GWL_STYLE, GetWindowLongA(first, GWL_STYLE) | WS_TABSTOP);
    }
}
