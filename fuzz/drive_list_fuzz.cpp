// The survey's drive lists: any sequence of drives the library could name,
// with any numbers, types and sizes, on lists that may start unterminated.
// Lists stay terminated within their fields, counters stay digits, and a
// list takes an entry only while it is short enough.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "record_fill.h"
#include "survey/survey_text.h"

// Each run carves the input into a record, a sequence of drives, and then arguments for the
// smaller text helpers. The record and the hard disk count carry over from one SurveyDrive call to
// the next, so the list checks run after every drive and stop at the one that broke a list. The
// helpers after the loop work on local buffers and do not depend on the survey's outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    RegRecord record;
    FillRecord(&input, &record);
    const bool unterminated = input.ConsumeBool();
    if (!unterminated) {
        record.floppyList[0] = record.hardDiskList[0] = record.otherDriveList[0] = '\0';
    }
    int hardDisks = input.ConsumeBool() ? 0 : input.ConsumeIntegral<int>();
    const int drives = input.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < drives; ++i) {
        // The index drawn below runs from 0 to 7, so it has to change with the number of entries
        // here.
        static const int32_t kTypes[] = {
            DOVIRIR_DRIVE_360K,  DOVIRIR_DRIVE_CD,        DOVIRIR_DRIVE_1200K, DOVIRIR_DRIVE_720K,
            DOVIRIR_DRIVE_1440K, DOVIRIR_DRIVE_HARD_DISK, DOVIRIR_DRIVE_OTHER, 0};
        // Half the draws stay within 0 to 25, since a raw 32-bit value would almost never land
        // there.
        const int32_t number = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(0, 25)
                                                   : input.ConsumeIntegral<int32_t>();
        const int32_t type = input.ConsumeBool() ? kTypes[input.ConsumeIntegralInRange<int>(0, 7)]
                                                 : input.ConsumeIntegral<int32_t>();
        const int32_t detail = input.ConsumeIntegral<int32_t>();
        SurveyDrive(&record, number, type, detail, &hardDisks);
        FUZZ_CHECK(IsTerminatedWithin(record.floppyList, sizeof record.floppyList));
        FUZZ_CHECK(IsTerminatedWithin(record.hardDiskList, sizeof record.hardDiskList));
        FUZZ_CHECK(IsTerminatedWithin(record.otherDriveList, sizeof record.otherDriveList));
    }
    // One append on its own: any list, capacity, limit and entry.
    char list[64];
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, sizeof list);
    // The limit can exceed the 64 bytes of the list, so there are runs where only the capacity can
    // stop the append.
    const size_t limit = input.ConsumeIntegralInRange<size_t>(0, 80);
    std::vector<uint8_t> start = input.ConsumeBytes<uint8_t>(sizeof list);
    // A non-zero fill means a short input does not terminate the list by accident.
    memset(list, 'Q', sizeof list);
    if (!start.empty()) {
        memcpy(list, start.data(), start.size());
    }
    const std::string entry = input.ConsumeRandomLengthString(40);
    // The length is measured only when a terminator lies within the capacity, as strlen could
    // otherwise run off the array.
    const size_t before = capacity > 0 && IsTerminatedWithin(list, capacity) ? strlen(list) : 0;
    const bool wasTerminated = capacity > 0 && IsTerminatedWithin(list, capacity);
    AppendDriveEntry(list, capacity, limit, entry.c_str());
    if (capacity > 0) {
        FUZZ_CHECK(IsTerminatedWithin(list, capacity));
        // With a limit of 10, a list of 12 characters must still have 12 afterwards.
        if (wasTerminated && before > limit) {
            FUZZ_CHECK(strlen(list) == before);
        }
    }
    for (char& counter : list) {
        const char raised = RaiseCounter(counter);
        FUZZ_CHECK(raised >= '1' && raised <= '9');
    }
    const int32_t count = input.ConsumeIntegral<int32_t>();
    const char countChar = CountCodeChar(count);
    FUZZ_CHECK(countChar >= '0' && countChar <= '9');
    (void)DriveLetter(input.ConsumeIntegral<int32_t>());
    char memory[MEMORY_TEXT_BYTES];
    // At least one byte, so there is room for the terminator.
    const size_t memoryBytes = input.ConsumeIntegralInRange<size_t>(1, sizeof memory);
    FormatMemoryText(memory, memoryBytes, input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>());
    FUZZ_CHECK(IsTerminatedWithin(memory, memoryBytes));
    return 0;
}
