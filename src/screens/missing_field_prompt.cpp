// The message that names the empty required field, by the text of its label.
#include <string.h>

#include "dialog/screen_common.h"
#include "dialog/screen_texts.h"
#include "record/insert_argument_text.h"
#include "resources/resource.h"
#include "screens/forms.h"

namespace {

enum {
    LABEL_CAPACITY = 255,   // at most 254 characters of the label
    MESSAGE_CAPACITY = 256  // characters of the completed message
};

}  // namespace

void PromptMissingField(HWND form, int labelId) {
    const RegRecord* record = RecordOf(form);
    if (record == NULL) {
        return;
    }
    char label[LABEL_CAPACITY] = {0};
    GetDlgItemTextA(form, labelId, label, LABEL_CAPACITY);
    const size_t length = strlen(label);
    if (length > 0 && label[length - 1] == ':') {
        label[length - 1] = '\0';
    }
    // InsertArgument needs capacity + 1 bytes; the string itself is loaded
    // with at most 255 characters.
    char message[MESSAGE_CAPACITY + 1] = {0};
    LoadProductMessage(record, IDS_MISSING_FIELD, message, MESSAGE_CAPACITY);
    InsertArgument(1, message, label, MESSAGE_CAPACITY);
    MessageBoxA(form, message, record->productName, MB_OK);
}
