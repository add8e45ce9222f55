// The dial string: any prefix, number and buffer. The text is always
// terminated within the buffer, 1 is returned exactly when nothing was cut,
// and a prefix within the limit never pushes out the "1" or the number.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "screens/dial_string_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int dialOne = input.ConsumeIntegral<int>();
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 120);
    const std::string prefix = input.ConsumeRandomLengthString(120);
    const std::string number = input.ConsumeRemainingBytesAsString();
    const char* p = prefix.c_str();
    const char* n = number.c_str();

    std::vector<char> buffer(capacity + 1, 'Z');
    const int whole = ComposeDialString(p, dialOne, n, buffer.data(), capacity);
    FUZZ_CHECK(buffer[capacity] == 'Z');
    if (capacity == 0) {
        FUZZ_CHECK(whole == 0);
        return 0;
    }
    FUZZ_CHECK(IsTerminatedWithin(buffer.data(), capacity));
    std::string full = std::string(p);
    if (!full.empty()) {
        full += ",";
    }
    full += dialOne != 0 ? "1" : "";
    full += n;
    FUZZ_CHECK(whole == (full.size() < capacity ? 1 : 0));
    if (whole) {
        FUZZ_CHECK(full == buffer.data());
    }
    const std::string tail = std::string(dialOne != 0 ? "1" : "") + n;
    const size_t limit = DialPrefixLimit(strlen(n), capacity);
    if (limit > 0 && strlen(p) <= limit) {
        FUZZ_CHECK(whole == 1);
    }
    if (tail.size() < capacity) {
        // The "1" and the number stay whole; the prefix gives way.
        const std::string written = buffer.data();
        FUZZ_CHECK(written.size() >= tail.size() &&
                   written.compare(written.size() - tail.size(), tail.size(), tail) == 0);
    }
    return 0;
}
