#include "delivery/print_failure.h"

#include "delivery/print_card.h"
#include "dialog/screen_texts.h"
#include "record/insert_argument_text.h"
#include "resources/resource.h"
#include "supportlib/dovirir_values.h"

namespace {

enum { MESSAGE_CAPACITY = 511, CAUSE_CAPACITY = 255 };

struct PrintCause {
    int stage;
    int result;
    UINT stringId;
};

// The card's own file fails with 1 and 2, and so may the printing: the
// stage tells them apart.
const PrintCause PrintCauses[] = {
    {PRINT_STAGE_CARD_FILE, 1, IDS_PRINT_CAUSE_CARD_FILE},
    {PRINT_STAGE_CARD_FILE, 2, IDS_PRINT_CAUSE_CARD_WRITE},
    {PRINT_STAGE_PRINTER, DOVIRIR_PRINT_NO_PRINTER, IDS_PRINT_CAUSE_NO_PRINTER},
    {PRINT_STAGE_PRINTER, DOVIRIR_PRINT_COPY_FOLDER_MISSING, IDS_PRINT_CAUSE_COPY_FOLDER},
    {PRINT_STAGE_PRINTER, DOVIRIR_PRINT_SOURCE_UNREADABLE, IDS_PRINT_CAUSE_UNREADABLE},
    {PRINT_STAGE_PRINTER, DOVIRIR_PRINT_CANNOT_START, IDS_PRINT_CAUSE_CANNOT_START},
    {PRINT_STAGE_PRINTER, DOVIRIR_PRINT_JOB_FAILED, IDS_PRINT_CAUSE_JOB_FAILED},
};

}  // namespace

UINT PrintFailureCause(int failedStage, int result) {
    for (const PrintCause& cause : PrintCauses) {
        if (cause.stage == failedStage && cause.result == result) {
            return cause.stringId;
        }
    }
    return IDS_PRINT_CAUSE_OTHER;
}

int PrintRegistrationOrTell(HWND owner, RegRecord* record) {
    int stage = PRINT_STAGE_NONE;
    const int result = PrintRegistrationStage(record, &stage);
    if (result == 0) {
        return result;
    }
    char cause[CAUSE_CAPACITY + 1] = {0};
    LoadProductMessage(record, PrintFailureCause(stage, result), cause, sizeof cause);
    char message[MESSAGE_CAPACITY + 1] = {0};
    LoadProductMessage(record, IDS_PRINT_FAILED, message, sizeof message);
    InsertArgument(1, message, cause, MESSAGE_CAPACITY);
    // Owned by the game's window, as the screens are, so it stays in front
    // of the game and the game takes no input until it is read.
    MessageBoxA(owner, message, record->productName, MB_OK | MB_ICONEXCLAMATION);
    return result;
}
