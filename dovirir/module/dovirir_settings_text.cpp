// Reading the library's settings file and joining the paths it names.
#include "dovirir_settings_text.h"

#include <string.h>

#include "text/append_text.h"

namespace {

int IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the length characters at text equal name, without regard to case.
int SameName(const char* text, size_t length, const char* name) {
    if (strlen(name) != length) {
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(text[i]) != LowerAscii(name[i])) {
            return 0;
        }
    }
    return 1;
}

// Narrows [*begin, *end) to its part without surrounding spaces and tabs.
void Trim(const char** begin, const char** end) {
    while (*begin < *end && IsBlank(**begin)) {
        ++*begin;
    }
    while (*end > *begin && IsBlank((*end)[-1])) {
        --*end;
    }
}

int IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

long FindSettingValue(const char* text, size_t length, const char* section, const char* key, char* out,
                      size_t outBytes) {
    if (out != NULL && outBytes > 0) {
        out[0] = '\0';
    }
    if (text == NULL || section == NULL || key == NULL) {
        return -1;
    }
    const char* end = text + length;
    const char* line = text;
    // A byte-order mark in front of the first line is not part of it.
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        line += 3;
    }
    int inSection = 0;
    while (line < end) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') {
            ++lineEnd;
        }
        const char* next = lineEnd;
        while (next < end && (*next == '\n' || *next == '\r')) {
            ++next;
        }
        const char* begin = line;
        const char* stop = lineEnd;
        Trim(&begin, &stop);
        line = next;
        if (begin == stop || *begin == ';' || *begin == '#') {
            continue;
        }
        if (*begin == '[') {
            const char* close = static_cast<const char*>(memchr(begin, ']', stop - begin));
            if (close == NULL) {
                inSection = 0;
                continue;
            }
            const char* nameBegin = begin + 1;
            const char* nameEnd = close;
            Trim(&nameBegin, &nameEnd);
            inSection = SameName(nameBegin, nameEnd - nameBegin, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        const char* equals = static_cast<const char*>(memchr(begin, '=', stop - begin));
        if (equals == NULL) {
            continue;
        }
        const char* keyBegin = begin;
        const char* keyEnd = equals;
        Trim(&keyBegin, &keyEnd);
        if (!SameName(keyBegin, keyEnd - keyBegin, key)) {
            continue;
        }
        const char* valueBegin = equals + 1;
        const char* valueEnd = stop;
        Trim(&valueBegin, &valueEnd);
        if (valueEnd - valueBegin >= 2 && *valueBegin == '"' && valueEnd[-1] == '"') {
            ++valueBegin;
            --valueEnd;
        }
        size_t valueLength = static_cast<size_t>(valueEnd - valueBegin);
        if (out != NULL && outBytes > 0) {
            size_t copied = valueLength < outBytes - 1 ? valueLength : outBytes - 1;
            memcpy(out, valueBegin, copied);
            out[copied] = '\0';
        }
        return static_cast<long>(valueLength);
    }
    return -1;
}

void NormalizeCodePrefix(const char* value, const char* defaultPrefix, char* out, size_t outBytes,
                         size_t maxChars) {
    if (out == NULL || outBytes == 0) {
        return;
    }
    if (maxChars > outBytes - 1) {
        maxChars = outBytes - 1;
    }
    size_t used = 0;
    for (const char* p = value ? value : ""; *p != '\0' && used < maxChars; ++p) {
        // The prefix goes into tab-separated records and onto the card:
        // only visible ASCII characters are kept.
        if (*p > ' ' && *p <= '~') {
            out[used++] = *p;
        }
    }
    out[used] = '\0';
    if (used == 0) {
        BoundedText text;
        TextStart(&text, out, maxChars + 1);
        TextAppend(&text, defaultPrefix);
    }
}

int IsAbsolutePath(const char* path) {
    if (path == NULL || path[0] == '\0') {
        return 0;
    }
    if (IsSeparator(path[0])) {
        return 1;
    }
    char c = LowerAscii(path[0]);
    return c >= 'a' && c <= 'z' && path[1] == ':';
}

int JoinPath(char* out, size_t bytes, const char* folder, const char* name) {
    if (out == NULL || bytes == 0 || folder == NULL || name == NULL) {
        return 0;
    }
    size_t folderLength = strlen(folder);
    int needsSeparator =
        folderLength > 0 && !IsSeparator(folder[folderLength - 1]) && folder[folderLength - 1] != ':';
    BoundedText text;
    TextStart(&text, out, bytes);
    TextAppend(&text, folder);
    TextAppend(&text, needsSeparator ? "\\" : "");
    TextAppend(&text, name);
    if (!TextIsWhole(&text)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}
