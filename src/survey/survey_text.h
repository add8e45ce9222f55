// Lookup tables that turn the support library's raw hardware values into
// names and configuration code characters, and the text routines of the
// survey that work on values alone: drive lists and code counters.
//
// Text-only: no windows.h, so the survey's handling of whatever values the
// library reports can be built and fuzzed natively.
#ifndef TALLYFORM_SURVEY_SURVEY_TEXT_H
#define TALLYFORM_SURVEY_SURVEY_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include "record/reg_record.h"
#include "supportlib/dovirir_values.h"

enum { HW_NAME_BYTES = 20 };

// One row of a lookup table. A table ends with a row whose mask is 0; that
// row's name and codeChar are the table's default.
struct HwLookupEntry {
    uint32_t mask;
    char name[HW_NAME_BYTES];
    char codeChar;
};

extern const HwLookupEntry CpuTypeTable[];      // processor, from TalyCpuType
extern const HwLookupEntry CoprocessorTable[];  // coprocessor, from the same value
extern const HwLookupEntry VideoTypeTable[];    // display adapter, from TalyVideoType
extern const HwLookupEntry FloppyKindTable[];   // floppy drive type; codeChar unused
extern const HwLookupEntry MouseTypeTable[];    // mouse, from TalyMouseType

// The first row, in table order, whose mask shares at least one bit with
// value; the end row when none does. Never fails.
const HwLookupEntry* FindHwEntry(const HwLookupEntry* table, uint32_t value);

// Configuration code positions the survey writes (1-based).
enum {
    CONFIG_POS_CPU = 3,
    CONFIG_POS_FPU = 4,
    CONFIG_POS_VIDEO = 5,
    CONFIG_POS_HARD_DISKS = 6,
    CONFIG_POS_FLOPPIES = 7,
    CONFIG_POS_DEVICE_COUNT2 = 8,
    CONFIG_POS_DEVICE_COUNT1 = 9,
    CONFIG_POS_MOUSE = 10,
    CONFIG_POS_CD_DRIVES = 12
};

// How long a drive list may already be for it to take one more entry of a
// kind. Floppy and CD entries are longer, so their lists stop earlier.
enum {
    FLOPPY_LIST_LIMIT = 42,
    CD_LIST_LIMIT = 42,
    HARD_DISK_LIST_LIMIT = 46,
    OTHER_DRIVE_LIST_LIMIT = 46,
    HARD_DISKS_WITH_SIZE = 3  // later hard disks are listed by letter alone
};

// Appends entry to the terminated list in a buffer of capacity bytes, with
// one space before it when the list is not empty, provided that the list
// holds at most limit characters; otherwise leaves the list as it is. The
// result is always terminated within capacity (cut if need be). A list that
// is not terminated within capacity counts as full and is terminated at its
// last byte.
void AppendDriveEntry(char* list, size_t capacity, size_t limit, const char* entry);

// A counter position raised by one, stopping at '9'. A position that does
// not hold a digit counts as '0' and becomes '1'.
char RaiseCounter(char counter);

// The code character of a count: '0' plus the count below 10, '9' from 10 on.
// A negative count, which the library should never report, gives '0'.
char CountCodeChar(int32_t count);

// The drive letter of a drive number: 'A' for drive 0.
char DriveLetter(int32_t driveNumber);

// Handles one enumerated drive: appends its entry to the list of its kind
// and raises the counter of its kind. hardDiskCount counts the hard disks
// seen so far in this enumeration; the caller sets it to 0 first.
void SurveyDrive(RegRecord* record, int32_t driveNumber, int32_t type, int32_t detail, int* hardDiskCount);

// Writes the sum of the two memory figures as "<kilobytes> KB". A sum outside
// the library's 32-bit number range is shown as the nearest value inside it.
void FormatMemoryText(char* text, size_t capacity, int32_t kilobytes1, int32_t kilobytes2);

// Copies a table row's name into a record field and its codeChar into a
// configuration code position.
void ApplyHwEntry(RegRecord* record, const HwLookupEntry* entry, char* field, size_t capacity,
                  int codePosition);

#endif
