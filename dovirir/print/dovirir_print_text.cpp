// Printed text as rows and pages, the print job's title and the names of
// the printed copies.
#include "dovirir_print_text.h"

#include "text/append_text.h"

namespace {

const char TitleText[] = "Registration card";
const char TitleSeparator[] = " - ";

int IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Control characters print as blanks.
char Printable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 || u == 0x7F) ? ' ' : c;
}

int IsBlank(char c) { return Printable(c) == ' '; }

// Steps over the line end at *next: one byte, or two for LF CR and CR LF.
void SkipLineEnd(const char* text, size_t length, size_t* next) {
    char first = text[*next];
    ++*next;
    if (*next < length && IsLineEnd(text[*next]) && text[*next] != first) {
        ++*next;
    }
}

// Whether the current line holds nothing but blanks from rows->next on
// before its end. A visible character found ahead is remembered, so that a
// long line that wraps many times is not searched again for every row.
int RestOfLineIsBlank(CardRows* rows) {
    if (rows->visibleKnown && rows->visibleAt >= rows->next) {
        return 0;
    }
    for (size_t at = rows->next; at < rows->length && !IsLineEnd(rows->text[at]); ++at) {
        if (!IsBlank(rows->text[at])) {
            rows->visibleAt = at;
            rows->visibleKnown = 1;
            return 0;
        }
    }
    return 1;
}

}  // namespace

int ComposeCopyName(char* out, size_t bytes, int year, int month, int day, int hour, int minute, int second,
                    int n) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    out[0] = '\0';
    // A copy is named after a real time and a count from 1: nothing negative.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || n < 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, out, bytes);
    TextAppend(&text, "card-");
    TextAppendSigned(&text, year, 4);
    TextAppendSigned(&text, month, 2);
    TextAppendSigned(&text, day, 2);
    TextAppendChar(&text, '-');
    TextAppendSigned(&text, hour, 2);
    TextAppendSigned(&text, minute, 2);
    TextAppendSigned(&text, second, 2);
    TextAppendChar(&text, '-');
    TextAppendSigned(&text, n, 0);
    TextAppend(&text, ".txt");
    if (!TextIsWhole(&text)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

void StartCardRows(CardRows* rows, const char* text, size_t length) {
    rows->text = text;
    rows->length = text != NULL ? length : 0;
    rows->next = 0;
    rows->column = 0;
    rows->pendingBlanks = 0;
    rows->midLine = 0;
    rows->visibleAt = 0;
    rows->visibleKnown = 0;
}

int NextCardRow(CardRows* rows, long columns, char* row, size_t rowBytes, long* rowLength) {
    *rowLength = 0;
    if (row == NULL || rowBytes == 0) {
        return 0;
    }
    row[0] = '\0';
    if (columns < 1 || (!rows->midLine && rows->next >= rows->length)) {
        return 0;
    }
    if (static_cast<size_t>(columns) >= rowBytes) {
        columns = static_cast<long>(rowBytes - 1);
    }
    const char* text = rows->text;
    long filled = 0;
    int lineEnded = 0;
    while (filled < columns) {
        if (rows->pendingBlanks > 0) {
            row[filled++] = ' ';
            --rows->pendingBlanks;
            ++rows->column;
            continue;
        }
        if (rows->next >= rows->length) {
            lineEnded = 1;
            break;
        }
        char c = text[rows->next];
        if (IsLineEnd(c)) {
            SkipLineEnd(text, rows->length, &rows->next);
            lineEnded = 1;
            break;
        }
        ++rows->next;
        if (c == '\t') {
            rows->pendingBlanks = DV_PRINT_TAB_WIDTH - rows->column % DV_PRINT_TAB_WIDTH;
            continue;
        }
        row[filled++] = Printable(c);
        ++rows->column;
    }
    if (!lineEnded && RestOfLineIsBlank(rows)) {
        // The row is full and the line has nothing visible left: the rest
        // of it, with its line end, makes no row of its own.
        rows->pendingBlanks = 0;
        while (rows->next < rows->length && !IsLineEnd(text[rows->next])) {
            ++rows->next;
        }
        if (rows->next < rows->length) {
            SkipLineEnd(text, rows->length, &rows->next);
        }
        lineEnded = 1;
    }
    if (lineEnded) {
        rows->column = 0;
        rows->pendingBlanks = 0;
    }
    rows->midLine = !lineEnded;
    while (filled > 0 && row[filled - 1] == ' ') {
        --filled;
    }
    row[filled] = '\0';
    *rowLength = filled;
    return 1;
}

long ComposeJobTitle(const char* text, size_t length, char* out, size_t bytes) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    BoundedText title;
    TextStart(&title, out, bytes);
    TextAppend(&title, TitleText);
    if (text == NULL) {
        return TextStoredLength(&title);
    }
    // The first line with a visible character.
    size_t start = 0;
    for (;;) {
        size_t end = start;
        int visible = 0;
        while (end < length && !IsLineEnd(text[end])) {
            visible = visible || !IsBlank(text[end]);
            ++end;
        }
        if (visible) {
            const int titleLength = TextStoredLength(&title);
            TextAppend(&title, TitleSeparator);
            if (!TextIsWhole(&title)) {
                out[titleLength] = '\0';
                return titleLength;
            }
            long detail = 0;
            int blankPending = 0;
            for (size_t i = start; i < end && detail < DV_PRINT_TITLE_DETAIL_CHARS; ++i) {
                if (IsBlank(text[i])) {
                    blankPending = detail > 0;
                    continue;
                }
                char piece[3] = {' ', Printable(text[i]), '\0'};
                const char* add = blankPending ? piece : piece + 1;
                long adds = blankPending ? 2 : 1;
                if (detail + adds > DV_PRINT_TITLE_DETAIL_CHARS ||
                    static_cast<size_t>(TextStoredLength(&title) + adds) >= bytes) {
                    break;
                }
                TextAppend(&title, add);
                detail += adds;
                blankPending = 0;
            }
            if (detail == 0) {
                out[titleLength] = '\0';  // no room for any of the line
                return titleLength;
            }
            return TextStoredLength(&title);
        }
        if (end >= length) {
            return TextStoredLength(&title);
        }
        start = end;
        SkipLineEnd(text, length, &start);
    }
}

int LayOutPage(const PrintPage* page, long marginPoints, long charWidth, long lineHeight, long maxColumns,
               PrintLayout* out) {
    if (page == NULL || out == NULL || charWidth <= 0 || lineHeight <= 0 || marginPoints < 0 ||
        page->printableWidth <= 0 || page->printableHeight <= 0 || page->dpiX <= 0 || page->dpiY <= 0 ||
        page->offsetX < 0 || page->offsetY < 0 || maxColumns < 1) {
        return 0;
    }
    // A paper size the printer does not report is taken as the printable
    // area with the same strip on either side.
    long long paperWidth = page->physicalWidth > 0
                               ? page->physicalWidth
                               : static_cast<long long>(page->printableWidth) + 2LL * page->offsetX;
    long long paperHeight = page->physicalHeight > 0
                                ? page->physicalHeight
                                : static_cast<long long>(page->printableHeight) + 2LL * page->offsetY;
    long long marginX = static_cast<long long>(marginPoints) * page->dpiX / 72;
    long long marginY = static_cast<long long>(marginPoints) * page->dpiY / 72;
    // The text area in printable-area coordinates.
    long long left = marginX - page->offsetX;
    long long top = marginY - page->offsetY;
    long long right = paperWidth - marginX - page->offsetX;
    long long bottom = paperHeight - marginY - page->offsetY;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > page->printableWidth)
        right = page->printableWidth;
    if (bottom > page->printableHeight)
        bottom = page->printableHeight;
    if (right - left < charWidth || bottom - top < lineHeight) {
        return 0;
    }
    long long columns = (right - left) / charWidth;
    if (columns > maxColumns) {
        columns = maxColumns;
    }
    out->left = static_cast<long>(left);
    out->top = static_cast<long>(top);
    out->lineHeight = lineHeight;
    out->columns = static_cast<long>(columns);
    out->rows = static_cast<long>((bottom - top) / lineHeight);
    return 1;
}
