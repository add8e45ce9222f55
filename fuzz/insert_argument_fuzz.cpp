// Placeholder insertion: any argument number, capacity, text and argument.
// The buffer is exactly as large as the contract asks, so a write or read
// past it is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "record/insert_argument_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const unsigned short number = input.ConsumeIntegral<unsigned short>();
    const unsigned short capacity = input.ConsumeIntegralInRange<unsigned short>(0, 600);
    const std::string text = input.ConsumeRandomLengthString(700);
    const std::string argument = input.ConsumeRemainingBytesAsString().c_str();

    const size_t length = strlen(text.c_str());
    std::vector<char> buffer((length > capacity ? length : capacity) + 1);
    memcpy(buffer.data(), text.c_str(), length + 1);

    const int placeholder = HasPlaceholder(buffer.data(), number);
    const int complete = InsertArgument(number, buffer.data(), argument.c_str(), capacity);
    const size_t result = strlen(buffer.data());

    FUZZ_CHECK(complete == 0 || complete == 1);
    if (length > capacity) {
        FUZZ_CHECK(complete == 0 && memcmp(buffer.data(), text.c_str(), length + 1) == 0);
    } else {
        FUZZ_CHECK(result <= capacity);
    }
    if (!placeholder) {
        // Nothing to replace: the text stays as it was.
        FUZZ_CHECK(strcmp(buffer.data(), text.c_str()) == 0);
    }
    // A complete text keeps no placeholder, unless the argument brings one
    // along or forms one with the '%' in front of it (the scan goes on after
    // each inserted argument).
    const char digit = static_cast<char>('0' + number);
    if (complete == 1 && number <= 9 && !argument.empty() && argument.find('%') == std::string::npos &&
        argument[0] != digit) {
        FUZZ_CHECK(!HasPlaceholder(buffer.data(), number));
    }
    return 0;
}
