// The required-information form: the six required fields again, and no way
// on until all of them hold text.
#include "dialog/keyboard_access.h"
#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/field_table.h"
#include "screens/field_table_text.h"
#include "screens/form_procs.h"
#include "screens/forms.h"
#include "screens/input_filter.h"

namespace {

// The field the user is asked to fill first: the first empty required one.
// Should every required field already hold text, the first field of the
// table that the form has.
HWND FirstFieldToFill(HWND form) {
    const FieldDesc* missing = FirstMissingRequired(form, RequiredFieldTable);
    if (missing != NULL) {
        return GetDlgItem(form, missing->controlId);
    }
    for (const FieldDesc* row = RequiredFieldTable; row->controlId != 0; ++row) {
        HWND control = GetDlgItem(form, row->controlId);
        if (control != NULL) {
            return control;
        }
    }
    return NULL;
}

void Confirm(HWND form) {
    StoreFormFields(form, RequiredFieldTable);
    // The details table's required rows are the same six in the same order.
    const FieldDesc* missing = FirstMissingRequired(form, DetailsFieldTable);
    if (missing == NULL) {
        EndDialog(form, ID_REGISTER_NOW);
        return;
    }
    PromptMissingField(form, missing->labelId);
    // The form stays open: its fields stay guarded by the input filter,
    // which the store step took off.
    GuardFormFields(form, RequiredFieldTable);
    SetFocus(GetDlgItem(form, missing->controlId));
}

}  // namespace

INT_PTR CALLBACK RequiredFormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            KeepRecord(form, lParam);
            LoadFormFields(form, RequiredFieldTable);
            SetFocus(FirstFieldToFill(form));
            CenterOnDesktop(form);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (PressedCommand(form, LOWORD(wParam), 1)) {
                case IDOK:
                    // Enter in a field (no push button has the focus): next field.
                    MoveToNextField(form, GetKeyState(VK_SHIFT) < 0);
                    return TRUE;
                case ID_REGISTER_NOW:
                    Confirm(form);
                    return TRUE;
                default:
                    // IDCANCEL included: Escape and the close request do nothing.
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

int ShowRequiredForm(HWND owner, RegRecord* record) {
    return RunScreen(owner, record, DLG_REQUIRED, RequiredFormProc, reinterpret_cast<LPARAM>(record));
}
