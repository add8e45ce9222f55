#include "delivery/print_card.h"

#include <windows.h>

#include "delivery/card_code_text.h"
#include "delivery/print_card_text.h"
#include "delivery/work_file.h"
#include "delivery/writer_text.h"
#include "record/directories.h"
#include "record/path_completion_text.h"
#include "state/module_state.h"
#include "supportlib/dovirir.h"
#include "text/path_text.h"

// The steps of a print; *stage is the step that was under way when a
// failure is returned.
static int PrintRegistrationSteps(RegRecord* record, int* stage) {
    *stage = PRINT_STAGE_CARD_FILE;
    UpdateConfigCodeFromChoices(record);
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(record, cardCode);

    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[CARD_DATE_BYTES];
    FormatCardDate(now.wMonth, now.wDay, now.wYear, date, sizeof date);

    // The first print of a registration completes the template with the
    // temporary directory; a later one finds the full path it left. A
    // template that could not be completed stays a template (a later print
    // tries again) and is refused by the create below.
    record->printFilePath[PATH_BYTES - 1] = '\0';
    if (!IsFullPath(record->printFilePath)) {
        char directory[DIRECTORY_BYTES];
        GetTempDirectory(directory, sizeof directory);
        CompletePath(record->printFilePath, directory);
    }

    HANDLE file = CreateWorkFile(record->printFilePath);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    ClearUnsetPurchaseDate(record);
    for (int block = 1; block <= CARD_BLOCK_COUNT; ++block) {
        int length = FormatCardBlock(record, cardCode, date, discloseToThirdParties, block, writerText,
                                     sizeof writerText);
        if (!WriteWorkText(file, writerText, length)) {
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
    const int result = PrintRegistrationSteps(record, &stage);
    if (failedStage != NULL) {
        *failedStage = result == 0 ? PRINT_STAGE_NONE : stage;
    }
    return result;
}

int PrintRegistration(RegRecord* record) {
    return PrintRegistrationStage(record, NULL);
}
