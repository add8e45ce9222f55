// The record line: whatever the record holds, the eleven pieces and the
// line end make one line of exactly 36 tab-separated fields, no piece
// passes its buffer, and a piece cut by a small buffer is a prefix of the
// whole piece.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "delivery/card_code_text.h"
#include "delivery/modem_file_text.h"
#include "fuzz_check.h"
#include "record_fill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    RegRecord record;
    FillRecord(&input, &record);
    UpdateConfigCodeFromChoices(&record);
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(&record, cardCode);
    const size_t small = input.ConsumeIntegralInRange<size_t>(1, 128);

    std::string line;
    for (int piece = 0; piece <= MODEM_PIECE_COUNT + 1; ++piece) {
        std::vector<char> whole(1024, 'Z');
        const int length = FormatModemPiece(&record, cardCode, piece, whole.data(), whole.size());
        FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < whole.size());
        FUZZ_CHECK(whole[length] == '\0');
        std::vector<char> cut(small, 'Z');
        const int cutLength = FormatModemPiece(&record, cardCode, piece, cut.data(), cut.size());
        FUZZ_CHECK(cutLength >= 0 && static_cast<size_t>(cutLength) < small && cut[cutLength] == '\0');
        FUZZ_CHECK(memcmp(cut.data(), whole.data(), cutLength) == 0);
        if (piece < 1 || piece > MODEM_PIECE_COUNT) {
            FUZZ_CHECK(length == 0);
        }
        line.append(whole.data(), length);
    }
    size_t tabs = 0;
    for (char c : line) {
        FUZZ_CHECK(c != '\r' && c != '\n' && c != '\0');
        tabs += c == '\t';
    }
    FUZZ_CHECK(tabs == MODEM_FIELD_COUNT - 1);
    return 0;
}
