// Names of the printed copies.
#include "dovirir_text.h"

#include <stdio.h>

int ComposeCopyName(char* out, size_t bytes, int year, int month, int day, int hour, int minute,
                    int second, int n) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    int length = snprintf(out, bytes, "card-%04d%02d%02d-%02d%02d%02d-%d.txt", year, month, day,
                          hour, minute, second, n);
    if (length < 0 || static_cast<size_t>(length) >= bytes) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}
