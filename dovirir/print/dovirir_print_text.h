// Text-only routines of printing: the names of printed copies, the rows of
// a page, the job's title and the page's layout. Nothing here includes
// windows.h; the Win32 side passes plain numbers and texts.
#ifndef TALLYFORM_DOVIRIR_PRINT_TEXT_H
#define TALLYFORM_DOVIRIR_PRINT_TEXT_H

#include <stddef.h>

// The name of the n-th printed copy of the given local time:
// card-YYYYMMDD-HHMMSS-n.txt (the year with at least four digits, n in
// decimal). Returns 0 when it does not fit; out is then empty.
int ComposeCopyName(char* out, size_t bytes, int year, int month, int day, int hour, int minute, int second,
                    int n);

enum { DV_PRINT_TAB_WIDTH = 8 };           // tab stops every 8 columns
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
int LayOutPage(const PrintPage* page, long marginPoints, long charWidth, long lineHeight, long maxColumns,
               PrintLayout* out);

#endif
