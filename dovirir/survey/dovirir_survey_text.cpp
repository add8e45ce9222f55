// Mappings from what the machine reports to the survey's answers, and the
// bounded texts of the survey.
#include "dovirir_survey_text.h"

#include <string.h>

#include "supportlib/dovirir_values.h"
#include "text/append_text.h"

namespace {

const long LARGEST_LONG = 0x7FFFFFFFL;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int IsNumberedName(const char* name, size_t length, const char* prefix) {
    size_t prefixLength = strlen(prefix);
    if (length <= prefixLength) {
        return 0;
    }
    for (size_t i = 0; i < prefixLength; ++i) {
        if (LowerAscii(name[i]) != LowerAscii(prefix[i])) {
            return 0;
        }
    }
    for (size_t i = prefixLength; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
    }
    return 1;
}

}  // namespace

long CopyTextBounded(char* buffer, long maxChars, const char* text) {
    if (buffer == NULL || maxChars < 0) {
        return 0;
    }
    // maxChars counts the characters, the caller's buffer has one more.
    BoundedText copy;
    TextStart(&copy, buffer, static_cast<size_t>(maxChars) + 1);
    TextAppend(&copy, text);
    return TextStoredLength(&copy);
}

long CpuTypeBits(int isX86, long family, int fpuPresent) {
    long bits = DV_CPU_UNKNOWN;
    if (isX86) {
        if (family >= 5) {
            bits = DV_CPU_80586;
        } else if (family == 4) {
            bits = DV_CPU_80486;
        } else if (family == 3) {
            bits = DV_CPU_80386;
        } else if (family == 2) {
            bits = DV_CPU_80286;
        }
    }
    if (fpuPresent) {
        bits |= DV_CPU_COPROCESSOR;
    }
    return bits;
}

long MemoryPartKb(unsigned long long totalKb, long selector) {
    const unsigned long long conventionalKb = DV_CONVENTIONAL_KB;
    unsigned long long conventional = totalKb < conventionalKb ? totalKb : conventionalKb;
    if (selector == DOVIRIR_MEMORY_CONVENTIONAL) {
        return static_cast<long>(conventional);
    }
    if (selector == DOVIRIR_MEMORY_REST) {
        unsigned long long rest = totalKb - conventional;
        unsigned long long room = static_cast<unsigned long long>(LARGEST_LONG) - conventional;
        return static_cast<long>(rest < room ? rest : room);
    }
    return 0;
}

long VideoTypeBits(long width, long height, long bitsPerPixel) {
    if (width <= 0 || height <= 0) {
        return DV_VIDEO_UNKNOWN;
    }
    if (bitsPerPixel == 1) {
        return DV_VIDEO_MONOCHROME;
    }
    if (width >= 640 && height >= 480) {
        return DV_VIDEO_VGA;
    }
    if (width >= 640 && height >= 350) {
        return DV_VIDEO_EGA;
    }
    return DV_VIDEO_CGA;
}

long NextDriveInMask(unsigned long mask, long previous) {
    if (previous >= DV_DRIVE_COUNT - 1) {
        return -1;  // no drive after the last one (and no overflow past the largest number)
    }
    long drive = previous < -1 ? 0 : previous + 1;
    for (; drive < DV_DRIVE_COUNT; ++drive) {
        if (mask & (1UL << drive)) {
            return drive;
        }
    }
    return -1;
}

long DriveTypeForKind(unsigned kind, long drive) {
    switch (kind) {
        case DV_KIND_REMOVABLE:
            // A: and B: are the floppy drives. Which kind of floppy cannot be
            // told without touching the medium, so they count as the common
            // 1.44M kind; removable drives beyond B: are other drives.
            return (drive == 0 || drive == 1) ? DOVIRIR_DRIVE_1440K : DOVIRIR_DRIVE_OTHER;
        case DV_KIND_FIXED:
            return DOVIRIR_DRIVE_HARD_DISK;
        case DV_KIND_CDROM:
            return DOVIRIR_DRIVE_CD;
        default:
            return DOVIRIR_DRIVE_OTHER;
    }
}

long MegabytesFromBytes(unsigned long long bytes) {
    unsigned long long megabytes = bytes / 1048576ULL;
    return megabytes > static_cast<unsigned long long>(LARGEST_LONG) ? LARGEST_LONG
                                                                     : static_cast<long>(megabytes);
}

long CountNumberedNames(const char* names, size_t length, const char* prefix) {
    if (names == NULL || prefix == NULL) {
        return 0;
    }
    long count = 0;
    size_t at = 0;
    while (at < length && names[at] != '\0') {
        const char* name = names + at;
        const void* end = memchr(name, '\0', length - at);
        size_t nameLength = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : length - at;
        if (IsNumberedName(name, nameLength, prefix) && count < DV_DEVICE_COUNT_MAX) {
            ++count;
        }
        at += nameLength + 1;
    }
    return count;
}

unsigned long DriveMaskFromNames(const char* names, size_t length) {
    if (names == NULL) {
        return 0;
    }
    unsigned long mask = 0;
    size_t at = 0;
    while (at < length && names[at] != '\0') {
        const char* name = names + at;
        const void* end = memchr(name, '\0', length - at);
        size_t nameLength = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : length - at;
        if (nameLength == 2 && name[1] == ':') {
            const char letter = LowerAscii(name[0]);
            if (letter >= 'a' && letter <= 'z') {
                mask |= 1UL << (letter - 'a');
            }
        }
        at += nameLength + 1;
    }
    return mask;
}

long ComposeSystemString(char* buffer, size_t bytes, const char* architecture, long family, long model,
                         unsigned long processors) {
    if (buffer == NULL || bytes == 0) {
        return 0;
    }
    const char* cpus = processors == 1 ? "CPU" : "CPUs";
    BoundedText text;
    TextStart(&text, buffer, bytes);
    TextAppend(&text, architecture);
    if (family > 0) {
        TextAppend(&text, ", family ");
        TextAppendSigned(&text, family, 0);
        TextAppend(&text, " model ");
        TextAppendSigned(&text, model, 0);
    }
    TextAppend(&text, ", ");
    TextAppendUnsigned(&text, processors, 0);
    TextAppendChar(&text, ' ');
    TextAppend(&text, cpus);
    return TextStoredLength(&text);
}

long ComposeWindowsVersion(char* buffer, size_t bytes, unsigned long major, unsigned long minor,
                           unsigned long build) {
    if (buffer == NULL || bytes == 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, buffer, bytes);
    TextAppend(&text, "Windows ");
    TextAppendUnsigned(&text, major, 0);
    TextAppendChar(&text, '.');
    TextAppendUnsigned(&text, minor, 0);
    TextAppend(&text, " (build ");
    TextAppendUnsigned(&text, build, 0);
    TextAppendChar(&text, ')');
    return TextStoredLength(&text);
}
