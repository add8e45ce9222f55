// A screen's texts from product.ini: the maker's words replaced in any text
// within any capacity, and any value taken as a screen text. Buffers are
// exactly their capacity, so a write or read past them is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "dialog/screen_texts_text.h"
#include "record/maker_capitals_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, SCREEN_TEXT_CHARS + 40);
    const std::string text = input.ConsumeRandomLengthString(SCREEN_TEXT_CHARS + 40).c_str();
    const std::string name = input.ConsumeRandomLengthString(60).c_str();
    const std::string newName = input.ConsumeRandomLengthString(60).c_str();
    const std::string capitals = input.ConsumeRandomLengthString(60).c_str();
    const std::string newCapitals = input.ConsumeRandomLengthString(60).c_str();
    const std::string value = input.ConsumeRemainingBytesAsString().c_str();

    if (capacity > text.size()) {
        std::vector<char> buffer(capacity);
        memcpy(buffer.data(), text.c_str(), text.size() + 1);
        const int whole = ReplaceMakerWords(buffer.data(), capacity, name.c_str(), newName.c_str(),
                                            capitals.c_str(), newCapitals.c_str());
        FUZZ_CHECK(whole == 0 || whole == 1);
        FUZZ_CHECK(IsTerminatedWithin(buffer.data(), capacity));
        if (whole == 0) {
            FUZZ_CHECK(text == buffer.data());  // refused: unchanged
        }
        if (name == newName && capitals == newCapitals && whole == 1) {
            FUZZ_CHECK(text == buffer.data());  // the same words: nothing changes
        }
    }

    std::vector<char> shown(SCREEN_TEXT_CHARS + 1);
    const int taken = ScreenTextFromValue(value.c_str(), shown.data(), shown.size());
    FUZZ_CHECK(taken == 0 || taken == 1);
    FUZZ_CHECK(IsTerminatedWithin(shown.data(), shown.size()));
    FUZZ_CHECK(taken == (!value.empty() && value.size() <= SCREEN_TEXT_CHARS ? 1 : 0));
    FUZZ_CHECK(taken == 1 || shown[0] == '\0');

    std::vector<char> capitalsOf(input.remaining_bytes() % 8 + 1);
    MakerCapitalsOf(name.c_str(), capitalsOf.data(), capitalsOf.size());
    FUZZ_CHECK(IsTerminatedWithin(capitalsOf.data(), capitalsOf.size()));
    return 0;
}
