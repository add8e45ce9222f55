#include "delivery/print_card.h"

#include <windows.h>

#include "delivery/card_code_text.h"
#include "delivery/print_card_text.h"
#include "delivery/record_completion.h"
#include "delivery/work_file.h"
#include "state/module_state.h"
#include "supportlib/dovirir.h"

// The steps of a print of a completed record; *stage is the step that was
// under way when a failure is returned.
static int PrintCardSteps(const RegRecord* record, int* stage) {
    *stage = PRINT_STAGE_CARD_FILE;
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(record, cardCode);

    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[CARD_DATE_BYTES];
    FormatCardDate(now.wMonth, now.wDay, now.wYear, date, sizeof date);

    HANDLE file = CreateWorkFile(record->printFilePath);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    char text[CARD_BLOCK_BYTES];
    for (int block = 1; block <= CARD_BLOCK_COUNT; ++block) {
        int length =
            FormatCardBlock(record, cardCode, date, discloseToThirdParties, block, text, sizeof text);
        if (!WriteWorkText(file, text, length)) {
            // The file stays as far as it was written, and is not printed.
            CloseHandle(file);
            return 2;
        }
    }
    CloseHandle(file);

    *stage = PRINT_STAGE_PRINTER;
    int result = TalyPrintFile(record->printFilePath, DOVIRIR_PRINT_TEXT_MODE);
    DeleteWorkFile(record->printFilePath);
    return result;
}

int PrintRegistrationStage(RegRecord* record, int* failedStage) {
    int stage = PRINT_STAGE_NONE;
    // The first print of a registration completes the print file's
    // template; a later one finds the full path it left.
    CompleteRecord(record, DeliveryMethod::Paper);
    const int result = PrintCardSteps(record, &stage);
    if (failedStage != NULL) {
        *failedStage = result == 0 ? PRINT_STAGE_NONE : stage;
    }
    return result;
}

int PrintRegistration(RegRecord* record) { return PrintRegistrationStage(record, NULL); }
