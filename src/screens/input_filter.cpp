#include "screens/input_filter.h"

#include "screens/field_tables_text.h"
#include "screens/input_filter_text.h"

namespace {

enum { FIELD_TEXT_CAPACITY = 255, CLASS_NAME_CAPACITY = 32 };

// CharUpperA on the one character, which follows the current ANSI code page
// (so 0xE9 becomes 0xC9 in code page 1252). Passed as a one-character
// string, not as a character in the pointer's low word, which would be read
// as a 16-bit character.
unsigned char UpperCaseOf(unsigned char code) {
    char single[2] = {static_cast<char>(code), '\0'};
    CharUpperA(single);
    return static_cast<unsigned char>(single[0]);
}

// The typed character as the field takes it: capitalised when it starts a
// word (at the start of the selection, or after one of " -,.").
unsigned char Capitalised(HWND control, unsigned char code) {
    char text[FIELD_TEXT_CAPACITY] = {0};
    GetWindowTextA(control, text, sizeof text);
    // Asked along the chain, below the filter: the answer is the control's.
    const LRESULT selection = DefSubclassProc(control, EM_GETSEL, 0, 0);
    const size_t start = LOWORD(static_cast<DWORD>(selection));
    return StartsWord(text, start) ? UpperCaseOf(code) : code;
}

}  // namespace

LRESULT CALLBACK FieldInputFilter(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclassId, DWORD_PTR recordData) {
    (void)subclassId;
    if (message == WM_NCDESTROY) {
        // The form is closing without a store step (or the field goes on
        // its own): the filter leaves with the window.
        RemoveFieldFilter(control);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    const RegRecord* record = reinterpret_cast<const RegRecord*>(recordData);
    if (message == WM_CHAR && record != NULL) {
        const int controlId = GetDlgCtrlID(control);
        const FieldDesc* row = FindFieldRow(record->fieldTable, controlId);
        const int filterClass = EffectiveFilterClass(controlId, row != NULL ? row->filterClass : FILTER_NONE);
        unsigned char code = static_cast<unsigned char>(wParam & 0xFF);
        if (!FilterAccepts(filterClass, code)) {
            return 0;  // swallowed, without a sound
        }
        if (FilterCapitalises(filterClass)) {
            code = Capitalised(control, code);
            wParam = (wParam & ~static_cast<WPARAM>(0xFF)) | code;
        }
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void RemoveFieldFilter(HWND control) {
    RemoveWindowSubclass(control, FieldInputFilter, FIELD_FILTER_SUBCLASS_ID);
}

void MoveToNextField(HWND form, int backwards) {
    const BOOL previous = backwards ? TRUE : FALSE;
    HWND first = GetNextDlgTabItem(form, GetFocus(), previous);
    HWND candidate = first;
    while (candidate != NULL) {
        char className[CLASS_NAME_CAPACITY] = {0};
        GetClassNameA(candidate, className, sizeof className);
        if (lstrcmpiA(className, "BUTTON") != 0) {
            SetFocus(candidate);
            return;
        }
        candidate = GetNextDlgTabItem(form, candidate, previous);
        if (candidate == first) {
            return;  // every tab stop is a button: the focus stays
        }
    }
}
