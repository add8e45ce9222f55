#include "survey/survey_text.h"

#include <limits.h>
#include <string.h>

#include "text/append_text.h"

const HwLookupEntry CpuTypeTable[] = {
    {.mask = 0x02, .name = "Unknown", .codeChar = '0'}, {.mask = 0x10, .name = "80286", .codeChar = '1'},
    {.mask = 0x20, .name = "80386", .codeChar = '2'},   {.mask = 0x40, .name = "80486", .codeChar = '3'},
    {.mask = 0x80, .name = "80586", .codeChar = '4'},   {.mask = 0, .name = "Unknown", .codeChar = '0'},
};

const HwLookupEntry CoprocessorTable[] = {
    {.mask = 0x01, .name = "Present", .codeChar = '1'},
    {.mask = 0, .name = "Absent", .codeChar = '2'},
};

const HwLookupEntry VideoTypeTable[] = {
    {.mask = 0x001, .name = "Unknown", .codeChar = '0'},
    {.mask = 0x002, .name = "None", .codeChar = '0'},
    {.mask = 0x004, .name = "CGA", .codeChar = '3'},
    {.mask = 0x008, .name = "Monochrome CGA", .codeChar = '1'},
    {.mask = 0x010, .name = "EGA", .codeChar = '4'},
    {.mask = 0x020, .name = "VGA", .codeChar = '6'},
    {.mask = 0x040, .name = "Hercules", .codeChar = '2'},
    {.mask = 0x080, .name = "PGC", .codeChar = '5'},
    {.mask = 0x100, .name = "Monochrome", .codeChar = '0'},
    {.mask = 0, .name = "Unknown", .codeChar = '0'},
};

const HwLookupEntry FloppyKindTable[] = {
    {.mask = DOVIRIR_DRIVE_360K, .name = "(360K)", .codeChar = '0'},
    {.mask = DOVIRIR_DRIVE_1200K, .name = "(1.2M)", .codeChar = '0'},
    {.mask = DOVIRIR_DRIVE_720K, .name = "(720K)", .codeChar = '0'},
    {.mask = DOVIRIR_DRIVE_1440K, .name = "(1.44M)", .codeChar = '0'},
    {.mask = 0, .name = "", .codeChar = '0'},
};

const HwLookupEntry MouseTypeTable[] = {
    {.mask = 0x01, .name = "None", .codeChar = '2'},   {.mask = 0x02, .name = "Present", .codeChar = '1'},
    {.mask = 0x04, .name = "Serial", .codeChar = '4'}, {.mask = 0x08, .name = "Bus", .codeChar = '3'},
    {.mask = 0x10, .name = "InPort", .codeChar = '5'}, {.mask = 0x20, .name = "PS/2", .codeChar = '6'},
    {.mask = 0x40, .name = "HP", .codeChar = '7'},     {.mask = 0, .name = "None", .codeChar = '2'},
};

namespace {

// Entries are at most a letter, a space and a row name, or a letter and a
// bracketed 32-bit figure.
enum { DRIVE_ENTRY_BYTES = 32 };

// Length of a text in a buffer of capacity bytes; a text that is not
// terminated within the buffer is terminated at its last byte.
size_t BoundedLength(char* text, size_t capacity) {
    const void* end = memchr(text, '\0', capacity);
    if (end == NULL) {
        text[capacity - 1] = '\0';
        return capacity - 1;
    }
    return static_cast<size_t>(static_cast<const char*>(end) - text);
}

// Compares whole values rather than bits: the CD type 5 and the type 7 both contain bit 4 and
// would otherwise pass as 360K floppies.
bool IsFloppyType(int32_t type) {
    return type == DOVIRIR_DRIVE_360K || type == DOVIRIR_DRIVE_1200K || type == DOVIRIR_DRIVE_720K ||
           type == DOVIRIR_DRIVE_1440K;
}

void RaisePosition(RegRecord* record, int position) {
    ConfigCodeAt(record, position) = RaiseCounter(ConfigCodeAt(record, position));
}

}  // namespace

const HwLookupEntry* FindHwEntry(const HwLookupEntry* table, uint32_t value) {
    const HwLookupEntry* row = table;
    // The mask-0 row is what stops the loop, so a table without one would be read past its end.
    while (row->mask != 0 && (row->mask & value) == 0) {
        ++row;
    }
    return row;
}

void AppendDriveEntry(char* list, size_t capacity, size_t limit, const char* entry) {
    // BoundedLength may write at capacity - 1, which would wrap for an empty buffer.
    if (capacity == 0) {
        return;
    }
    size_t length = BoundedLength(list, capacity);
    if (length > limit) {
        return;
    }
    // The separator is added only if a terminator still fits behind it, so at least one byte is
    // left for TextStart below.
    if (length > 0 && length + 1 < capacity) {
        list[length++] = ' ';
        list[length] = '\0';
    }
    BoundedText out;
    TextStart(&out, list + length, capacity - length);
    TextAppend(&out, entry);
}

char RaiseCounter(char counter) {
    if (counter < '0' || counter > '9') {
        return '1';
    }
    return counter < '9' ? static_cast<char>(counter + 1) : counter;
}

char CountCodeChar(int32_t count) {
    if (count < 0) {
        return '0';
    }
    return count < 10 ? static_cast<char>('0' + count) : '9';
}

char DriveLetter(int32_t driveNumber) {
    // Unsigned arithmetic: a wild drive number wraps instead of overflowing.
    return static_cast<char>(static_cast<unsigned char>('A' + static_cast<uint32_t>(driveNumber)));
}

void SurveyDrive(RegRecord* record, int32_t driveNumber, int32_t type, int32_t detail, int* hardDiskCount) {
    const char letter = DriveLetter(driveNumber);
    char entry[DRIVE_ENTRY_BYTES] = {0};
    // Every entry starts with the letter and a space.
    BoundedText out;
    TextStart(&out, entry, sizeof entry);
    TextAppendChar(&out, letter);
    TextAppendChar(&out, ' ');
    if (IsFloppyType(type)) {
        RaisePosition(record, CONFIG_POS_FLOPPIES);
        const HwLookupEntry* kind = FindHwEntry(FloppyKindTable, static_cast<uint32_t>(type));
        TextAppendUpTo(&out, kind->name, sizeof kind->name);
        AppendDriveEntry(record->floppyList, sizeof record->floppyList, FLOPPY_LIST_LIMIT, entry);
    } else if (type == DOVIRIR_DRIVE_CD) {
        RaisePosition(record, CONFIG_POS_CD_DRIVES);
        TextAppend(&out, "(CD)");
        AppendDriveEntry(record->otherDriveList, sizeof record->otherDriveList, CD_LIST_LIMIT, entry);
    } else if (type == DOVIRIR_DRIVE_HARD_DISK) {
        if (*hardDiskCount < INT_MAX) {
            ++*hardDiskCount;
        }
        RaisePosition(record, CONFIG_POS_HARD_DISKS);
        if (*hardDiskCount <= HARD_DISKS_WITH_SIZE) {
            TextAppendChar(&out, '(');
            TextAppendSigned(&out, detail, 0);
            TextAppendChar(&out, ')');
        }
        AppendDriveEntry(record->hardDiskList, sizeof record->hardDiskList, HARD_DISK_LIST_LIMIT, entry);
    } else {
        AppendDriveEntry(record->otherDriveList, sizeof record->otherDriveList, OTHER_DRIVE_LIST_LIMIT,
                         entry);
    }
}

void FormatMemoryText(char* text, size_t capacity, int32_t kilobytes1, int32_t kilobytes2) {
    // Adding in 64 bits keeps two large figures from overflowing before the clamp. 640 and 3328
    // give "3968 KB".
    int64_t sum = static_cast<int64_t>(kilobytes1) + static_cast<int64_t>(kilobytes2);
    if (sum > INT32_MAX) {
        sum = INT32_MAX;
    } else if (sum < INT32_MIN) {
        sum = INT32_MIN;
    }
    BoundedText out;
    TextStart(&out, text, capacity);
    // The clamp above makes this cast lossless even where long has 32 bits, as on Windows.
    TextAppendSigned(&out, static_cast<long>(sum), 0);
    TextAppend(&out, " KB");
}

void ApplyHwEntry(RegRecord* record, const HwLookupEntry* entry, char* field, size_t capacity,
                  int codePosition) {
    BoundedText out;
    TextStart(&out, field, capacity);
    TextAppendUpTo(&out, entry->name, sizeof entry->name);
    ConfigCodeAt(record, codePosition) = entry->codeChar;
}
