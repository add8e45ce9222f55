#include "dialog/screen_common.h"

#include "dialog/keyboard_access.h"
#include "dialog/screen_texts.h"
#include "record/insert_argument_text.h"
#include "state/module_state.h"

// GetDlgItemTextA counts the terminator in this number and InsertArgument does not, hence the
// extra byte in the buffer.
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
    // A 1000-wide window on an 800-wide desktop gives -100; 0 keeps its left edge visible.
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
    SetWindowLongPtrA(screen, DWLP_USER, creationParameter);
}

// Null until KeepRecord has run, so also on screens whose description leaves keepsRecord at 0.
RegRecord* RecordOf(HWND screen) {
    return reinterpret_cast<RegRecord*>(GetWindowLongPtrA(screen, DWLP_USER));
}

namespace {

// What a screen starts with: its own procedure and creation parameter, and
// what its texts are prepared from.
struct ScreenStart {
    DLGPROC procedure;
    LPARAM creationParameter;
    int templateId;
    const RegRecord* record;
};

// The first procedure of every screen: on initialisation it hands the
// dialog to the screen's own procedure for good, prepares the product's
// texts and lets the screen initialise with its own creation parameter.
// Only WM_SETFONT comes before, which no screen needs.
INT_PTR CALLBACK ScreenStartProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return FALSE;
    }
    const ScreenStart* start = reinterpret_cast<const ScreenStart*>(lParam);
    SetWindowLongPtrA(screen, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(start->procedure));
    PrepareScreenTexts(screen, start->templateId, start->record);
    return start->procedure(screen, message, wParam, start->creationParameter);
}

}  // namespace

int RunScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
              LPARAM creationParameter) {
    ScreenStart start = {procedure, creationParameter, templateId, record};
    INT_PTR result = DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(templateId), owner, ScreenStartProc,
                                     reinterpret_cast<LPARAM>(&start));
    return static_cast<int>(result);
}

HWND CreateScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
                  LPARAM creationParameter) {
    // The dialog is initialised before CreateDialogParamA returns, so the
    // start may live here.
    ScreenStart start = {procedure, creationParameter, templateId, record};
    return CreateDialogParamA(moduleInstance, MAKEINTRESOURCEA(templateId), owner, ScreenStartProc,
                              reinterpret_cast<LPARAM>(&start));
}

static int IsEnding(const ScreenDesc* desc, int command) {
    for (int i = 0; i < SCREEN_MAX_ENDINGS; ++i) {
        // Without the zero test, command 0 would match an empty entry and end the screen.
        if (desc->endings[i] != 0 && desc->endings[i] == command) {
            return 1;
        }
    }
    return 0;
}

INT_PTR RunScreenProc(const ScreenDesc* desc, HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (desc->keepsRecord) {
                KeepRecord(screen, lParam);
            }
            if (desc->productTextId != 0) {
                CompleteProductText(screen, desc->productTextId, reinterpret_cast<const RegRecord*>(lParam));
            }
            if (desc->checkedId != 0) {
                CheckDlgButton(screen, desc->checkedId, BST_CHECKED);
            }
            if (desc->initialise != NULL) {
                desc->initialise(screen, lParam);
            }
            if (desc->focusId == 0) {
                CenterOnDesktop(screen);
                return TRUE;  // the dialog manager focuses the first tab stop
            }
            // Through the dialog manager, so that a focused push button is also
            // the one Enter presses.
            SendMessageA(screen, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(screen, desc->focusId)),
                         TRUE);
            CenterOnDesktop(screen);
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            const int command = PressedCommand(screen, LOWORD(wParam), 0);
            if (IsEnding(desc, command)) {
                if (desc->ending != NULL) {
                    desc->ending(screen, command);
                }
                EndDialog(screen, command);
                return TRUE;
            }
            return FALSE;
        }
        case WM_CLOSE:
            EndDialog(screen, desc->closeResult);
            return TRUE;
        default:
            return FALSE;
    }
}
