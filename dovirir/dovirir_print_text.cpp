// Names of the printed copies.
#include "dovirir_text.h"

#include "text/append_text.h"

// Fixed widths keep the time's digits in place: hour 9, minute 5, second 7 give "090507". The
// number n has width 0 and so gets no zeros.
int ComposeCopyName(char* out, size_t bytes, int year, int month, int day, int hour, int minute,
                    int second, int n) {
    if (out == NULL || bytes == 0) {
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
    // A cut name could lose the digits of n and come out alike for several copies, so it is
    // emptied and refused.
    if (!TextIsWhole(&text)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}
