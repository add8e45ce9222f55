#include "dialog_driver.h"

#include <string.h>

#include <gtest/gtest.h>

#include "dialog_template.h"

namespace {

struct DriverState {
    const std::vector<DialogStep>* steps;
    size_t next;
    DialogRun* run;
    HWND lastDialog;
    DWORD idleMs;        // time a dialog has been open with nothing to do for it
    bool idleLastTick;   // whether the previous tick found such a dialog
    DWORD lastIdleTick;  // when it did
    bool abandoned;      // an addressed step's screen did not come
    const std::function<bool(HWND)>* passOver;
};

DriverState* current = nullptr;
const UINT TICK_MS = 5;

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

// Counts this tick as one with a dialog open and nothing to do for it;
// true once that has lasted the grace period.
bool IdlePastGrace(DriverState* state) {
    const DWORD now = GetTickCount();
    if (state->idleLastTick) {
        state->idleMs += now - state->lastIdleTick;
    }
    state->idleLastTick = true;
    state->lastIdleTick = now;
    return state->idleMs >= DIALOG_GRACE_MS;
}

void RestartIdle(DriverState* state) {
    state->idleMs = 0;
    state->idleLastTick = false;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DriverState* state = current;
    if (state == nullptr) {
        return;
    }
    HWND dialog = ActiveDialog();
    if (dialog == NULL || (*state->passOver && (*state->passOver)(dialog))) {
        state->idleLastTick = false;
        return;
    }
    if (state->abandoned) {
        EndDialog(dialog, -99);
        return;
    }
    if (state->next < state->steps->size()) {
        const DialogStep& step = (*state->steps)[state->next];
        if (step.addressed && !IsScreen(dialog, step.screen)) {
            if (IdlePastGrace(state)) {
                ADD_FAILURE() << "step " << state->next + 1 << " is for the \"" << step.screen.name
                              << "\" screen, which did not come; \"" << Caption(dialog)
                              << "\" stayed open instead";
                state->run->screenMissing = true;
                state->abandoned = true;
                EndDialog(dialog, -99);
            }
            return;
        }
        ++state->next;
        RestartIdle(state);
        std::string caption = Caption(dialog);
        state->run->seen.push_back(caption);
        state->run->stepScreens.push_back(step.addressed ? step.screen.name : caption);
        if (dialog != state->lastDialog) {
            state->run->screens.push_back(caption);
            state->lastDialog = dialog;
        }
        ++state->run->stepsRun;
        step.act(dialog);
        return;
    }
    if (IdlePastGrace(state)) {
        ADD_FAILURE() << "dialog \"" << Caption(dialog) << "\" left open with no step for it";
        state->run->timedOut = true;
        EndDialog(dialog, -99);
        RestartIdle(state);
    }
}

// The number of direct child windows of window.
size_t ChildCount(HWND window) {
    size_t count = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        ++count;
    }
    return count;
}

std::string LowerClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    CharLowerA(name);
    return name;
}

bool MadeFromTemplate(HWND dialog, int templateId) {
    HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    DialogTemplate layout;
    if (!LoadDialogTemplate(module, templateId, &layout)) {
        return false;
    }
    if (ChildCount(dialog) != layout.items.size()) {
        return false;
    }
    for (const DialogItem& item : layout.items) {
        if (item.id == -1) {
            continue;
        }
        HWND control = GetDlgItem(dialog, item.id);
        if (control == NULL || LowerClassName(control) != ItemClassName(item)) {
            return false;
        }
    }
    return true;
}

// Key states that PressKey hands to the modal loop in the order of its key
// messages: a message-only window of the thread takes each one from the
// queue just before (or just after) the key, so that the key is handled
// with Shift as asked and the state is given back once it has been.
const UINT APPLY_KEYBOARD_STATE = WM_APP + 0x4B;

struct KeyboardState {
    BYTE keys[256];
};

LRESULT CALLBACK KeyboardStateProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == APPLY_KEYBOARD_STATE) {
        KeyboardState* state = reinterpret_cast<KeyboardState*>(lParam);
        SetKeyboardState(state->keys);
        delete state;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND KeyboardStateWindow() {
    static thread_local HWND window = NULL;
    if (window == NULL) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = KeyboardStateProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = "TallyformTestKeyboardState";
        RegisterClassA(&windowClass);  // fails harmlessly once registered
        window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                 windowClass.hInstance, NULL);
    }
    return window;
}

void PostKeyboardState(const BYTE (&keys)[256]) {
    KeyboardState* state = new KeyboardState;
    memcpy(state->keys, keys, sizeof state->keys);
    if (!PostMessageA(KeyboardStateWindow(), APPLY_KEYBOARD_STATE, 0, reinterpret_cast<LPARAM>(state))) {
        delete state;
        ADD_FAILURE() << "the keyboard state cannot be queued";
    }
}

// Takes the key states still queued (a key that ended the last dialog
// leaves the state behind it in the queue), so that none outlives the run.
void ApplyQueuedKeyboardStates() {
    MSG message;
    while (PeekMessageA(&message, KeyboardStateWindow(), APPLY_KEYBOARD_STATE, APPLY_KEYBOARD_STATE,
                        PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

}  // namespace

ScreenId TemplateScreen(int templateId, const std::string& name) {
    ScreenId screen;
    screen.templateId = templateId;
    screen.name = name;
    return screen;
}

ScreenId CaptionScreen(const std::string& caption) {
    ScreenId screen;
    screen.caption = caption;
    screen.name = caption;
    return screen;
}

bool IsScreen(HWND dialog, const ScreenId& screen) {
    if (screen.templateId != 0) {
        return MadeFromTemplate(dialog, screen.templateId);
    }
    return Caption(dialog) == screen.caption;
}

DialogStep On(const ScreenId& screen, std::function<void(HWND)> act) {
    return DialogStep(screen, std::move(act));
}

HWND ActiveDialog() {
    HWND found = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindInputDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

DialogRun RunDialogs(const std::function<INT_PTR()>& show, const std::vector<DialogStep>& steps,
                     const std::function<bool(HWND)>& passOver) {
    DialogRun run = {};
    DriverState state = {&steps, 0, &run, NULL, 0, false, 0, false, &passOver};
    DriverState* previous = current;
    current = &state;
    UINT_PTR timer = SetTimer(NULL, 0, TICK_MS, Tick);
    run.result = show();
    KillTimer(NULL, timer);
    current = previous;
    ApplyQueuedKeyboardStates();
    if (!run.screenMissing) {
        EXPECT_EQ(run.stepsRun, static_cast<int>(steps.size())) << "not every scripted step ran";
    }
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
    BYTE before[256];
    GetKeyboardState(before);
    BYTE during[256];
    memcpy(during, before, sizeof during);
    during[VK_SHIFT] = shift ? 0x80 : 0;
    HWND target = GetFocus();
    if (target == NULL || (target != dialog && !IsChild(dialog, target))) {
        target = dialog;
    }
    // Through the thread's queue, so that the modal loop's dialog manager
    // sees it as it would a real key press; the state for the key goes in
    // front of it and the state before behind it.
    PostKeyboardState(during);
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(target, WM_KEYUP, virtualKey, (1u << 31) | (1u << 30) | 1);
    PostKeyboardState(before);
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

std::string MessageBoxText(HWND box) {
    std::string text = GetItemText(box, 0xFFFF);
    if (!text.empty()) {
        return text;
    }
    for (HWND child = GetWindow(box, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") == 0 && GetText(child).size() > text.size()) {
            text = GetText(child);
        }
    }
    return text;
}

bool IsChecked(HWND dialog, int controlId) { return IsDlgButtonChecked(dialog, controlId) == BST_CHECKED; }

std::string Caption(HWND window) { return GetText(window); }

int FocusId(HWND dialog) {
    HWND focus = GetFocus();
    if (focus == NULL || !IsChild(dialog, focus)) {
        return 0;
    }
    return GetDlgCtrlID(focus);
}
