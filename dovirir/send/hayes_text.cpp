// A Hayes modem's command language as text: result codes, what may be
// dialled and configured, the port's device name and the carrier-lost report
// in the data stream.
#include "hayes_text.h"

#include "text/append_text.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line equals word, ignoring case.
bool LineIs(const char* line, const char* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (Upper(line[i]) != word[i]) {
            return false;
        }
    }
    return line[i] == '\0';
}

// The line starts with word, ignoring case; returns the rest, or null.
const char* LineStarts(const char* line, const char* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (Upper(line[i]) != word[i]) {
            return 0;
        }
    }
    return line + i;
}

struct VerboseCode {
    const char* text;
    int result;
};

const VerboseCode VerboseCodes[] = {
    {"OK", HAYES_OK},
    {"RING", HAYES_RING},
    {"NO CARRIER", HAYES_NO_CARRIER},
    {"ERROR", HAYES_ERROR},
    {"NO DIALTONE", HAYES_NO_DIALTONE},
    {"NO DIAL TONE", HAYES_NO_DIALTONE},
    {"BUSY", HAYES_BUSY},
    {"NO ANSWER", HAYES_NO_ANSWER},
    {"DELAYED", HAYES_DIAL_REFUSED},
    {"BLACKLISTED", HAYES_DIAL_REFUSED},
};

// Numeric result codes below 10 by value; 10 and above are connections at
// the modem's speeds.
const int NumericCodes[10] = {
    HAYES_OK,           // 0
    HAYES_CONNECT,      // 1  (300 bit/s or unnamed)
    HAYES_RING,         // 2
    HAYES_NO_CARRIER,   // 3
    HAYES_ERROR,        // 4
    HAYES_CONNECT,      // 5  CONNECT 1200
    HAYES_NO_DIALTONE,  // 6
    HAYES_BUSY,         // 7
    HAYES_NO_ANSWER,    // 8
    HAYES_CONNECT,      // 9  CONNECT 600 on the modems that have it
};

long ParseSpeed(const char* text) {
    long speed = 0;
    for (size_t i = 0; IsDigit(text[i]) && i < 7; ++i) {
        speed = speed * 10 + (text[i] - '0');
    }
    return speed;
}

// Appends one character; false once the text no longer fits whole, at which
// point the cleaning routines give up on it rather than keep a cut command.
bool Put(BoundedText* text, char c) {
    TextAppendChar(text, c);
    return TextIsWhole(text) != 0;
}

void Clear(char* out, size_t outBytes) {
    if (out != 0 && outBytes > 0) {
        out[0] = '\0';
    }
}

}  // namespace

int HayesClassifyLine(const char* line, long* speed) {
    if (speed != 0) {
        *speed = 0;
    }
    if (line == 0 || line[0] == '\0') {
        return HAYES_NONE;
    }
    // The echo of a command line.
    if (LineStarts(line, "AT") != 0 || LineStarts(line, "A/") != 0) {
        return HAYES_NONE;
    }
    // Numeric form: digits only.
    size_t digits = 0;
    while (IsDigit(line[digits])) {
        ++digits;
    }
    if (line[digits] == '\0') {
        if (digits > 3) {
            return HAYES_NONE;
        }
        long value = ParseSpeed(line);
        if (value < 10) {
            if (speed != 0 && value == 5) {
                *speed = 1200;
            }
            return NumericCodes[value];
        }
        if (speed != 0 && value == 10) {
            *speed = 2400;
        }
        return HAYES_CONNECT;
    }
    const char* rest = LineStarts(line, "CONNECT");
    if (rest != 0 && (rest[0] == '\0' || rest[0] == ' ' || rest[0] == '/')) {
        if (speed != 0 && rest[0] == ' ') {
            *speed = ParseSpeed(rest + 1);
        }
        return HAYES_CONNECT;
    }
    for (size_t i = 0; i < sizeof VerboseCodes / sizeof VerboseCodes[0]; ++i) {
        if (LineIs(line, VerboseCodes[i].text)) {
            return VerboseCodes[i].result;
        }
    }
    return HAYES_NONE;
}

void HayesReaderReset(HayesReader* reader) {
    reader->line[0] = '\0';
    reader->length = 0;
    reader->overflow = 0;
    reader->connectSpeed = 0;
}

int HayesReaderFeed(HayesReader* reader, char byte) {
    if (IsLineEnd(byte)) {
        int result = HAYES_NONE;
        if (reader->length > 0 && !reader->overflow) {
            reader->line[reader->length] = '\0';
            // Blanks some modems leave after the code.
            while (reader->length > 0 && reader->line[reader->length - 1] == ' ') {
                reader->line[--reader->length] = '\0';
            }
            long speed = 0;
            result = HayesClassifyLine(reader->line, &speed);
            if (result == HAYES_CONNECT) {
                reader->connectSpeed = speed;
            }
        }
        reader->length = 0;
        reader->overflow = 0;
        reader->line[0] = '\0';
        return result;
    }
    if (byte == '\0') {
        return HAYES_NONE;  // line noise of a modem waking up
    }
    if (reader->length < HAYES_LINE_MAX) {
        reader->line[reader->length++] = byte;
    } else {
        reader->overflow = 1;
    }
    return HAYES_NONE;
}

size_t HayesCleanDialString(const char* dial, char* out, size_t outBytes) {
    Clear(out, outBytes);
    if (dial == 0 || out == 0 || outBytes == 0) {
        return 0;
    }
    BoundedText text;
    TextStart(&text, out, outBytes);
    bool anyDigit = false;
    for (size_t i = 0; dial[i] != '\0'; ++i) {
        char c = Upper(dial[i]);
        if (c == ' ' || c == '-' || c == '(' || c == ')') {
            continue;
        }
        bool dialChar = IsDigit(c) || c == '*' || c == '#' || c == ',' || c == 'W' || c == '@' || c == '!' ||
                        c == 'P' || c == 'T';
        if (!dialChar || TextStoredLength(&text) >= HAYES_DIAL_MAX || !Put(&text, c)) {
            Clear(out, outBytes);
            return 0;
        }
        anyDigit = anyDigit || IsDigit(c);
    }
    if (!anyDigit) {
        Clear(out, outBytes);
        return 0;
    }
    return static_cast<size_t>(TextStoredLength(&text));
}

int HayesCleanInitString(const char* init, char* out, size_t outBytes) {
    Clear(out, outBytes);
    if (init == 0 || out == 0 || outBytes == 0) {
        return init == 0 && out != 0 && outBytes > 0;
    }
    size_t i = 0;
    while (init[i] == ' ') {
        ++i;
    }
    if (Upper(init[i]) == 'A' && Upper(init[i + 1]) == 'T') {
        i += 2;
    }
    BoundedText text;
    TextStart(&text, out, outBytes);
    while (init[i] != '\0') {
        char c = Upper(init[i]);
        bool ok = true;
        if (c == ' ') {
            ok = Put(&text, init[i++]);
        } else if (c == 'S') {
            // S-register: Sn=v or Sn?
            ok = Put(&text, init[i++]);
            size_t digits = 0;
            while (ok && IsDigit(init[i])) {
                ok = Put(&text, init[i++]);
                ++digits;
            }
            ok = ok && digits > 0;
            if (ok && init[i] == '?') {
                ok = Put(&text, init[i++]);
            } else if (ok && init[i] == '=') {
                ok = Put(&text, init[i++]);
                while (ok && IsDigit(init[i])) {
                    ok = Put(&text, init[i++]);
                }
            } else {
                ok = false;
            }
        } else if (c == '&' || c == '\\' || c == '%') {
            char command = Upper(init[i + 1]);
            ok = command >= 'A' && command <= 'Z' && !(c == '&' && command == 'Z');
            ok = ok && Put(&text, init[i]) && Put(&text, init[i + 1]);
            i += 2;
            while (ok && IsDigit(init[i])) {
                ok = Put(&text, init[i++]);
            }
        } else if (c == 'B' || c == 'C' || c == 'E' || c == 'F' || c == 'L' || c == 'M' || c == 'N' ||
                   c == 'Q' || c == 'V' || c == 'W' || c == 'X' || c == 'Y' || c == 'Z') {
            ok = Put(&text, init[i++]);
            while (ok && IsDigit(init[i])) {
                ok = Put(&text, init[i++]);
            }
        } else {
            ok = false;
        }
        if (!ok) {
            Clear(out, outBytes);
            return 0;
        }
    }
    return 1;
}

int HayesPortDeviceName(const char* setting, char* out, size_t outBytes) {
    Clear(out, outBytes);
    if (setting == 0 || out == 0) {
        return 0;
    }
    const char* name = setting;
    if (name[0] == '\\' && name[1] == '\\' && name[2] == '.' && name[3] == '\\') {
        name += 4;
    }
    const char* number = LineStarts(name, "COM");
    if (number == 0 || !IsDigit(number[0]) || number[0] == '0') {
        return 0;
    }
    long value = 0;
    size_t digits = 0;
    while (IsDigit(number[digits])) {
        value = value * 10 + (number[digits] - '0');
        if (++digits > 3) {
            return 0;
        }
    }
    if (number[digits] != '\0' || value > 255) {
        return 0;
    }
    const char* prefix = "\\\\.\\COM";
    BoundedText text;
    TextStart(&text, out, outBytes);
    TextAppend(&text, prefix);
    TextAppendUpTo(&text, number, digits);
    if (!TextIsWhole(&text)) {
        Clear(out, outBytes);
        return 0;
    }
    return 1;
}

void HayesDataWatchReset(HayesDataWatch* watch) {
    watch->line[0] = '\0';
    watch->length = 0;
    watch->overflow = 0;
    watch->afterLineCr = 0;
}

size_t HayesDataWatchScan(HayesDataWatch* watch, const char* data, size_t bytes, int* lost) {
    *lost = 0;
    // Where the framing before the current line began, within this chunk.
    // Bytes of earlier chunks are already delivered: a line begun there
    // starts at 0 here.
    size_t frameStart = 0;
    size_t lineFrameStart = 0;
    for (size_t i = 0; i < bytes; ++i) {
        char c = data[i];
        if (IsLineEnd(c)) {
            if (watch->length > 0) {
                watch->line[watch->length] = '\0';
                bool report =
                    !watch->overflow && (LineIs(watch->line, "NO CARRIER") || LineIs(watch->line, "3"));
                watch->length = 0;
                watch->overflow = 0;
                if (report) {
                    *lost = 1;
                    watch->afterLineCr = 0;
                    return lineFrameStart;
                }
                // The line end that closes a line of data belongs to it.
                frameStart = i + 1;
                watch->afterLineCr = (c == '\r');
            } else {
                if (watch->afterLineCr && c == '\n') {
                    frameStart = i + 1;
                }
                watch->afterLineCr = 0;
            }
            continue;
        }
        watch->afterLineCr = 0;
        if (watch->length == 0) {
            lineFrameStart = frameStart;
        }
        if (watch->length < sizeof watch->line - 1) {
            watch->line[watch->length++] = c;
        } else {
            watch->overflow = 1;
        }
    }
    return bytes;
}
