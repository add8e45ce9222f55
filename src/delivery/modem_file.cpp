#include "delivery/modem_file.h"

#include <windows.h>

#include "delivery/card_code_text.h"
#include "delivery/modem_file_text.h"
#include "delivery/record_completion.h"
#include "delivery/work_file.h"

// Writes the line of a completed record.
static int WriteRecordLine(const RegRecord* record) {
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(record, cardCode);

    // Create or truncate: writing twice leaves one line.
    HANDLE file = CreateWorkFile(record->modemFilePath);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    char text[MODEM_PIECE_BYTES];
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        int length = FormatModemPiece(record, cardCode, piece, text, sizeof text);
        if (!WriteWorkText(file, text, length)) {
            // Left as far as it was written.
            CloseHandle(file);
            return 2;
        }
    }
    if (!WriteWorkText(file, ModemLineEnd, 2)) {
        CloseHandle(file);
        return 2;
    }
    CloseHandle(file);
    return 0;
}

int WriteModemFile(RegRecord* record) {
    CompleteRecord(record, DeliveryMethod::Modem);
    record->modemFilePath[PATH_BYTES - 1] = '\0';
    return WriteRecordLine(record);
}
