// The printed card: whatever the record holds, every block has the lines of
// its template and no more (a value never breaks a line), no block passes
// its buffer, a cut block is a prefix of the whole one; the date, the
// purchase places and the sound card come out bounded.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "delivery/card_code_text.h"
#include "delivery/print_card_text.h"
#include "fuzz_check.h"
#include "record_fill.h"

static size_t LineEnds(const char* text, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        count += text[i] == '\n';
    }
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const unsigned month = input.ConsumeIntegral<unsigned>();
    const unsigned day = input.ConsumeIntegral<unsigned>();
    const unsigned year = input.ConsumeIntegral<unsigned>();
    const int disclose = input.ConsumeIntegral<int>();
    const size_t small = input.ConsumeIntegralInRange<size_t>(1, 160);
    RegRecord record;
    FillRecord(&input, &record);
    UpdateConfigCodeFromChoices(&record);
    ClearUnsetPurchaseDate(&record);
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(&record, cardCode);

    char date[CARD_DATE_BYTES];
    FormatCardDate(month, day, year, date, sizeof date);
    FUZZ_CHECK(strlen(date) == CARD_DATE_BYTES - 1 && date[2] == '/' && date[5] == '/');

    // The same block of an empty record has the template's lines.
    RegRecord empty;
    memset(&empty, 0, sizeof empty);
    empty.hardwareIncluded = record.hardwareIncluded;

    for (int block = 0; block <= CARD_BLOCK_COUNT + 1; ++block) {
        std::vector<char> whole(1024, 'Z');
        const int length =
            FormatCardBlock(&record, cardCode, date, disclose, block, whole.data(), whole.size());
        FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < whole.size() && whole[length] == '\0');
        std::vector<char> plain(1024, 'Z');
        const int plainLength =
            FormatCardBlock(&empty, cardCode, date, disclose, block, plain.data(), plain.size());
        FUZZ_CHECK(LineEnds(whole.data(), length) == LineEnds(plain.data(), plainLength));
        size_t returns = 0;
        for (int i = 0; i < length; ++i) {
            returns += whole[i] == '\r';
        }
        FUZZ_CHECK(returns == LineEnds(whole.data(), length));
        std::vector<char> cut(small, 'Z');
        const int cutLength =
            FormatCardBlock(&record, cardCode, date, disclose, block, cut.data(), cut.size());
        FUZZ_CHECK(cutLength >= 0 && static_cast<size_t>(cutLength) < small && cut[cutLength] == '\0');
        FUZZ_CHECK(memcmp(cut.data(), whole.data(), cutLength) == 0);
    }

    char place[300];
    PurchasePlaceText(record.purchasePlace, sizeof record.purchasePlace, place,
                      small < sizeof place ? small : sizeof place);
    FUZZ_CHECK(IsTerminatedWithin(place, small < sizeof place ? small : sizeof place));
    FUZZ_CHECK(SoundCardName(record.soundCardCode, sizeof record.soundCardCode) != NULL);
    return 0;
}
