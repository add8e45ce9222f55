// The registration record: one fixed-size block of fixed-width terminated
// text fields and the hardware flag, allocated zero-filled for one registration
// and handed to every screen, the survey and both delivery writers.
//
// Text-only: no windows.h here, so the text routines that take a record can
// be built and fuzzed natively. Handles are kept as opaque pointers and cast
// by the Win32 code that uses them.
#ifndef TALLYFORM_RECORD_REG_RECORD_H
#define TALLYFORM_RECORD_REG_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include "common/record_fields.h"

// The record's fields are those of the one list of them (common/record_fields.h),
// declared in its order, back to back; the 32-bit flag after configCode is
// aligned, and the handles come last.
#define REG_RECORD_DECLARE(member, width, ...) char member[width];
struct RegRecord {
    RECORD_HARDWARE_FIELDS(REG_RECORD_DECLARE)
    int32_t hardwareIncluded;
    RECORD_USER_FIELDS(REG_RECORD_DECLARE)
    RECORD_PRODUCT_FIELDS(REG_RECORD_DECLARE)
    // No state of the screens is kept here: the module holding the
    // templates and strings is module state (state/module_state.h), the input
    // filter is a subclass of each text field of its own
    // (screens/input_filter.h), and each form keeps its field table
    // (screens/field_table.h).
};
#undef REG_RECORD_DECLARE

// Position 11 of the configuration code (1-based positions throughout).
enum { CONFIG_POS_GENDER = 1, CONFIG_POS_EXTRA = 2, CONFIG_POS_HARDWARE_INCLUDED = 11 };

// Character of the configuration code at a 1-based position.
inline char& ConfigCodeAt(RegRecord* record, int position) { return record->configCode[position - 1]; }

#endif
