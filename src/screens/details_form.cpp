// The details form: everything the registration asks for at once. It always
// ends on OK, after storing what was entered, and tells its caller whether a
// required field was left empty.
#include "dialog/keyboard_access.h"
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/field_table.h"
#include "screens/field_table_text.h"
#include "screens/form_procs.h"
#include "screens/forms.h"
#include "screens/input_filter.h"

INT_PTR CALLBACK DetailsFormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            KeepRecord(form, lParam);
            LoadFormFields(form, DetailsFieldTable);
            SetFocus(GetDlgItem(form, IDC_INTERNET));
            CenterOnDesktop(form);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (PressedCommand(form, LOWORD(wParam), 1)) {
                case IDOK:
                    // Enter in a field (no push button has the focus): next field.
                    MoveToNextField(form, GetKeyState(VK_SHIFT) < 0);
                    return TRUE;
                case ID_REGISTER_NOW:
                    StoreFormFields(form, DetailsFieldTable);
                    EndDialog(form, FirstMissingRequired(form, DetailsFieldTable) != NULL ? 1 : 0);
                    return TRUE;
                default:
                    // IDCANCEL included (Escape, and the close request that the
                    // dialog manager turns into it): the form stays open.
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

int ShowDetailsForm(HWND owner, RegRecord* record, int* missingRequired) {
    const int result =
        RunScreen(owner, record, DLG_DETAILS, DetailsFormProc, reinterpret_cast<LPARAM>(record));
    if (missingRequired != NULL) {
        *missingRequired = result != 0 ? 1 : 0;
    }
    return result;
}
