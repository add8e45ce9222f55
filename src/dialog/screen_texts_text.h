// The text side of a screen's own texts: the maker's name put into the
// built-in texts, and a host's replacement text taken from product.ini.
// Text-only: no windows.h.
#ifndef TALLYFORM_DIALOG_SCREEN_TEXTS_TEXT_H
#define TALLYFORM_DIALOG_SCREEN_TEXTS_TEXT_H

#include <stddef.h>

// The longest text a screen's title or control takes from product.ini; a
// longer value is not used.
enum { SCREEN_TEXT_CHARS = 255 };

// Replaces, in one pass, every whole-word occurrence of name by newName and
// of capitals by newCapitals (case-sensitive; a word is bounded by anything
// but a letter or digit, so "Brellwick's" matches and "Brellwicks" does
// not). An empty name or capitals is not looked for. Returns 1 with the
// text replaced, or 0 with the text unchanged when the result would not fit
// in capacity bytes.
int ReplaceMakerWords(char* text, size_t capacity, const char* name, const char* newName,
                      const char* capitals, const char* newCapitals);

// A value of product.ini as a screen shows it: the two characters "\n"
// become a line break, everything else stays. Returns 1, or 0 when the
// value is empty or holds more than SCREEN_TEXT_CHARS characters (then the
// built-in text stays, and text is left empty).
int ScreenTextFromValue(const char* value, char* text, size_t capacity);

// The key of a control in a screen's section: its identifier in decimal,
// or "Text N" for the N-th control without an identifier (1-based, in the
// template's order).
void ScreenControlKey(int controlId, int unnamedNumber, char* key, size_t capacity);

#endif
