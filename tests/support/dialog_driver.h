// Drives modal dialogs the way a user would: a thread timer fires inside the
// dialog manager's modal loop, finds the dialog that currently takes input
// (the enabled, visible dialog of this thread) and runs the next scripted
// step on it. Steps post or send ordinary window messages: clicks, typed
// characters, keys, close requests.
#ifndef TALLYFORM_TESTS_DIALOG_DRIVER_H
#define TALLYFORM_TESTS_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

typedef std::function<void(HWND dialog)> DialogStep;

struct DialogRun {
    INT_PTR result;                    // what the show function returned
    std::vector<std::string> seen;     // caption of each dialog a step acted on, in order
                                       // (a caption repeats while steps act on the same dialog)
    std::vector<std::string> screens;  // captions of the distinct dialogs acted on, in order
    int stepsRun;                      // steps that ran
    bool timedOut;                     // a dialog was left open with no step for it
};

// Runs show() with the steps acting on the dialogs it opens. A dialog still
// open when the steps are exhausted is reported as a test failure and ended
// with -99 after a grace period, so a broken screen never hangs a test.
// Dialogs for which passOver answers true get no step and count as no idle
// time (a modeless window that the code under test shows meanwhile).
DialogRun RunDialogs(const std::function<INT_PTR()>& show, const std::vector<DialogStep>& steps,
                     const std::function<bool(HWND)>& passOver = nullptr);

// The dialog that currently takes input on this thread, or NULL.
HWND ActiveDialog();

// User actions.
void Click(HWND dialog, int controlId);            // BM_CLICK on a button
void PressCommand(HWND dialog, int commandId);      // WM_COMMAND as a button or accelerator sends it
void RequestClose(HWND dialog);                     // the close request (Alt+F4)
void PressKey(HWND dialog, UINT virtualKey, bool shift = false);  // key to the focused control, through the dialog manager
void TypeChars(HWND control, const char* text);     // WM_CHAR for each character
void SetText(HWND dialog, int controlId, const char* text);
std::string GetText(HWND window);
std::string GetItemText(HWND dialog, int controlId);
bool IsChecked(HWND dialog, int controlId);
std::string Caption(HWND window);
int FocusId(HWND dialog);                           // control id of the focused window, or 0

#endif
