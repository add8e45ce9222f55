// The outside-line screen: an optional prefix for an outside line and
// whether to dial "1" before the toll-free number. Continue writes the
// record's dialString from them.
#include <string.h>

#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/dial_string_text.h"
#include "screens/simple_screens.h"

namespace {

enum { PREFIX_READ_CAPACITY = 255 };  // at most 254 characters are read

// The dial string must fit dialString (49 characters and the terminator).
// The prefix field is the only open-ended part, so it is limited to what is
// left after the comma, the "1" and the registration number: 49 - 2 -
// strlen(regNumber) characters. The room for the "1" is kept even when the
// user goes on to choose "Do NOT dial", because the limit is set once, before
// the choice. The edit control refuses typed or pasted text beyond it, so the
// user sees the limit while typing and no text is lost silently. With
// regNumber at most 39 characters the limit is at least 8; should the number
// ever leave no room, the field is still limited to one character (a limit of
// 0 would mean "no limit" to the edit control). Composing is bounded as well
// (ComposeDialString shortens the prefix first), so text put into the field
// by other means can never overrun dialString either.
void LimitPrefixField(HWND screen, const RegRecord* record) {
    size_t limit = DialPrefixLimit(strlen(record->regNumber), sizeof record->dialString);
    if (limit == 0) {
        limit = 1;
    }
    SendDlgItemMessageA(screen, IDC_PREFIX, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void StoreDialString(HWND screen, RegRecord* record) {
    char prefix[PREFIX_READ_CAPACITY + 1] = {0};
    GetDlgItemTextA(screen, IDC_PREFIX, prefix, PREFIX_READ_CAPACITY);
    const int dialOne = IsDlgButtonChecked(screen, IDC_DIAL_ONE) == BST_CHECKED ? 1 : 0;
    ComposeDialString(prefix, dialOne, record->regNumber, record->dialString, sizeof record->dialString);
}

void InitOutsideLine(HWND screen, LPARAM) { LimitPrefixField(screen, RecordOf(screen)); }

// Continue writes the dial string; a close request leaves the one of an
// earlier pass as it is.
void EndOutsideLine(HWND screen, int) { StoreDialString(screen, RecordOf(screen)); }

const ScreenDesc OutsideLineScreenDesc = {
    1, 0, IDC_DIAL_ONE, IDC_PREFIX, {ID_CONTINUE, 0, 0}, ID_REGISTER_LATER, InitOutsideLine, EndOutsideLine,
};

INT_PTR CALLBACK OutsideLineProc(HWND screen, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunScreenProc(&OutsideLineScreenDesc, screen, message, wParam, lParam);
}

}  // namespace

int ShowOutsideLine(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_OUTSIDE_LINE, OutsideLineProc, reinterpret_cast<LPARAM>(record));
}
