#include "dialog/screen_texts_text.h"

#include <string.h>

#include "text/append_text.h"
#include "text/copy_text.h"

namespace {

int IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether word stands as a whole word at text + at.
int WordAt(const char* text, size_t at, const char* word, size_t length) {
    if (length == 0 || strncmp(text + at, word, length) != 0) {
        return 0;
    }
    if (at > 0 && IsWordCharacter(text[at - 1])) {
        return 0;
    }
    return IsWordCharacter(text[at + length]) ? 0 : 1;
}

}  // namespace

int ReplaceMakerWords(char* text, size_t capacity, const char* name, const char* newName,
                      const char* capitals, const char* newCapitals) {
    if (capacity == 0) {
        return 0;
    }
    char result[SCREEN_TEXT_CHARS + 1];
    if (capacity > sizeof result) {
        capacity = sizeof result;
    }
    const size_t nameLength = strlen(name);
    const size_t capitalsLength = strlen(capitals);
    BoundedText out;
    TextStart(&out, result, capacity);
    size_t at = 0;
    while (text[at] != '\0') {
        if (WordAt(text, at, name, nameLength)) {
            TextAppend(&out, newName);
            at += nameLength;
        } else if (WordAt(text, at, capitals, capitalsLength)) {
            TextAppend(&out, newCapitals);
            at += capitalsLength;
        } else {
            TextAppendChar(&out, text[at]);
            ++at;
        }
    }
    if (!TextIsWhole(&out)) {
        return 0;
    }
    CopyText(text, capacity, result);
    return 1;
}

int ScreenTextFromValue(const char* value, char* text, size_t capacity) {
    CopyText(text, capacity, "");
    const size_t length = strlen(value);
    if (length == 0 || length > SCREEN_TEXT_CHARS) {
        return 0;
    }
    BoundedText out;
    TextStart(&out, text, capacity);
    for (size_t at = 0; value[at] != '\0'; ++at) {
        if (value[at] == '\\' && value[at + 1] == 'n') {
            TextAppendChar(&out, '\n');
            ++at;
        } else {
            TextAppendChar(&out, value[at]);
        }
    }
    if (!TextIsWhole(&out)) {
        CopyText(text, capacity, "");
        return 0;
    }
    return 1;
}

void ScreenControlKey(int controlId, int unnamedNumber, char* key, size_t capacity) {
    BoundedText out;
    TextStart(&out, key, capacity);
    if (controlId >= 0) {
        TextAppendSigned(&out, controlId, 1);
    } else {
        TextAppend(&out, "Text ");
        TextAppendSigned(&out, unnamedNumber, 1);
    }
}
