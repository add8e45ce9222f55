// The print job: the text goes to the printer through the Windows print
// system in a 10-point fixed-pitch font ("Courier New"), with margins of
// three quarters of an inch from the paper's edges (or from the edges of
// the printable area where the printer cannot print that close), one row
// per line (a line too wide for the page wraps onto the next row), a new
// page whenever a page is full, and one job per text, titled after it (see
// ComposeJobTitle). Blank rows at the end of the text start no page; an
// empty text prints one blank page.
#include "dovirir/module/dovirir_internal.h"
#include "dovirir_print.h"
#include "dovirir_print_text.h"

#include <winspool.h>

namespace {

const char FontFace[] = "Courier New";
enum { FONT_POINTS = 10 };
enum { MARGIN_POINTS = 54 };
// Wider rows than this are wrapped even on the widest paper.
enum { MAX_COLUMNS = 400 };
enum { TITLE_BYTES = 128 };

// The device's facts about its page.
PrintPage MeasurePage(HDC dc) {
    PrintPage page;
    page.physicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    page.physicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    page.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    page.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    page.printableWidth = GetDeviceCaps(dc, HORZRES);
    page.printableHeight = GetDeviceCaps(dc, VERTRES);
    page.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    page.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    return page;
}

// The width of one character cell of the selected font: the widest of a few
// characters, so that a font that is not quite fixed-pitch still fits.
long CellWidth(HDC dc) {
    static const char sampleText[] = "MWi0 ";
    long widest = 0;
    for (const char* c = sampleText; *c != '\0'; ++c) {
        SIZE size;
        if (GetTextExtentPoint32A(dc, c, 1, &size) && size.cx > widest) {
            widest = size.cx;
        }
    }
    return widest;
}

// Prints the rows of the text into the started document. Every character
// is placed in its own cell of cellWidth, so that the columns stay exact
// even where the device's own advance of the font differs by a fraction.
int PrintRows(HDC dc, HFONT font, const PrintLayout& layout, long cellWidth, const char* text,
              size_t length) {
    INT advances[MAX_COLUMNS];
    for (int i = 0; i < MAX_COLUMNS; ++i) {
        advances[i] = static_cast<INT>(cellWidth);
    }
    CardRows rows;
    StartCardRows(&rows, text, length);
    char row[MAX_COLUMNS + 1];
    long rowLength = 0;
    long rowIndex = 0;
    long pagesStarted = 0;  // the open page is number pagesStarted - 1
    for (;;) {
        int more = NextCardRow(&rows, layout.columns, row, sizeof row, &rowLength);
        // An empty text still gets its one page.
        int wantPage = more ? (rowLength > 0) : (pagesStarted == 0);
        if (wantPage) {
            long page = more ? rowIndex / layout.rows : 0;
            while (pagesStarted <= page) {
                if (pagesStarted > 0 && EndPage(dc) <= 0) {
                    return 0;
                }
                if (StartPage(dc) <= 0) {
                    return 0;
                }
                ++pagesStarted;
                // Some drivers reset the device context with every page.
                SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
            }
        }
        if (!more) {
            break;
        }
        if (rowLength > 0) {
            int y = static_cast<int>(layout.top + (rowIndex % layout.rows) * layout.lineHeight);
            if (!ExtTextOutA(dc, static_cast<int>(layout.left), y, 0, NULL, row, static_cast<UINT>(rowLength),
                             advances)) {
                return 0;
            }
        }
        ++rowIndex;
    }
    return EndPage(dc) > 0;
}

}  // namespace

int FindPrinter(char* name, size_t bytes) {
    if (bytes == 0) {
        return 0;
    }
    long length = ReadLibrarySetting(DV_KEY_PRINTER, name, bytes);
    if (length >= static_cast<long>(bytes)) {
        return 0;  // longer than any printer's name
    }
    if (length <= 0) {
        DWORD size = static_cast<DWORD>(bytes);
        if (!GetDefaultPrinterA(name, &size) || name[0] == '\0') {
            return 0;
        }
    }
    HANDLE printer = NULL;
    if (!OpenPrinterA(name, &printer, NULL)) {
        return 0;
    }
    ClosePrinter(printer);
    return 1;
}

int PrintText(const char* printer, const char* text, size_t length) {
    HDC dc = CreateDCA("WINSPOOL", printer, NULL, NULL);
    if (dc == NULL) {
        return DV_PRINT_CANNOT_START;
    }
    int result = DV_PRINT_CANNOT_START;
    PrintPage page = MeasurePage(dc);
    HFONT font = CreateFontA(-MulDiv(FONT_POINTS, page.dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, FontFace);
    HGDIOBJ oldFont = font != NULL ? SelectObject(dc, font) : NULL;
    TEXTMETRICA metrics;
    PrintLayout layout;
    long cellWidth = oldFont != NULL ? CellWidth(dc) : 0;
    if (font != NULL && oldFont != NULL && GetTextMetricsA(dc, &metrics) &&
        LayOutPage(&page, MARGIN_POINTS, cellWidth, metrics.tmHeight + metrics.tmExternalLeading, MAX_COLUMNS,
                   &layout)) {
        char title[TITLE_BYTES];
        ComposeJobTitle(text, length, title, sizeof title);
        DOCINFOA document;
        ZeroMemory(&document, sizeof document);
        document.cbSize = sizeof document;
        document.lpszDocName = title;
        if (StartDocA(dc, &document) > 0) {
            if (PrintRows(dc, font, layout, cellWidth, text, length) && EndDoc(dc) > 0) {
                result = DV_PRINTED;
            } else {
                AbortDoc(dc);
                result = DV_PRINT_JOB_FAILED;
            }
        }
    }
    if (oldFont != NULL) {
        SelectObject(dc, oldFont);
    }
    if (font != NULL) {
        DeleteObject(font);
    }
    DeleteDC(dc);
    return result;
}
