// Reads a dialog template resource into plain structures, so that tests can
// compare a compiled template with the expected tables: the header
// (style, caption, rectangle, font) and every item in template order (style,
// rectangle, id, class, title). Both layouts are understood: the classic
// DLGTEMPLATE/DLGITEMTEMPLATE and the extended DLGTEMPLATEEX.
#ifndef TALLYFORM_TESTS_DIALOG_TEMPLATE_H
#define TALLYFORM_TESTS_DIALOG_TEMPLATE_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// A name-or-ordinal field of a template (menu, class, item class, item title).
struct TemplateRef {
    bool isOrdinal = false;  // 0xFFFF followed by a 16-bit ordinal
    WORD ordinal = 0;
    std::string name;  // the text otherwise (empty when the field is absent)
};

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;  // extended layout only
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;               // sign-extended from the classic layout's 16-bit field: -1 for IDC_STATIC
    TemplateRef windowClass;  // predefined class atom (0x80 to 0x85) or a class name
    TemplateRef title;        // the text, or a resource ordinal (icons of static controls)
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DLGTEMPLATEEX
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateRef menu;
    TemplateRef windowClass;
    std::string caption;
    bool hasFont = false;  // DS_SETFONT (or DS_SHELLFONT) in the style
    WORD pointSize = 0;
    WORD weight = 0;   // extended layout only
    BYTE italic = 0;   // extended layout only
    BYTE charSet = 0;  // extended layout only
    std::string fontName;
    std::vector<DialogItem> items;
};

// Parses size bytes at data. Returns false, with a reason in *error when it is
// given, if the data are not a well-formed template (truncated, unterminated
// text, ...).
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out, std::string* error = nullptr);

// Finds, loads and parses the dialog template resource templateId of module.
bool LoadDialogTemplate(HMODULE module, int templateId, DialogTemplate* out, std::string* error = nullptr);

// The item's class as a lower-case name: "button", "edit", "static",
// "listbox", "scrollbar" or "combobox" for the predefined atoms (and for the
// same names written out in any case); another name lower-cased; "#n" for an
// unknown atom n.
std::string ItemClassName(const DialogItem& item);

#endif
