#include "dialog_driver.h"

#include <gtest/gtest.h>

namespace {

struct DriverState {
    const std::vector<DialogStep>* steps;
    size_t next;
    DialogRun* run;
    HWND lastDialog;
    int idleTicks;
    const std::function<bool(HWND)>* passOver;
};

DriverState* current = nullptr;
const UINT kTickMs = 5;
const int kGraceTicks = 400;  // about two seconds with nothing to do

// The first enabled, visible dialog of the thread in Z order: the one that
// takes input while any dialogs it owns are disabled.
BOOL CALLBACK FindInputDialog(HWND window, LPARAM found) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DriverState* state = current;
    if (state == nullptr) {
        return;
    }
    HWND dialog = ActiveDialog();
    if (dialog == NULL) {
        return;
    }
    if (*state->passOver && (*state->passOver)(dialog)) {
        return;
    }
    if (state->next < state->steps->size()) {
        state->idleTicks = 0;
        std::string caption = Caption(dialog);
        state->run->seen.push_back(caption);
        if (dialog != state->lastDialog) {
            state->run->screens.push_back(caption);
            state->lastDialog = dialog;
        }
        const DialogStep& step = (*state->steps)[state->next++];
        ++state->run->stepsRun;
        step(dialog);
        return;
    }
    if (++state->idleTicks > kGraceTicks) {
        ADD_FAILURE() << "dialog \"" << Caption(dialog) << "\" left open with no step for it";
        state->run->timedOut = true;
        EndDialog(dialog, -99);
        state->idleTicks = 0;
    }
}

}  // namespace

HWND ActiveDialog() {
    HWND found = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindInputDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

DialogRun RunDialogs(const std::function<INT_PTR()>& show, const std::vector<DialogStep>& steps,
                     const std::function<bool(HWND)>& passOver) {
    DialogRun run = {};
    DriverState state = {&steps, 0, &run, NULL, 0, &passOver};
    DriverState* previous = current;
    current = &state;
    UINT_PTR timer = SetTimer(NULL, 0, kTickMs, Tick);
    run.result = show();
    KillTimer(NULL, timer);
    current = previous;
    EXPECT_EQ(run.stepsRun, static_cast<int>(steps.size())) << "not every scripted step ran";
    return run;
}

void Click(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    ASSERT_NE(control, (HWND)NULL) << "no control " << controlId;
    SendMessageA(control, BM_CLICK, 0, 0);
}

void PressCommand(HWND dialog, int commandId) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, commandId)));
}

void RequestClose(HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }

void PressKey(HWND dialog, UINT virtualKey, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus();
    if (target == NULL || (target != dialog && !IsChild(dialog, target))) {
        target = dialog;
    }
    // Through the thread's queue, so that the modal loop's dialog manager
    // sees it as it would a real key press.
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(target, WM_KEYUP, virtualKey, (1u << 31) | (1u << 30) | 1);
}

void TypeChars(HWND control, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        SendMessageA(control, WM_CHAR, static_cast<unsigned char>(*p), 1);
    }
}

void SetText(HWND dialog, int controlId, const char* text) { SetDlgItemTextA(dialog, controlId, text); }

std::string GetText(HWND window) {
    char buffer[1024] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string GetItemText(HWND dialog, int controlId) { return GetText(GetDlgItem(dialog, controlId)); }

bool IsChecked(HWND dialog, int controlId) { return IsDlgButtonChecked(dialog, controlId) == BST_CHECKED; }

std::string Caption(HWND window) { return GetText(window); }

int FocusId(HWND dialog) {
    HWND focus = GetFocus();
    if (focus == NULL || !IsChild(dialog, focus)) {
        return 0;
    }
    return GetDlgCtrlID(focus);
}
