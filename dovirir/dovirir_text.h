// Text-only routines of the support library: the mappings from what the
// machine reports to the answers of the survey, the settings-file reader,
// path joining, the layout of printed text, the names of printed copies and
// the status lines. Nothing
// here includes windows.h; the Win32 side passes plain numbers and texts.
#ifndef TALLYFORM_DOVIRIR_TEXT_H
#define TALLYFORM_DOVIRIR_TEXT_H

#include <stddef.h>

#include "send_status.h"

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
enum {
    DV_MOUSE_NONE = 0x01,
    DV_MOUSE_PRESENT = 0x02
};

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

enum { DV_DRIVE_COUNT = 26 };             // A: to Z:
enum { DV_CONVENTIONAL_KB = 640 };        // the first figure of the memory split
enum { DV_DEVICE_COUNT_MAX = 99999 };     // device counts have at most five digits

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
long ComposeSystemString(char* buffer, size_t bytes, const char* architecture, long family,
                         long model, unsigned long processors);

// "Windows 10.0 (build 19045)".
long ComposeWindowsVersion(char* buffer, size_t bytes, unsigned long major, unsigned long minor,
                           unsigned long build);

// --- Settings ------------------------------------------------------------

// Looks up key in section of the text of a settings file (length bytes):
// lines "[Section]" open a section, lines "Key = Value" give values, lines
// starting with ';' or '#' are comments. Section and key names are compared
// without regard to case, spaces and tabs around names and values are
// ignored, and a value in double quotes loses its quotes. The first match
// counts. The value is copied into out (bounded, terminated). Returns the
// full length of the value, which may exceed what out holds, or -1 when the
// key is not there (out is then empty).
long FindSettingValue(const char* text, size_t length, const char* section, const char* key,
                      char* out, size_t outBytes);

// The code prefix from a settings value: its printable characters other
// than spaces, at most maxChars of them; defaultPrefix when none is left.
void NormalizeCodePrefix(const char* value, const char* defaultPrefix, char* out, size_t outBytes,
                         size_t maxChars);

// Whether a path names its place on its own: it starts at a root ("\" or
// "/", which includes "\\server\share") or with a drive letter and colon.
int IsAbsolutePath(const char* path);

// folder + separator (when folder does not already end in one) + name.
// Returns 0 when the result does not fit into bytes.
int JoinPath(char* out, size_t bytes, const char* folder, const char* name);

// The directory part of a file path: DirectoryOfPath of text/path_text.h.

// --- Printing ------------------------------------------------------------

// The name of the n-th printed copy of the given local time:
// card-YYYYMMDD-HHMMSS-n.txt (the year with at least four digits, n in
// decimal). Returns 0 when it does not fit; out is then empty.
int ComposeCopyName(char* out, size_t bytes, int year, int month, int day, int hour, int minute,
                    int second, int n);

enum { DV_PRINT_TAB_WIDTH = 8 };        // tab stops every 8 columns
enum { DV_PRINT_MAX_FILE_BYTES = 65536 };  // larger files are not printed

// Reads the text of a file to print as the rows of a page, one call of
// NextCardRow per row:
// - A line ends at LF CR, CR LF, a lone LF or a lone CR; each pair counts as
//   one line end. The end of the text ends the last line; a line end at the
//   very end of the text starts no further line.
// - A tab advances to the next multiple of DV_PRINT_TAB_WIDTH columns,
//   counted from the start of the line. Other control characters (below 32,
//   and 127) print as blanks; every other byte prints as it is.
// - A line wider than the row wraps: the next row continues it. When the
//   rest of a line after a full row is only blanks, it makes no row.
struct CardRows {
    const char* text;
    size_t length;
    size_t next;         // the first byte not yet read
    long column;         // columns of the current line already laid out
    long pendingBlanks;  // blanks of a tab still to be laid out
    int midLine;         // 1 when the last row ended inside a line
    size_t visibleAt;    // a visible character of the current line ahead
    int visibleKnown;    // whether visibleAt holds one
};

void StartCardRows(CardRows* rows, const char* text, size_t length);

// Lays out the next row, at most columns characters (and at most
// rowBytes - 1), into row with a terminator; trailing blanks are left off.
// Returns 1 with the row's length in *rowLength, or 0 when the text has no
// more rows (and for columns below 1).
int NextCardRow(CardRows* rows, long columns, char* row, size_t rowBytes, long* rowLength);

// The title of the print job: "Registration card - " and the first line of
// the text that has a visible character, with control characters as blanks,
// blanks at both ends removed and runs of blanks made one, cut to at most
// DV_PRINT_TITLE_DETAIL_CHARS characters; just "Registration card" when the
// text has no such line. Bounded to bytes; returns the title's length.
enum { DV_PRINT_TITLE_DETAIL_CHARS = 60 };
long ComposeJobTitle(const char* text, size_t length, char* out, size_t bytes);

// What a printer reports about its page, in its device units.
struct PrintPage {
    long physicalWidth, physicalHeight;    // the paper (0: not reported)
    long offsetX, offsetY;                 // the unprintable strip at the left and top
    long printableWidth, printableHeight;  // the printable area
    long dpiX, dpiY;                       // device units per inch
};

// Where the rows go on every page: the first row's top left corner in the
// printable area's coordinates, the row pitch and how many rows and columns
// fit.
struct PrintLayout {
    long left, top;
    long lineHeight;
    long columns, rows;
};

// Lays out a page with margins of marginPoints (1/72 inch) from the paper's
// edges, or from the printable area's edges where the printer cannot print
// that close to the edge, for a fixed-pitch font of charWidth by
// lineHeight device units. At most maxColumns columns are used. Returns 0
// when the arguments make no sense or not even one row of one column fits.
int LayOutPage(const PrintPage* page, long marginPoints, long charWidth, long lineHeight,
               long maxColumns, PrintLayout* out);

// --- Sending -------------------------------------------------------------

// The status line for a status code (send_status.h), bounded to bytes: a
// wording of its own for each DV_STATUS_* code other than 0, "Status <n>" for
// any other code. Returns its length.
long ComposeStatusText(char* out, size_t bytes, long code);

// A whole decimal number from a settings value (optional sign, digits and
// nothing else), or fallback when the value is empty, not such a number or
// outside minimum..maximum.
long ParseSettingNumber(const char* value, long minimum, long maximum, long fallback);

// The transport a "Transport" value names, in either case.
enum {
    DV_TRANSPORT_UNNAMED = 0,
    DV_TRANSPORT_NAMED_MODEM = 1,
    DV_TRANSPORT_NAMED_TCP = 2,
    DV_TRANSPORT_NAMED_HTTPS = 3
};
int ParseTransportName(const char* value);

// The device name for a "COM Port" value: "COM1" to "COM9" as they are,
// "COM10" to "COM255" (with or without a leading "\\.\") as "\\.\COMnn",
// which the file functions need for them. Returns 0 and leaves out empty for
// anything else, which then names no port.
int NormalizeComPort(const char* value, char* out, size_t bytes);

// Whether value is at most maxChars characters of printable ASCII (spaces
// included); an empty value passes.
int IsPrintableSetting(const char* value, size_t maxChars);

#endif
