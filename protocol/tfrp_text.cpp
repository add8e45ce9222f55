// Line framing, messages and CRC-32 of the registration session protocol.
#include "protocol/tfrp_text.h"

#include <string.h>

#include "text/append_text.h"
#include "text/copy_text.h"

namespace {

// Composes and parses the protocol's lines, one message to a line, and computes the checksum. Each
// composer checks its arguments, appends piece by piece to a bounded buffer and ends in EndLine,
// which gives the whole line's length, or 0 and an empty text. The other way, bytes go singly into
// TfrpLineFeed, and a finished line can go to TfrpParseLine, which splits it into words and
// accepts only the exact forms. State between calls lives only in the caller's TfrpLineReader,
// which needs a reset before its first byte and after each finished line.
const char LineEnd[] = "\r\n";

// The words point into the caller's line and have no terminators, so each is used with its length
// and only while that line exists.
struct Words {
    const char* start[4];
    size_t length[4];
    int count;  // words found; 5 stands for "more than four"
};

// The space counts as printable, so IsWord has to refuse it separately; tab, DEL and bytes from
// 128 up do not.
int IsPrintable(unsigned char c) { return c >= 32 && c <= 126; }

// Appends length characters of text to the line; 0 once the line no longer
// fits whole (the line is then refused as a whole, never sent cut).
int Append(BoundedText* line, const char* text, size_t length) {
    TextAppendUpTo(line, text, length);
    return TextIsWhole(line);
}

int AppendText(BoundedText* line, const char* text) {
    TextAppend(line, text);
    return TextIsWhole(line);
}

int AppendDecimal(BoundedText* line, uint32_t value) {
    TextAppendUnsigned(line, value, 0);
    return TextIsWhole(line);
}

// Fills the digits from the right, lowest four bits first, and keeps leading zeros: 0x1A2B becomes
// "00001a2b". ParseHex8 takes just this form.
int AppendHex8(BoundedText* line, uint32_t value) {
    static const char hex[] = "0123456789abcdef";
    char text[8];
    for (int i = 7; i >= 0; --i) {
        text[i] = hex[value & 0xF];
        value >>= 4;
    }
    return Append(line, text, sizeof text);
}

// Finishes a composed line: CR LF, and the length unless it outgrew a line.
size_t EndLine(BoundedText* line, int ok) {
    // CR LF is appended only to a line that is whole so far, and that can fail too, when the text
    // fits the buffer but its line end does not.
    if (!ok || !AppendText(line, LineEnd) || line->stored > TFRP_LINE_MAX) {
        if (line->buffer != NULL) {
            line->buffer[0] = '\0';
        }
        return 0;
    }
    return line->stored;
}

// Reads at most maxChars + 1 characters: one at index maxChars that is not the terminator already
// makes the word too long. An empty text is no word either.
int IsWord(const char* text, size_t maxChars) {
    if (text == NULL) {
        return 0;
    }
    size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        if (n >= maxChars || c == ' ' || !IsPrintable(c)) {
            return 0;
        }
    }
    return n > 0;
}

// Splits a line into words separated by single spaces. The fourth word of
// an ERR keeps the rest of the line (its text may hold spaces), so split
// stops after maxWords; an empty word (two spaces, a leading or trailing
// space) makes the line invalid.
int SplitWords(const char* line, size_t length, int maxWords, Words* words) {
    words->count = 0;
    size_t i = 0;
    while (i < length) {
        if (words->count == maxWords) {
            return 0;
        }
        size_t start = i;
        // With maxWords 3, "ERR 500 no disk" gives "ERR", "500" and "no disk". With 4, surplus
        // words gather in a fourth one, and since no message has four words the parser refuses the
        // line.
        if (words->count == maxWords - 1) {
            i = length;  // the last word takes the rest
        } else {
            while (i < length && line[i] != ' ') {
                ++i;
            }
        }
        if (i == start) {
            return 0;
        }
        words->start[words->count] = line + start;
        words->length[words->count] = i - start;
        ++words->count;
        if (i < length) {
            ++i;  // the separating space
            // A space was passed and nothing follows it; without this test the loop would end and
            // a trailing space would be accepted.
            if (i == length) {
                return 0;
            }
        }
    }
    return 1;
}

// The lengths must agree, so "OKAY" is not taken for "OK", and case counts. index must be below
// words.count, as later entries are never set.
int WordIs(const Words& words, int index, const char* text) {
    size_t n = strlen(text);
    return words.length[index] == n && memcmp(words.start[index], text, n) == 0;
}

// A decimal number without sign or leading zeros, 1 to max.
int ParseDecimal(const char* text, size_t length, uint32_t max, uint32_t* value) {
    // Ten digits are enough for 4294967295, the largest 32-bit value, and cannot overflow the
    // 64-bit sum. Refusing a leading '0' also refuses the number 0.
    if (length == 0 || length > 10 || text[0] == '0') {
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (v > max) {
        return 0;
    }
    *value = static_cast<uint32_t>(v);
    return 1;
}

// Takes exactly eight lower-case digits, so each value has a single spelling. *value is written
// only on success.
int ParseHex8(const char* text, size_t length, uint32_t* value) {
    if (length != 8) {
        return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return 0;
        }
        v = (v << 4) | digit;
    }
    *value = v;
    return 1;
}

}  // namespace

// Start with crc 0 and pass each result back in to continue over further pieces: the inversion on
// entry undoes the one on return. The nine bytes "123456789" give 0xCBF43926.
uint32_t TfrpCrc32(uint32_t crc, const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < bytes; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

int TfrpIsProductId(const char* text) { return IsWord(text, TFRP_PRODUCT_MAX); }

size_t TfrpComposeHello(char* out, size_t bytes, long version, const char* productId) {
    BoundedText line;
    TextStart(&line, out, bytes);
    // The arguments are tested ahead of the appends in one chain, and the first failure reaches
    // EndLine as 0. Version 1 with "ABC" gives "TFRP 1 ABC" and CR LF, 12 bytes.
    int ok = version >= 1 && version <= 999 && TfrpIsProductId(productId) && AppendText(&line, "TFRP ") &&
             AppendDecimal(&line, static_cast<uint32_t>(version)) && AppendText(&line, " ") &&
             AppendText(&line, productId);
    return EndLine(&line, ok);
}

size_t TfrpComposeOk(char* out, size_t bytes, long version, const char* name) {
    BoundedText line;
    TextStart(&line, out, bytes);
    int ok = version >= 1 && version <= 999 && IsWord(name, TFRP_NAME_MAX) && AppendText(&line, "OK ") &&
             AppendDecimal(&line, static_cast<uint32_t>(version)) && AppendText(&line, " ") &&
             AppendText(&line, name);
    return EndLine(&line, ok);
}

size_t TfrpComposeRecord(char* out, size_t bytes, uint32_t length, uint32_t crc) {
    BoundedText line;
    TextStart(&line, out, bytes);
    // Length 0 is refused here because ParseDecimal would refuse it at the other end. Length 5
    // with crc 0x1A2B gives "RECORD 5 00001a2b".
    int ok = length >= 1 && length <= TFRP_RECORD_MAX && AppendText(&line, "RECORD ") &&
             AppendDecimal(&line, length) && AppendText(&line, " ") && AppendHex8(&line, crc);
    return EndLine(&line, ok);
}

size_t TfrpComposeAck(char* out, size_t bytes, uint32_t receipt) {
    BoundedText line;
    TextStart(&line, out, bytes);
    int ok = receipt >= 1 && AppendText(&line, "ACK ") && AppendDecimal(&line, receipt);
    return EndLine(&line, ok);
}

// Unlike the words of the other messages, an unsuitable text is cleaned and cut rather than
// refused, so that the code still gets through. A null or empty text gives the code alone.
size_t TfrpComposeError(char* out, size_t bytes, int code, const char* text) {
    BoundedText line;
    TextStart(&line, out, bytes);
    int ok = code >= 100 && code <= 999 && AppendText(&line, "ERR ") &&
             AppendDecimal(&line, static_cast<uint32_t>(code));
    if (ok && text != NULL && text[0] != '\0') {
        char clean[TFRP_TEXT_MAX + 1];
        size_t n = 0;
        for (; text[n] != '\0' && n < TFRP_TEXT_MAX; ++n) {
            unsigned char c = static_cast<unsigned char>(text[n]);
            clean[n] = IsPrintable(c) ? static_cast<char>(c) : '?';
        }
        // No leading, trailing or doubled spaces: the parser takes none.
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            // Drops a space at the start or after another kept space, and the loop below takes one
            // left at the end: "  no   disk " becomes "no disk". k never passes i, so the text can
            // be packed in place.
            if (clean[i] == ' ' && (k == 0 || clean[k - 1] == ' ')) {
                continue;
            }
            clean[k++] = clean[i];
        }
        while (k > 0 && clean[k - 1] == ' ') {
            --k;
        }
        // A text of blanks alone leaves k at 0; the line then ends after the code, without a
        // trailing space that SplitWords would refuse.
        if (k > 0) {
            ok = AppendText(&line, " ") && Append(&line, clean, k);
        }
    }
    return EndLine(&line, ok);
}

size_t TfrpComposeBye(char* out, size_t bytes) {
    BoundedText line;
    TextStart(&line, out, bytes);
    return EndLine(&line, AppendText(&line, "BYE"));
}

size_t TfrpComposeDisclose(char* out, size_t bytes, int answer) {
    BoundedText line;
    TextStart(&line, out, bytes);
    // Any value but the two constants gives no line, so an answer that was never set is not sent
    // as a "no".
    int ok = (answer == TFRP_DISCLOSE_YES || answer == TFRP_DISCLOSE_NO) &&
             AppendText(&line, answer == TFRP_DISCLOSE_YES ? "DISCLOSE yes" : "DISCLOSE no");
    return EndLine(&line, ok);
}

size_t TfrpComposeAccepted(char* out, size_t bytes) {
    BoundedText line;
    TextStart(&line, out, bytes);
    return EndLine(&line, AppendText(&line, "OK"));
}

// The kind starts as TFRP_MSG_INVALID and changes only after a branch has accepted every part of
// its message, so a known first word with a bad number stays invalid. The line may come with or
// without its CR LF.
int TfrpParseLine(const char* line, size_t length, TfrpMessage* out) {
    memset(out, 0, sizeof *out);
    out->kind = TFRP_MSG_INVALID;
    if (line == NULL) {
        return out->kind;
    }
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
        length -= 2;
    }
    // Adds the line end back whether or not it was there, so both forms have the same limit.
    if (length + 2 > TFRP_LINE_MAX) {
        return out->kind;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!IsPrintable(static_cast<unsigned char>(line[i]))) {
            return out->kind;
        }
    }
    Words words;
    // ERR keeps its text as one word; other messages have at most three.
    int isError = length >= 3 && memcmp(line, "ERR", 3) == 0 && (length == 3 || line[3] == ' ');
    // An empty line splits without failure into no words; it must stop here, because the branches
    // below read word 0.
    if (!SplitWords(line, length, isError ? 3 : 4, &words) || words.count == 0) {
        return out->kind;
    }
    uint32_t number = 0;
    if (WordIs(words, 0, "TFRP") && words.count == 3) {
        if (ParseDecimal(words.start[1], words.length[1], 999, &number) &&
            words.length[2] <= TFRP_PRODUCT_MAX) {
            out->version = static_cast<long>(number);
            CopyTextUpTo(out->word, sizeof out->word, words.start[2], words.length[2]);
            out->kind = TFRP_MSG_HELLO;
        }
    } else if (WordIs(words, 0, "OK") && words.count == 3) {
        if (ParseDecimal(words.start[1], words.length[1], 999, &number) && words.length[2] <= TFRP_NAME_MAX) {
            out->version = static_cast<long>(number);
            CopyTextUpTo(out->word, sizeof out->word, words.start[2], words.length[2]);
            out->kind = TFRP_MSG_OK;
        }
    } else if (WordIs(words, 0, "RECORD") && words.count == 3) {
        uint32_t crc = 0;
        if (ParseDecimal(words.start[1], words.length[1], TFRP_RECORD_MAX, &number) &&
            ParseHex8(words.start[2], words.length[2], &crc)) {
            out->length = number;
            out->crc = crc;
            out->kind = TFRP_MSG_RECORD;
        }
    } else if (WordIs(words, 0, "ACK") && words.count == 2) {
        if (ParseDecimal(words.start[1], words.length[1], 0xFFFFFFFFu, &number)) {
            out->receipt = number;
            out->kind = TFRP_MSG_ACK;
        }
    } else if (isError && (words.count == 2 || words.count == 3)) {
        // Three digits without a leading zero are 100 to 999, the range that TfrpComposeError
        // writes.
        if (words.length[1] == 3 && ParseDecimal(words.start[1], words.length[1], 999, &number) &&
            number >= 100) {
            out->code = static_cast<int>(number);
            if (words.count == 3) {
                CopyTextUpTo(out->text, sizeof out->text, words.start[2], words.length[2]);
            }
            out->kind = TFRP_MSG_ERR;
        }
    } else if (WordIs(words, 0, "OK") && words.count == 1) {
        // The number of words tells this OK from the one with version and name; an OK with two
        // words fits neither and stays invalid.
        out->kind = TFRP_MSG_ACCEPTED;
    } else if (WordIs(words, 0, "DISCLOSE") && words.count == 2) {
        // Exactly "yes" or "no": an answer in any other form is no answer.
        if (WordIs(words, 1, "yes") || WordIs(words, 1, "no")) {
            out->disclose = WordIs(words, 1, "yes") ? TFRP_DISCLOSE_YES : TFRP_DISCLOSE_NO;
            out->kind = TFRP_MSG_DISCLOSE;
        }
    } else if (WordIs(words, 0, "BYE") && words.count == 1) {
        out->kind = TFRP_MSG_BYE;
    }
    return out->kind;
}

// Needed after each TFRP_LINE_DONE as well as at the start, since TfrpLineFeed leaves the finished
// text in place for the caller and would append the next line to it.
void TfrpLineReset(TfrpLineReader* reader) {
    reader->used = 0;
    reader->overlong = 0;
    reader->line[0] = '\0';
}

int TfrpLineFeed(TfrpLineReader* reader, char byte) {
    // LF ends a line only straight after CR, and the CR is then taken off. A lone LF is stored
    // like any other byte, and TfrpParseLine later refuses the line because of it.
    if (byte == '\n' && reader->used > 0 && reader->line[reader->used - 1] == '\r' && !reader->overlong) {
        reader->used -= 1;
        reader->line[reader->used] = '\0';
        return TFRP_LINE_DONE;
    }
    if (reader->overlong) {
        // While an overlong line is being skipped, LF alone is enough to end it, as its bytes are
        // no longer stored and a CR before it cannot be seen.
        if (byte == '\n') {
            TfrpLineReset(reader);  // the overlong line has ended; start afresh
        }
        return TFRP_LINE_MORE;
    }
    // Room for the CR LF: a line holds at most TFRP_LINE_MAX - 2 characters.
    if (reader->used + 1 > TFRP_LINE_MAX - 1) {
        reader->overlong = 1;
        return TFRP_LINE_TOO_LONG;
    }
    reader->line[reader->used++] = byte;
    reader->line[reader->used] = '\0';
    return TFRP_LINE_MORE;
}
