// A check of a fuzz harness: a broken one ends the run at once with the
// message, and libFuzzer keeps the input that broke it.
#ifndef TALLYFORM_FUZZ_CHECK_H
#define TALLYFORM_FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

// Whether a buffer of capacity bytes holds a terminator.
inline bool IsTerminatedWithin(const char* buffer, size_t capacity) {
    return memchr(buffer, '\0', capacity) != NULL;
}

#endif
