// Conventions every screen follows: the record in the dialog's user data
// slot, centring on the desktop, the product name completed into texts.
#ifndef TALLYFORM_DIALOG_SCREEN_COMMON_H
#define TALLYFORM_DIALOG_SCREEN_COMMON_H

#include <windows.h>

#include "record/reg_record.h"

// Moves a top-level window to the centre of the desktop without changing its
// size and without repainting; a window larger than the desktop goes to 0.
void CenterOnDesktop(HWND window);

// Replaces "%1" in the control's text (at most 254 characters) by the
// record's productName; a completion that would not fit leaves the text as
// it was.
void CompleteProductText(HWND screen, int controlId, const RegRecord* record);

// Stores the record given as creation parameter in the user data slot
// (DWLP_USER) on initialisation, and reads it back later.
void KeepRecord(HWND screen, LPARAM creationParameter);
RegRecord* RecordOf(HWND screen);

// What a screen returns when it cannot be shown (its dialog cannot be
// created): no result identifier is -1.
enum { SCREEN_FAILED = -1 };

// Runs a screen modally from the template in the record's module, owned by
// owner, with the record as creation parameter; returns the screen's result,
// or SCREEN_FAILED when the dialog cannot be created. The screen's texts
// are the product's (dialog/screen_texts.h) before its procedure sees
// WM_INITDIALOG.
int RunScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
              LPARAM creationParameter);

// The same for a modeless screen: returns its window, or NULL.
HWND CreateScreen(HWND owner, const RegRecord* record, int templateId, DLGPROC procedure,
                  LPARAM creationParameter);

// A screen that only offers choices, described by data: what it does on
// initialisation, which commands end it (each with its own identifier as
// the result) and what a close request yields. Every other command, the
// standard 1 (Enter) and 2 (Escape) included, leaves it open.
enum { SCREEN_MAX_ENDINGS = 3 };
struct ScreenDesc {
    int keepsRecord;                  // record kept in the user data slot
    int productTextId;                // static whose "%1" becomes productName, or 0
    int checkedId;                    // radio button checked on opening, or 0
    int focusId;                      // initial focus, or 0 for the first tab stop
    int endings[SCREEN_MAX_ENDINGS];  // commands that end the screen; 0 marks no entry
    int closeResult;                  // result of a close request
    // Called after the texts and check marks are set (may be null).
    void (*initialise)(HWND screen, LPARAM creationParameter);
    // Called for an ending command just before the screen ends (may be null).
    void (*ending)(HWND screen, int command);
};

// The dialog procedure of a described screen; each screen's own procedure
// hands its messages here with its description.
INT_PTR RunScreenProc(const ScreenDesc* desc, HWND screen, UINT message, WPARAM wParam, LPARAM lParam);

#endif
