/*
 * Writes the record as one line, formatting each piece into the shared writerText buffer and
 * writing it before the next overwrites it. The choices must enter configCode before
 * PrepareCardCode copies it.
 */
#include "delivery/modem_file.h"

#include <windows.h>

#include "delivery/card_code_text.h"
#include "delivery/modem_file_text.h"
#include "delivery/work_file.h"
#include "delivery/writer_text.h"
#include "state/module_state.h"

int WriteModemFile(RegRecord* record) {
    UpdateConfigCodeFromChoices(record);
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(record, cardCode);

    // Ends the path inside its field even when all the bytes before are filled.
    record->modemFilePath[PATH_BYTES - 1] = '\0';
    // Create or truncate: writing twice leaves one line.
    HANDLE file = CreateWorkFile(record->modemFilePath);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        int length = FormatModemPiece(record, cardCode, piece, writerText, sizeof writerText);
        if (!WriteWorkText(file, writerText, length)) {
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
