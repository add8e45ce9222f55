#include "dialog_template.h"

#include <cctype>

namespace {

// A bounds-checked read position in the template's bytes. Every read fails
// (and stays failed) once it would go past the end.
struct Cursor {
    const BYTE* base;
    size_t size;
    size_t pos;
    bool failed;
    std::string why;
};

// Keeps the first failure: the reads after it fail too, and their text would hide the place where
// the data ran out.
void Fail(Cursor* c, const char* why) {
    if (!c->failed) {
        c->failed = true;
        c->why = std::string(why) + " at offset " + std::to_string(c->pos);
    }
}

bool Need(Cursor* c, size_t bytes, const char* what) {
    if (c->failed) {
        return false;
    }
    // AlignDword can move pos past the end: with size 30, pos 29 becomes 32, and size - pos would
    // wrap to a huge value. Comparing pos first prevents that.
    if (c->pos > c->size || c->size - c->pos < bytes) {
        Fail(c, what);
        return false;
    }
    return true;
}

WORD ReadWord(Cursor* c, const char* what) {
    if (!Need(c, 2, what)) {
        return 0;
    }
    WORD value = static_cast<WORD>(c->base[c->pos] | (c->base[c->pos + 1] << 8));
    c->pos += 2;
    return value;
}

// Low word first: the bytes 78 56 34 12 give 0x12345678. The two reads are separate statements
// because their order decides which half is which.
DWORD ReadDword(Cursor* c, const char* what) {
    DWORD low = ReadWord(c, what);
    DWORD high = ReadWord(c, what);
    return low | (high << 16);
}

short ReadShort(Cursor* c, const char* what) { return static_cast<short>(ReadWord(c, what)); }

void AlignDword(Cursor* c) { c->pos = (c->pos + 3) & ~static_cast<size_t>(3); }

// UTF-16 to the ANSI code page; the templates of this project hold ASCII only.
std::string Narrow(const std::wstring& wide) {
    // WideCharToMultiByte reports an error for a source length of 0, so empty text has to return
    // before the call.
    if (wide.empty()) {
        return std::string();
    }
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length, nullptr,
                        nullptr);
    return text;
}

// A zero-terminated UTF-16 text; the terminator must lie within the data.
std::string ReadText(Cursor* c, const char* what) {
    std::wstring wide;
    for (;;) {
        if (!Need(c, 2, what)) {
            return std::string();
        }
        WORD ch = ReadWord(c, what);
        if (ch == 0) {
            return Narrow(wide);
        }
        wide.push_back(static_cast<wchar_t>(ch));
    }
}

// Name-or-ordinal: 0x0000 absent, 0xFFFF followed by an ordinal, else a text.
TemplateRef ReadRef(Cursor* c, const char* what) {
    TemplateRef ref;
    if (!Need(c, 2, what)) {
        return ref;
    }
    // Looks at the word without moving pos: unless it is 0xFFFF, it is the text's first character
    // or its terminator, and ReadText must read it again. An absent entry thus ends up with an
    // empty name.
    WORD first = static_cast<WORD>(c->base[c->pos] | (c->base[c->pos + 1] << 8));
    if (first == 0xFFFF) {
        c->pos += 2;
        ref.isOrdinal = true;
        ref.ordinal = ReadWord(c, what);
    } else {
        ref.name = ReadText(c, what);
    }
    return ref;
}

}  // namespace

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out, std::string* error) {
    Cursor c = {static_cast<const BYTE*>(data), size, 0, false, std::string()};
    DialogTemplate t;
    if (data == nullptr) {
        Fail(&c, "no data");
    }

    // Header. DLGTEMPLATEEX starts with dlgVer 1 and the signature 0xFFFF.
    if (!c.failed && size >= 4 && c.base[0] == 1 && c.base[1] == 0 && c.base[2] == 0xFF &&
        c.base[3] == 0xFF) {
        t.extended = true;
        c.pos = 4;
        ReadDword(&c, "help id");
        t.exStyle = ReadDword(&c, "extended style");
        t.style = ReadDword(&c, "style");
    } else {
        t.style = ReadDword(&c, "style");
        t.exStyle = ReadDword(&c, "extended style");
    }
    WORD count = ReadWord(&c, "item count");
    t.x = ReadShort(&c, "x");
    t.y = ReadShort(&c, "y");
    t.cx = ReadShort(&c, "cx");
    t.cy = ReadShort(&c, "cy");
    t.menu = ReadRef(&c, "menu");
    t.windowClass = ReadRef(&c, "class");
    t.caption = ReadText(&c, "caption");
    if ((t.style & DS_SETFONT) != 0) {
        t.hasFont = true;
        t.pointSize = ReadWord(&c, "point size");
        if (t.extended) {
            t.weight = ReadWord(&c, "font weight");
            if (Need(&c, 2, "italic and character set")) {
                t.italic = c.base[c.pos];
                t.charSet = c.base[c.pos + 1];
                c.pos += 2;
            }
        }
        t.fontName = ReadText(&c, "font name");
    }

    // Items, each aligned on a DWORD boundary from the template's start.
    for (WORD i = 0; i < count && !c.failed; ++i) {
        DialogItem item;
        AlignDword(&c);
        if (t.extended) {
            item.helpId = ReadDword(&c, "item help id");
            item.exStyle = ReadDword(&c, "item extended style");
            item.style = ReadDword(&c, "item style");
        } else {
            item.style = ReadDword(&c, "item style");
            item.exStyle = ReadDword(&c, "item extended style");
        }
        item.x = ReadShort(&c, "item x");
        item.y = ReadShort(&c, "item y");
        item.cx = ReadShort(&c, "item cx");
        item.cy = ReadShort(&c, "item cy");
        if (t.extended) {
            item.id = static_cast<int>(ReadDword(&c, "item id"));
        } else {
            item.id = static_cast<short>(ReadWord(&c, "item id"));
        }
        item.windowClass = ReadRef(&c, "item class");
        item.title = ReadRef(&c, "item title");
        // Creation data: a size word, then that many bytes.
        WORD extra = ReadWord(&c, "creation data size");
        if (extra != 0 && Need(&c, extra, "creation data")) {
            item.creationData.assign(c.base + c.pos, c.base + c.pos + extra);
            c.pos += extra;
        }
        if (!c.failed) {
            t.items.push_back(item);
        }
    }

    if (c.failed) {
        if (error != nullptr) {
            *error = c.why;
        }
        return false;
    }
    if (out != nullptr) {
        *out = t;
    }
    return true;
}

bool LoadDialogTemplate(HMODULE module, int templateId, DialogTemplate* out, std::string* error) {
    std::string reason;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    HGLOBAL loaded = found != NULL ? LoadResource(module, found) : NULL;
    const void* data = loaded != NULL ? LockResource(loaded) : nullptr;
    // Tested before data, which is null in this case too and would give the wrong message.
    if (found == NULL) {
        reason = "dialog template " + std::to_string(templateId) + " not found";
    } else if (data == nullptr) {
        reason = "dialog template " + std::to_string(templateId) + " cannot be loaded";
    } else if (!ParseDialogTemplate(data, SizeofResource(module, found), out, &reason)) {
        // Puts the template's number before the parser's text, as in "dialog template 101: caption
        // at offset 30".
        reason = "dialog template " + std::to_string(templateId) + ": " + reason;
    } else {
        return true;
    }
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

std::string ItemClassName(const DialogItem& item) {
    if (item.windowClass.isOrdinal) {
        switch (item.windowClass.ordinal) {
            case 0x0080:
                return "button";
            case 0x0081:
                return "edit";
            case 0x0082:
                return "static";
            case 0x0083:
                return "listbox";
            case 0x0084:
                return "scrollbar";
            case 0x0085:
                return "combobox";
            default:
                return "#" + std::to_string(item.windowClass.ordinal);
        }
    }
    std::string name = item.windowClass.name;
    for (char& ch : name) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return name;
}
