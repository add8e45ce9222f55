// A registration record filled from fuzz input: every byte of its text
// fields may be anything, terminators included or missing, as a broken
// screen or library might leave it.
#ifndef TALLYFORM_FUZZ_RECORD_FILL_H
#define TALLYFORM_FUZZ_RECORD_FILL_H

#include <fuzzer/FuzzedDataProvider.h>

#include <string.h>

#include <vector>

#include "record/reg_record.h"

inline void FillRecord(FuzzedDataProvider* input, RegRecord* record) {
    memset(record, 0, sizeof *record);
    // Every text field and the flag are taken from the input: the record
    // holds nothing else.
    const size_t textBytes = sizeof *record;
    std::vector<uint8_t> bytes = input->ConsumeBytes<uint8_t>(textBytes);
    if (!bytes.empty()) {
        memcpy(record, bytes.data(), bytes.size());
    }
    // Mostly realistic flag values, sometimes any.
    record->hardwareIncluded =
        input->ConsumeBool() ? (input->ConsumeBool() ? 1 : 0) : record->hardwareIncluded;
}

#endif
