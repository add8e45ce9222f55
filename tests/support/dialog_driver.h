// Drives modal dialogs the way a user would: a thread timer fires inside the
// dialog manager's modal loop, finds the dialog that currently takes input
// (the enabled, visible dialog of this thread) and runs the next scripted
// step on it. Steps post or send ordinary window messages: clicks, typed
// characters, keys, close requests.
//
// A step may be addressed to a screen (a dialog template or a caption): it
// then runs only on that screen. While another dialog takes input the
// driver waits; when the screen does not come within the grace period the
// run fails there, naming the screen, and every later dialog is ended, so
// one missing screen never shifts the steps meant for the next ones.
#ifndef TALLYFORM_TESTS_DIALOG_DRIVER_H
#define TALLYFORM_TESTS_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// How long a dialog may stay open with no step for it (or with the next step
// waiting for another screen) before the run fails, in milliseconds of the
// time the dialog is open.
const DWORD DIALOG_GRACE_MS = 2000;

// A screen a step is for: the dialog made from template templateId of the
// module that shows it (the dialog's own instance), or, with templateId 0,
// the dialog with this caption. name is what logs and messages call it.
struct ScreenId {
    int templateId = 0;
    std::string caption;
    std::string name;
};
ScreenId TemplateScreen(int templateId, const std::string& name);
ScreenId CaptionScreen(const std::string& caption);

// Whether dialog is that screen. A dialog is made from a template when it
// has as many child windows as the template has items and a child of the
// item's class for every item that has an id of its own; captions are not
// compared (screens complete them).
bool IsScreen(HWND dialog, const ScreenId& screen);

// One scripted step: what it does, and optionally the screen it is for.
struct DialogStep {
    // A step for whichever dialog takes input.
    template <typename Act, typename = typename std::enable_if<
                                std::is_invocable<Act&, HWND>::value &&
                                !std::is_same<typename std::decay<Act>::type, DialogStep>::value>::type>
    DialogStep(Act action) : act(std::move(action)) {}
    DialogStep(const ScreenId& forScreen, std::function<void(HWND)> action)
        : addressed(true), screen(forScreen), act(std::move(action)) {}

    bool addressed = false;
    ScreenId screen;
    std::function<void(HWND dialog)> act;
};

// A step that runs only on screen.
DialogStep On(const ScreenId& screen, std::function<void(HWND)> act);

struct DialogRun {
    INT_PTR result;                        // what the show function returned
    std::vector<std::string> seen;         // caption of each dialog a step acted on, in order
                                           // (a caption repeats while steps act on the same dialog)
    std::vector<std::string> screens;      // captions of the distinct dialogs acted on, in order
    std::vector<std::string> stepScreens;  // for each step that ran: its screen's name when it
                                           // is addressed, the dialog's caption otherwise
    int stepsRun;                          // steps that ran
    bool timedOut;                         // a dialog was left open with no step for it
    bool screenMissing;                    // an addressed step's screen did not come
};

// Runs show() with the steps acting on the dialogs it opens. A dialog still
// open when the steps are exhausted is reported as a test failure and ended
// with -99 after the grace period, so a broken screen never hangs a test.
// Dialogs for which passOver answers true get no step and count as no idle
// time (a modeless window that the code under test shows meanwhile).
DialogRun RunDialogs(const std::function<INT_PTR()>& show, const std::vector<DialogStep>& steps,
                     const std::function<bool(HWND)>& passOver = nullptr);

// The dialog that currently takes input on this thread, or NULL.
HWND ActiveDialog();

// User actions.
void Click(HWND dialog, int controlId);         // BM_CLICK on a button
void PressCommand(HWND dialog, int commandId);  // WM_COMMAND as a button or accelerator sends it
void RequestClose(HWND dialog);                 // the close request (Alt+F4)
// A key to the focused control, through the dialog manager of the modal
// loop, with Shift held or not while it is handled; afterwards the keyboard
// state is as it was before.
void PressKey(HWND dialog, UINT virtualKey, bool shift = false);
void TypeChars(HWND control, const char* text);  // WM_CHAR for each character
void SetText(HWND dialog, int controlId, const char* text);
std::string GetText(HWND window);
std::string GetItemText(HWND dialog, int controlId);
// The text of a message box: its static text control.
std::string MessageBoxText(HWND box);
bool IsChecked(HWND dialog, int controlId);
std::string Caption(HWND window);
int FocusId(HWND dialog);  // control id of the focused window, or 0

#endif
