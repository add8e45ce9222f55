// The HTTPS transport's settings and answers: any URL, proxy and pin text.
// A URL taken has a host, a port and a path that start right and fit, and
// goes in clear only to this machine; a proxy taken is the value itself; a
// pin setting gives at most the pins there is room for, or none at all; the
// headers are as long as they say; every answer maps to 0, 107 or 108.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "dovirir/send/https_link_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string url = input.ConsumeRandomLengthString(300);
    const std::string proxy = input.ConsumeRandomLengthString(160);
    const std::string pins = input.ConsumeRandomLengthString(300);
    const std::string product = input.ConsumeRandomLengthString(20);
    const long status = input.ConsumeIntegralInRange<long>(-1, 1000);
    const std::string receipt = input.ConsumeRandomLengthString(16);
    const std::string error = input.ConsumeRemainingBytesAsString();

    HttpsTarget target;
    if (ParseHttpsUrl(url.c_str(), &target)) {
        FUZZ_CHECK(IsTerminatedWithin(target.host, sizeof target.host) && target.host[0] != '\0');
        FUZZ_CHECK(IsTerminatedWithin(target.path, sizeof target.path) && target.path[0] == '/');
        FUZZ_CHECK(target.port >= 1 && target.port <= 65535);
        FUZZ_CHECK(target.secure || IsLoopbackHost(target.host));
    } else {
        FUZZ_CHECK(target.host[0] == '\0' && target.path[0] == '\0' && target.port == 0);
    }

    char out[64];
    if (ParseProxySetting(proxy.c_str(), out, sizeof out)) {
        FUZZ_CHECK(strcmp(proxy.c_str(), out) == 0);
    } else {
        FUZZ_CHECK(out[0] == '\0');
    }

    unsigned char digests[HTTPS_PINS_MAX][HTTPS_PIN_BYTES];
    const int count = ParseCertificatePins(pins.c_str(), digests, HTTPS_PINS_MAX);
    FUZZ_CHECK(count >= -1 && count <= HTTPS_PINS_MAX);

    char headers[HTTPS_HEADERS_BYTES];
    const size_t length = ComposeHttpsHeaders(headers, sizeof headers, size, status, product.c_str(),
                                              static_cast<int>(size % 4) - 1);
    FUZZ_CHECK(length == strlen(headers));

    const long result = HttpsAnswerResult(status, receipt.c_str(), error.c_str());
    FUZZ_CHECK(result == 0 || result == 107 || result == 108);
    FUZZ_CHECK(result != 0 || status == 200 || status == 201);
    return 0;
}
