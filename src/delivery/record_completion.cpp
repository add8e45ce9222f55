#include "delivery/record_completion.h"

#include "delivery/card_code_text.h"
#include "delivery/print_card_text.h"
#include "record/directories.h"
#include "record/path_completion_text.h"
#include "text/path_text.h"

void CompleteRecord(RegRecord* record, DeliveryMethod method) {
    UpdateConfigCodeFromChoices(record);
    if (method != DeliveryMethod::Paper) {
        return;
    }
    ClearUnsetPurchaseDate(record);
    record->printFilePath[PATH_BYTES - 1] = '\0';
    if (!IsFullPath(record->printFilePath)) {
        char directory[DIRECTORY_BYTES];
        GetTempDirectory(directory, sizeof directory);
        CompletePath(record->printFilePath, directory);
    }
}
