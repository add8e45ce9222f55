// The receiver's request-head reader: any bytes, any limits. It never
// reads past what it is given; a head it accepts has a path, a token for
// its method, one Host (HTTP/1.1), fields within the limit and no line
// break or NUL in any value; and the same head written out again in its
// plain form reads the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "http_request_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    HttpHeadLimits limits;
    limits.headBytes = input.ConsumeIntegralInRange<size_t>(16, 8192);
    limits.fields = input.ConsumeIntegralInRange<size_t>(0, 64);
    // Exactly as many bytes as the head has: no terminator to lean on.
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();

    const size_t end = HttpHeadEnd(bytes.data(), bytes.size());
    if (end != 0) {
        FUZZ_CHECK(end >= 4 && end <= bytes.size());
        FUZZ_CHECK(std::string(bytes.data() + end - 4, 4) == "\r\n\r\n");
        FUZZ_CHECK(HttpHeadEnd(bytes.data(), end - 1) == 0);
    }

    HttpHead head;
    std::string reason;
    const int status = ParseHttpHead(bytes.data(), bytes.size(), limits, &head, &reason);
    FUZZ_CHECK(status == HTTP_HEAD_OK || status == HTTP_HEAD_BAD || status == HTTP_HEAD_TOO_LARGE);
    if (status != HTTP_HEAD_OK) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(end == bytes.size());
    FUZZ_CHECK(!head.method.empty() && !head.path.empty() && head.path[0] == '/');
    FUZZ_CHECK(head.fields.size() <= limits.fields);
    FUZZ_CHECK(head.minorVersion == 0 || !head.host.empty());
    std::string again =
        head.method + " " + head.target + " HTTP/1." + std::to_string(head.minorVersion) + "\r\n";
    for (const auto& f : head.fields) {
        FUZZ_CHECK(!f.first.empty());
        FUZZ_CHECK(f.second.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        FUZZ_CHECK(f.first != "transfer-encoding");
        again += f.first + ": " + f.second + "\r\n";
    }
    again += "\r\n";
    HttpHead second;
    limits.headBytes = again.size();
    FUZZ_CHECK(ParseHttpHead(again.data(), again.size(), limits, &second, &reason) == HTTP_HEAD_OK);
    FUZZ_CHECK(second.path == head.path && second.query == head.query && second.host == head.host);
    FUZZ_CHECK(second.hasLength == head.hasLength && second.length == head.length);
    FUZZ_CHECK(second.keepAlive == head.keepAlive && second.fields == head.fields);
    return 0;
}
