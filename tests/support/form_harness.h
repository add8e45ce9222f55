// A form bound to the record through any field table, for tests of the
// binding and the input filter: the template is a real form template, the
// table is the test's. It loads on initialisation; OK (161) stores and
// leaves the form open, so that a step can look at the controls and the
// record afterwards; Cancel (Escape, close request, IDCANCEL) ends it with 0.
#ifndef TALLYFORM_TESTS_FORM_HARNESS_H
#define TALLYFORM_TESTS_FORM_HARNESS_H

#include <windows.h>

#include "record/reg_record.h"
#include "resources/resource.h"
#include "screens/field_table.h"
#include "screens/field_desc.h"
#include "dialog/screen_common.h"

inline const FieldDesc*& HarnessTable() {
    static const FieldDesc* table = nullptr;
    return table;
}

// Called on initialisation before the fields are loaded (may be null): for
// tests that put procedures of their own on the controls first, as other
// libraries in the host's process may.
typedef void (*HarnessFormStep)(HWND form);
inline HarnessFormStep& HarnessBeforeLoad() {
    static HarnessFormStep step = nullptr;
    return step;
}

inline INT_PTR CALLBACK HarnessFormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        KeepRecord(form, lParam);
        if (HarnessBeforeLoad() != nullptr) {
            HarnessBeforeLoad()(form);
        }
        LoadFormFields(form, HarnessTable());
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == ID_REGISTER_NOW) {
            StoreFormFields(form, HarnessTable());
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(form, 0);
            return TRUE;
        }
    }
    return FALSE;
}

inline int ShowBoundForm(HWND owner, RegRecord* record, int templateId, const FieldDesc* table) {
    HarnessTable() = table;
    return RunScreen(owner, record, templateId, HarnessFormProc, reinterpret_cast<LPARAM>(record));
}

#endif
