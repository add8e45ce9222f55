/*
 * Shared helpers for modal dialogs: RunScreen passes a creation parameter to the dialog,
 * KeepRecord stores it in the window, and RecordOf reads it back for later messages.
 */
#include "screens/screen_common.h"

#include "registration/insert_argument_text.h"

enum { SCREEN_TEXT_CAPACITY = 255 };

void CenterOnDesktop(HWND window) {
    RECT desktop;
    RECT own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    int x = ((desktop.right - desktop.left) - width) / 2;
    int y = ((desktop.bottom - desktop.top) - height) / 2;
    // An oversized window would get a negative origin: 700 pixels wide on a 640-pixel desktop
    // gives -30, which becomes 0 so that the left edge stays visible.
    if (x < 0) {
        x = 0;
    }
    if (y < 0) {
        y = 0;
    }
    MoveWindow(window, x, y, width, height, FALSE);
}

void CompleteProductText(HWND screen, int controlId, const RegRecord* record) {
    char text[SCREEN_TEXT_CAPACITY + 1] = {0};
    GetDlgItemTextA(screen, controlId, text, SCREEN_TEXT_CAPACITY);
    InsertArgument(1, text, record->productName, SCREEN_TEXT_CAPACITY);
    SetDlgItemTextA(screen, controlId, text);
}

void KeepRecord(HWND screen, LPARAM creationParameter) {
    // Only the pointer is stored, so the record must outlive the dialog; RecordOf gives NULL until
    // this has run.
    SetWindowLongPtrA(screen, DWLP_USER, creationParameter);
}

RegRecord* RecordOf(HWND screen) {
    return reinterpret_cast<RegRecord*>(GetWindowLongPtrA(screen, DWLP_USER));
}

int RunScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
              LPARAM creationParameter) {
    INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(record->instance),
                                     MAKEINTRESOURCEA(templateId), owner, procedure, creationParameter);
    return static_cast<int>(result);
}
