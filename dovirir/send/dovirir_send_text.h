// Text-only routines of sending: the status lines and the reading of the
// sending settings. Nothing here includes windows.h.
#ifndef TALLYFORM_DOVIRIR_SEND_TEXT_H
#define TALLYFORM_DOVIRIR_SEND_TEXT_H

#include <stddef.h>

#include "send_status.h"
#include "transport_list.h"

// The status line for a status code (send_status.h), bounded to bytes: a
// wording of its own for each DV_STATUS_* code other than 0, "Status <n>" for
// any other code. Returns its length.
long ComposeStatusText(char* out, size_t bytes, long code);

// A whole decimal number from a settings value (optional sign, digits and
// nothing else), or fallback when the value is empty, not such a number or
// outside minimum..maximum.
long ParseSettingNumber(const char* value, long minimum, long maximum, long fallback);

// Whether two texts are equal, and whether text starts with prefix, with
// ASCII letters compared without regard to case.
int EqualsIgnoringCase(const char* a, const char* b);
int StartsWithIgnoringCase(const char* text, const char* prefix);

// The transport a "Transport" value names, in either case: its
// SEND_TRANSPORT_* (transport_list.h), or SEND_TRANSPORT_UNNAMED.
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
