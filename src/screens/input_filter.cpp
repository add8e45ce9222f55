#include "screens/input_filter.h"

#include "screens/field_table.h"
#include "screens/field_table_text.h"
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

// The typed character as one byte of the ANSI code page, the text the
// filter's rules are about. The subclass chain's window procedure may be a
// Unicode one (comctl32 installs it so), and then the character arrives in
// UTF-16 rather than as the byte. 0 when it is no single byte of the code
// page: such a character is passed on as it is.
int AnsiCodeOf(HWND control, WPARAM wParam, unsigned char* code) {
    if (!IsWindowUnicode(control)) {
        *code = static_cast<unsigned char>(wParam & 0xFF);
        return 1;
    }
    const WCHAR wide = static_cast<WCHAR>(wParam & 0xFFFF);
    char bytes[2] = {0, 0};
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, 0, &wide, 1, bytes, sizeof bytes, NULL, &usedDefault);
    if (length != 1 || usedDefault) {
        return 0;
    }
    *code = static_cast<unsigned char>(bytes[0]);
    return 1;
}

// The character message's parameter for an ANSI code, in the form the
// chain expects it.
WPARAM CharParameterOf(HWND control, WPARAM original, unsigned char code) {
    if (!IsWindowUnicode(control)) {
        return (original & ~static_cast<WPARAM>(0xFF)) | code;
    }
    const char byte = static_cast<char>(code);
    WCHAR wide = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) != 1) {
        return original;
    }
    return (original & ~static_cast<WPARAM>(0xFFFF)) | wide;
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
    unsigned char code = 0;
    if (message == WM_CHAR && record != NULL && AnsiCodeOf(control, wParam, &code)) {
        const int controlId = GetDlgCtrlID(control);
        const FieldDesc* row = FindFieldRow(FormFieldTable(GetParent(control)), controlId);
        const int filterClass = EffectiveFilterClass(controlId, row != NULL ? row->filterClass : FILTER_NONE);
        if (!FilterAccepts(filterClass, code)) {
            return 0;  // swallowed, without a sound
        }
        if (FilterCapitalises(filterClass)) {
            wParam = CharParameterOf(control, wParam, Capitalised(control, code));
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
