// The survey's tables and the support library's survey mappings and texts,
// for any value the machine or a broken library could report: table lookups
// always end on a row, names stay within their fields, the memory figures
// add up within the signed 32-bit range, the drive walk stays on A: to Z:,
// and every text is bounded and terminated.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "dovirir/print/dovirir_print_text.h"
#include "dovirir/send/dovirir_send_text.h"
#include "dovirir/survey/dovirir_survey_text.h"
#include "fuzz_check.h"
#include "record_fill.h"
#include "survey/survey_text.h"

// Turns one fuzzer input into arguments for the table, mapping and text functions and checks their
// results in one straight pass. The hardware tables come first and share one record; then come the
// number mappings, and last the text functions, which write into one shared buffer with a guard
// byte behind it. Calls whose result is cast to void are made only to see that they return for
// such arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Once the bytes run out, the provider returns range minimums and empty strings, so a short
    // input still runs through to the last check.
    FuzzedDataProvider input(data, size);
    const uint32_t value = input.ConsumeIntegral<uint32_t>();
    RegRecord record;
    FillRecord(&input, &record);
    static const HwLookupEntry* const kTables[] = {CpuTypeTable, CoprocessorTable, VideoTypeTable,
                                                   FloppyKindTable, MouseTypeTable};
    for (const HwLookupEntry* table : kTables) {
        const HwLookupEntry* row = FindHwEntry(table, value);
        // A row with mask 0 is accepted for any value; any other row must share at least one bit
        // with it.
        FUZZ_CHECK(row->mask == 0 || (row->mask & value) != 0);
        // At least 1, because the terminator needs a place even when no character of the name
        // fits.
        const size_t capacity = input.ConsumeIntegralInRange<size_t>(1, HW_NAME_BYTES);
        // The rows of all the tables go through the CPU name and code position, each round
        // overwriting the last: what counts here is the bound and the code, not where a row
        // belongs.
        ApplyHwEntry(&record, row, record.cpuName, capacity, CONFIG_POS_CPU);
        FUZZ_CHECK(IsTerminatedWithin(record.cpuName, capacity));
        FUZZ_CHECK(ConfigCodeAt(&record, CONFIG_POS_CPU) == row->codeChar);
    }

    // Support library mappings.
    (void)CpuTypeBits(input.ConsumeIntegral<int>(), input.ConsumeIntegral<long>(),
                      input.ConsumeIntegral<int>());
    const unsigned long long totalKb = input.ConsumeIntegral<unsigned long long>();
    const long conventional = MemoryPartKb(totalKb, 1);
    const long rest = MemoryPartKb(totalKb, 2);
    FUZZ_CHECK(conventional >= 0 && rest >= 0);
    // Added as long long, since long has 32 bits on Windows and the sum could overflow there
    // before it is compared.
    FUZZ_CHECK(static_cast<long long>(conventional) + rest <= 0x7FFFFFFFLL);
    FUZZ_CHECK(MemoryPartKb(totalKb, input.ConsumeIntegralInRange<long>(3, 1000)) == 0);
    (void)VideoTypeBits(input.ConsumeIntegral<long>(), input.ConsumeIntegral<long>(),
                        input.ConsumeIntegral<long>());
    const unsigned long mask = input.ConsumeIntegral<unsigned long>();
    const long previous = input.ConsumeIntegral<long>();
    const long next = NextDriveInMask(mask, previous);
    // The range is tested before the shift, which is undefined for a negative or too large count.
    // A result above previous also means that a walk feeding each result back in comes to an end.
    FUZZ_CHECK(next == -1 ||
               (next >= 0 && next < DV_DRIVE_COUNT && next > previous && (mask & (1UL << next))));
    (void)DriveTypeForKind(input.ConsumeIntegral<unsigned>(), input.ConsumeIntegral<long>());
    const long megabytes = MegabytesFromBytes(input.ConsumeIntegral<unsigned long long>());
    FUZZ_CHECK(megabytes >= 0 && megabytes <= 0x7FFFFFFFL);

    // Texts: names lists without terminators, any buffer sizes.
    const std::string prefix = input.ConsumeRandomLengthString(8);
    std::vector<char> names = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(0, 256));
    const long count = CountNumberedNames(names.data(), names.size(), prefix.c_str());
    FUZZ_CHECK(count >= 0 && count <= DV_DEVICE_COUNT_MAX);

    const size_t bytes = input.ConsumeIntegralInRange<size_t>(0, 96);
    // The extra byte at out[bytes] lies outside the size the functions are given, so a changed 'Z'
    // shows a write just past the end.
    std::vector<char> out(bytes + 1, 'Z');
    const std::string architecture = input.ConsumeRandomLengthString(40);
    long length = ComposeSystemString(out.data(), bytes, architecture.c_str(), input.ConsumeIntegral<long>(),
                                      input.ConsumeIntegral<long>(), input.ConsumeIntegral<unsigned long>());
    // With bytes 0 there is no room even for a terminator, so only the sign of the length is
    // checked then.
    FUZZ_CHECK(out[bytes] == 'Z' && length >= 0 && (bytes == 0 || static_cast<size_t>(length) < bytes));
    length =
        ComposeWindowsVersion(out.data(), bytes, input.ConsumeIntegral<unsigned long>(),
                              input.ConsumeIntegral<unsigned long>(), input.ConsumeIntegral<unsigned long>());
    FUZZ_CHECK(out[bytes] == 'Z' && length >= 0 && (bytes == 0 || static_cast<size_t>(length) < bytes));
    length = ComposeStatusText(out.data(), bytes, input.ConsumeIntegral<long>());
    FUZZ_CHECK(out[bytes] == 'Z' && length >= 0 && (bytes == 0 || static_cast<size_t>(length) < bytes));
    const int named = ComposeCopyName(out.data(), bytes, input.ConsumeIntegral<int>(),
                                      input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(),
                                      input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(),
                                      input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
    FUZZ_CHECK(out[bytes] == 'Z' && (named == 0 || strlen(out.data()) < bytes));
    // One less than the buffer, as the terminator comes on top of maxChars: 96 bytes allow 95
    // characters. With bytes 0 only negative limits from -5 to -1 remain.
    const long maxChars = input.ConsumeIntegralInRange<long>(-5, static_cast<long>(bytes) - 1);
    const std::string text = input.ConsumeRemainingBytesAsString();
    const long copied = CopyTextBounded(out.data(), maxChars, text.c_str());
    FUZZ_CHECK(out[bytes] == 'Z' && copied >= 0 && (maxChars < 0 || copied <= maxChars));
    return 0;
}
