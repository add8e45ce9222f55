// Text-only routines of the survey: the mappings from what the machine
// reports to the survey's answers, and the bounded copy its answers are
// given back with. Nothing here includes windows.h; the Win32 side passes
// plain numbers and texts.
#ifndef TALLYFORM_DOVIRIR_SURVEY_TEXT_H
#define TALLYFORM_DOVIRIR_SURVEY_TEXT_H

#include <stddef.h>

// --- Bounded text --------------------------------------------------------

// Copies at most maxChars characters of text into buffer and terminates it
// (at most maxChars + 1 bytes are written). Nothing is written when buffer
// is null or maxChars is negative. Returns the number of characters stored.
long CopyTextBounded(char* buffer, long maxChars, const char* text);

// --- Survey mappings -----------------------------------------------------

// Processor and coprocessor bits of the survey.
enum {
    DV_CPU_COPROCESSOR = 0x01,
    DV_CPU_UNKNOWN = 0x02,
    DV_CPU_80286 = 0x10,
    DV_CPU_80386 = 0x20,
    DV_CPU_80486 = 0x40,
    DV_CPU_80586 = 0x80
};

// Display adapter bits of the survey.
enum {
    DV_VIDEO_UNKNOWN = 0x001,
    DV_VIDEO_CGA = 0x004,
    DV_VIDEO_EGA = 0x010,
    DV_VIDEO_VGA = 0x020,
    DV_VIDEO_MONOCHROME = 0x100
};

// Mouse bits of the survey.
enum { DV_MOUSE_NONE = 0x01, DV_MOUSE_PRESENT = 0x02 };

// The kinds of drive the system reports for a root directory; the values are
// those of GetDriveTypeA (the Win32 side checks this at compile time).
enum {
    DV_KIND_UNKNOWN = 0,
    DV_KIND_NO_ROOT_DIR = 1,
    DV_KIND_REMOVABLE = 2,
    DV_KIND_FIXED = 3,
    DV_KIND_REMOTE = 4,
    DV_KIND_CDROM = 5,
    DV_KIND_RAMDISK = 6
};

enum { DV_DRIVE_COUNT = 26 };          // A: to Z:
enum { DV_CONVENTIONAL_KB = 640 };     // the first figure of the memory split
enum { DV_DEVICE_COUNT_MAX = 99999 };  // device counts have at most five digits

// Bits for a processor of the x86 family with the given family number
// (3 for an 80386, 4 for an 80486, 5 and above for Pentium-class and later),
// or isX86 0 for any other processor; plus the coprocessor bit when an FPU
// is present.
long CpuTypeBits(int isX86, long family, int fpuPresent);

// One of the two memory figures for a machine of totalKb kilobytes:
// selector 1 the conventional part (640 KB, or less on a smaller machine),
// selector 2 the rest. The rest is clamped so that the sum of the two stays
// within a signed 32-bit value. Any other selector gives 0.
long MemoryPartKb(unsigned long long totalKb, long selector);

// Display adapter bit for a screen of width x height pixels with the given
// colour depth (bits per pixel times planes; 0 when unknown, taken as
// colour). 0 or negative sizes mean no screen could be measured.
long VideoTypeBits(long width, long height, long bitsPerPixel);

// The next drive number after previous whose bit is set in the drive mask
// (bit 0 is A:), or -1 when there is none. A previous below -1 starts from
// the beginning like -1.
long NextDriveInMask(unsigned long mask, long previous);

// Survey drive type for a drive number and the kind the system reports.
long DriveTypeForKind(unsigned kind, long drive);

// Whole megabytes in a byte count, clamped to a signed 32-bit value.
long MegabytesFromBytes(unsigned long long bytes);

// Counts the names in a list of terminated names (ended by an empty name or
// by the end of length bytes) that consist of prefix (compared without
// regard to case) followed by one or more decimal digits, such as COM1.
// The count stops at DV_DEVICE_COUNT_MAX.
long CountNumberedNames(const char* names, size_t length, const char* prefix);

// The drive letters among a list of terminated names like the one above:
// bit 0 for a name "A:", bit 25 for "Z:" (either case); other names add
// nothing.
unsigned long DriveMaskFromNames(const char* names, size_t length);

// "x64, family 6 model 158, 8 CPUs": architecture name, x86 family and
// model (both left out when the family is 0), processor count.
long ComposeSystemString(char* buffer, size_t bytes, const char* architecture, long family, long model,
                         unsigned long processors);

// "Windows 10.0 (build 19045)".
long ComposeWindowsVersion(char* buffer, size_t bytes, unsigned long major, unsigned long minor,
                           unsigned long build);

#endif
