// The support library's settings file and paths: any file text (no
// terminator, any bytes), section, key and buffer. The value found is the
// reported length or cut to the buffer, always terminated; the code prefix
// holds only visible characters; joined and directory paths fit or are
// refused empty. Also the system's own path helpers.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "dovirir/module/dovirir_settings_text.h"
#include "fuzz_check.h"
#include "text/copy_text.h"
#include "text/path_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const size_t outBytes = input.ConsumeIntegralInRange<size_t>(0, 64);
    const size_t maxChars = input.ConsumeIntegralInRange<size_t>(0, 80);
    const std::string name = input.ConsumeRandomLengthString(40);
    // The file's text, exactly as many bytes as it has: no terminator.
    std::vector<char> text = input.ConsumeRemainingBytes<char>();

    std::vector<char> out(outBytes + 1, 'Z');
    const long length =
        FindSettingValue(text.data(), text.size(), section.c_str(), key.c_str(), out.data(), outBytes);
    FUZZ_CHECK(out[outBytes] == 'Z');
    if (outBytes > 0) {
        FUZZ_CHECK(IsTerminatedWithin(out.data(), outBytes));
        if (length < 0) {
            FUZZ_CHECK(out[0] == '\0');
        } else {
            FUZZ_CHECK(strlen(out.data()) <= static_cast<size_t>(length));
            FUZZ_CHECK(static_cast<size_t>(length) <= text.size());
        }
    }

    const std::string value(text.begin(), text.end());
    std::vector<char> prefix(outBytes + 1, 'Z');
    NormalizeCodePrefix(value.c_str(), name.c_str(), prefix.data(), outBytes, maxChars);
    FUZZ_CHECK(prefix[outBytes] == 'Z');
    if (outBytes > 0) {
        FUZZ_CHECK(IsTerminatedWithin(prefix.data(), outBytes));
        const size_t stored = strlen(prefix.data());
        FUZZ_CHECK(stored <= maxChars);
    }

    (void)IsAbsolutePath(value.c_str());
    std::vector<char> path(outBytes + 1, 'Z');
    if (JoinPath(path.data(), outBytes, value.c_str(), name.c_str())) {
        FUZZ_CHECK(strlen(path.data()) < outBytes);
    } else if (outBytes > 0) {
        FUZZ_CHECK(path[0] == '\0');
    }
    FUZZ_CHECK(path[outBytes] == 'Z');
    // The directory of a module or temporary path (both modules' helper),
    // and the bounded copy.
    if (DirectoryOfPath(path.data(), outBytes, value.c_str())) {
        FUZZ_CHECK(strlen(path.data()) < outBytes &&
                   strncmp(path.data(), value.c_str(), strlen(path.data())) == 0);
    } else if (outBytes > 0) {
        FUZZ_CHECK(path[0] == '\0');
    }
    FUZZ_CHECK(path[outBytes] == 'Z');
    CopyText(path.data(), outBytes, name.c_str());
    FUZZ_CHECK(path[outBytes] == 'Z' && (outBytes == 0 || IsTerminatedWithin(path.data(), outBytes)));
    return 0;
}
