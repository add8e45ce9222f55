#include "screens/field_table.h"

#include <stddef.h>

#include "dialog/screen_common.h"
#include "resources/resource.h"
#include "screens/field_table_text.h"
#include "screens/input_filter.h"
#include "text/append_text.h"

namespace {

enum { DATE_BOX_LIMIT = 2, STATE_LIMIT = 2 };

// Limits an edit control to limit characters. A limit of 0 would mean "no
// limit" to the control, so a row that leaves no room still gets 1 (its
// store step writes nothing but the terminator).
void LimitText(HWND control, size_t limit) {
    SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(limit > 0 ? limit : 1), 0);
}

void LimitItem(HWND form, int controlId, size_t limit) {
    HWND control = GetDlgItem(form, controlId);
    if (control != NULL) {
        LimitText(control, limit);
    }
}

// Puts the filter on one text field, with the record as the field's own
// data. A field already under the filter only gets the data again; the
// procedures of other libraries on the field, below or above, stay in
// their chain.
void InstallFilter(RegRecord* record, HWND control) {
    SetWindowSubclass(control, FieldInputFilter, FIELD_FILTER_SUBCLASS_ID,
                      reinterpret_cast<DWORD_PTR>(record));
}

void LoadText(RegRecord* record, HWND control, const FieldDesc* row) {
    size_t capacity = 0;
    const char* field = FieldTarget(record, row, &capacity);
    if (field == NULL) {
        return;
    }
    LimitText(control, capacity - 1);
    InstallFilter(record, control);
    // Bounded copy: the field is shown as at most capacity - 1 characters
    // even if it were ever left unterminated.
    char text[256];
    BoundedText out;
    TextStart(&out, text, sizeof text);
    TextAppendUpTo(&out, field, capacity - 1);
    SetWindowTextA(control, text);
}

void LoadChoice(HWND form, RegRecord* record, const FieldDesc* row) {
    size_t capacity = 0;
    const char* field = FieldTarget(record, row, &capacity);
    if (field != NULL && ChoiceIsIn(field, row->choiceValue)) {
        CheckDlgButton(form, row->controlId, BST_CHECKED);
    }
}

void LoadPurchaseDate(HWND form, const RegRecord* record) {
    if (record->purchaseDate[0] == '\0') {
        return;
    }
    static const struct {
        int controlId;
        size_t position;
    } dateBoxes[] = {
        {IDC_MONTH, PURCHASE_MONTH_AT}, {IDC_DAY, PURCHASE_DAY_AT}, {IDC_YEAR, PURCHASE_YEAR_AT}};
    for (const auto& box : dateBoxes) {
        HWND control = GetDlgItem(form, box.controlId);
        if (control != NULL) {
            char part[DATE_BOX_CHARS + 1];
            PurchaseDatePart(record->purchaseDate, box.position, part, sizeof part);
            SetWindowTextA(control, part);
        }
    }
}

// Empties a field that the table's choice buttons on this form decide, so
// that only the buttons checked now make up its new value.
void ClearChoiceField(HWND form, RegRecord* record, const FieldDesc* table, int32_t target) {
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        if (row->kind != FIELD_TEXT && row->target == target && GetDlgItem(form, row->controlId) != NULL) {
            size_t capacity = 0;
            char* field = FieldTarget(record, row, &capacity);
            if (field != NULL) {
                field[0] = '\0';
            }
            return;
        }
    }
}

void StoreText(RegRecord* record, HWND control, const FieldDesc* row) {
    RemoveFieldFilter(control);
    size_t capacity = 0;
    char* field = FieldTarget(record, row, &capacity);
    if (field == NULL) {
        return;
    }
    field[0] = '\0';
    GetWindowTextA(control, field, static_cast<int>(capacity));
    field[capacity - 1] = '\0';
    BlankSeparators(field);
}

void StoreChoiceRow(HWND form, RegRecord* record, const FieldDesc* row) {
    if (IsDlgButtonChecked(form, row->controlId) != BST_CHECKED) {
        return;
    }
    size_t capacity = 0;
    char* field = FieldTarget(record, row, &capacity);
    if (field != NULL) {
        StoreChoice(field, capacity, row->kind, row->choiceValue);
    }
}

void StorePurchaseDate(HWND form, RegRecord* record) {
    HWND month = GetDlgItem(form, IDC_MONTH);
    HWND day = GetDlgItem(form, IDC_DAY);
    HWND year = GetDlgItem(form, IDC_YEAR);
    if (month == NULL || day == NULL || year == NULL) {
        return;
    }
    char monthText[DATE_BOX_CHARS + 1] = {0};
    char dayText[DATE_BOX_CHARS + 1] = {0};
    char yearText[DATE_BOX_CHARS + 1] = {0};
    GetWindowTextA(month, monthText, sizeof monthText);
    GetWindowTextA(day, dayText, sizeof dayText);
    GetWindowTextA(year, yearText, sizeof yearText);
    ComposePurchaseDate(monthText, dayText, yearText, record->purchaseDate, sizeof record->purchaseDate);
    // The boxes filter typed characters only; a pasted or set text reaches
    // the date as it is and is blanked like every other stored field.
    BlankSeparators(record->purchaseDate);
}

}  // namespace

void LoadFormFields(HWND form, const FieldDesc* table) {
    RegRecord* record = RecordOf(form);
    if (record == NULL) {
        return;
    }
    // The form's own state, not the record's: the input filter of each of
    // its text fields finds its row here.
    SetWindowLongPtrA(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(table));
    if (table != NULL) {
        for (const FieldDesc* row = table; row->controlId != 0; ++row) {
            HWND control = GetDlgItem(form, row->controlId);
            if (control == NULL) {
                continue;
            }
            if (row->kind == FIELD_TEXT) {
                LoadText(record, control, row);
            } else {
                LoadChoice(form, record, row);
            }
        }
    }
    LimitItem(form, IDC_MONTH, DATE_BOX_LIMIT);
    LimitItem(form, IDC_DAY, DATE_BOX_LIMIT);
    LimitItem(form, IDC_YEAR, DATE_BOX_LIMIT);
    LimitItem(form, IDC_STATE, STATE_LIMIT);
    LoadPurchaseDate(form, record);
}

void StoreFormFields(HWND form, const FieldDesc* table) {
    RegRecord* record = RecordOf(form);
    if (record == NULL) {
        return;
    }
    if (table != NULL) {
        ClearChoiceField(form, record, table, static_cast<int32_t>(offsetof(RegRecord, purchasePlace)));
        ClearChoiceField(form, record, table, static_cast<int32_t>(offsetof(RegRecord, onlineServices)));
        for (const FieldDesc* row = table; row->controlId != 0; ++row) {
            HWND control = GetDlgItem(form, row->controlId);
            if (control == NULL) {
                continue;
            }
            if (row->kind == FIELD_TEXT) {
                StoreText(record, control, row);
            } else {
                StoreChoiceRow(form, record, row);
            }
        }
    }
    StorePurchaseDate(form, record);
}

void GuardFormFields(HWND form, const FieldDesc* table) {
    RegRecord* record = RecordOf(form);
    if (record == NULL || table == NULL) {
        return;
    }
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        HWND control = GetDlgItem(form, row->controlId);
        if (control != NULL && row->kind == FIELD_TEXT) {
            InstallFilter(record, control);
        }
    }
}

const FieldDesc* FormFieldTable(HWND form) {
    // NULL, and no window, give 0.
    return reinterpret_cast<const FieldDesc*>(GetWindowLongPtrA(form, GWLP_USERDATA));
}

const FieldDesc* FirstMissingRequired(HWND form, const FieldDesc* table) {
    return FirstMissingRequiredInRecord(RecordOf(form), table);
}
