// Status lines of a transmission.
#include "dovirir_text.h"

#include "text/append_text.h"

namespace {

// Turns transmission status codes into display text and checks the raw text of settings before
// use. ComposeStatusText looks a code up in a fixed table and builds a numbered line when no entry
// matches. The value readers share no state, so they can be called in any order, and they answer
// unusable input with a fallback, an unnamed transport or 0. NormalizeComPort assembles its name
// in a local buffer and copies it out only when it fits whole.
struct StatusLine {
    long code;
    const char* text;
};

const StatusLine kStatusLines[] = {
    {DV_STATUS_LOOKING_FOR_MODEM, "Looking for a modem..."},
    {DV_STATUS_NO_MODEM, "No modem was found."},
    {DV_STATUS_CANCELLED, "Transmission cancelled."},
};

}  // namespace

long ComposeStatusText(char* out, size_t bytes, long code) {
    if (out == NULL || bytes == 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, out, bytes);
    for (const StatusLine& line : kStatusLines) {
        if (line.code == code) {
            TextAppend(&text, line.text);
            return TextStoredLength(&text);
        }
    }
    TextAppend(&text, "Status ");
    TextAppendSigned(&text, code, 0);
    return TextStoredLength(&text);
}
