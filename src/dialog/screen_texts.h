// A screen's own texts as the product shows them: the maker's name that
// product.ini gives put in place of the built-in one, then the host's
// replacements for the title and the controls, from the section
// "Screen <template name>" of product.ini (keys "Title", a control's
// identifier, or "Text N" for the N-th control without one). Done when the
// screen initialises, before the screen's own texts (the product name, the
// survey, the messages) are put in.
#ifndef TALLYFORM_DIALOG_SCREEN_TEXTS_H
#define TALLYFORM_DIALOG_SCREEN_TEXTS_H

#include <windows.h>

#include "record/reg_record.h"

// The name of a template's section in product.ini ("Screen DLG_WELCOME"),
// or NULL for a template that is no screen of the product.
const char* ScreenSectionName(int templateId);

void PrepareScreenTexts(HWND screen, int templateId, const RegRecord* record);

// Loads a message of the string table (the missing-field message, the
// failed print's message and causes) as the product words it: the host's
// text from the section "Messages" of product.ini, key the string's name
// ("IDS_MISSING_FIELD"), when it gives one within the bounds of a screen
// text; the built-in string otherwise. At most capacity - 1 characters.
void LoadProductMessage(const RegRecord* record, UINT stringId, char* text, int capacity);

#endif
