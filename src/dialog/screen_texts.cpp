#include "dialog/screen_texts.h"

#include "dialog/screen_texts_text.h"
#include "record/maker_capitals_text.h"
#include "resources/resource.h"
#include "state/module_state.h"
#include "text/copy_text.h"
#include "text/path_text.h"

namespace {

struct ScreenSection {
    int templateId;
    const char* section;
};

const ScreenSection ScreenSections[] = {
    {DLG_WELCOME, "Screen DLG_WELCOME"},   {DLG_DETAILS, "Screen DLG_DETAILS"},
    {DLG_REQUIRED, "Screen DLG_REQUIRED"}, {DLG_METHOD, "Screen DLG_METHOD"},
    {DLG_HARDWARE, "Screen DLG_HARDWARE"}, {DLG_PROBLEM, "Screen DLG_PROBLEM"},
    {DLG_SUCCESS, "Screen DLG_SUCCESS"},   {DLG_OUTSIDE_LINE, "Screen DLG_OUTSIDE_LINE"},
    {DLG_STATUS, "Screen DLG_STATUS"},     {DLG_REMINDER, "Screen DLG_REMINDER"},
};

// The messages a host may reword; the names of files are not among them.
struct MessageKey {
    UINT stringId;
    const char* key;
};

const MessageKey MessageKeys[] = {
    {IDS_MISSING_FIELD, "IDS_MISSING_FIELD"},
    {IDS_PRINT_FAILED, "IDS_PRINT_FAILED"},
    {IDS_PRINT_CAUSE_CARD_FILE, "IDS_PRINT_CAUSE_CARD_FILE"},
    {IDS_PRINT_CAUSE_CARD_WRITE, "IDS_PRINT_CAUSE_CARD_WRITE"},
    {IDS_PRINT_CAUSE_NO_PRINTER, "IDS_PRINT_CAUSE_NO_PRINTER"},
    {IDS_PRINT_CAUSE_COPY_FOLDER, "IDS_PRINT_CAUSE_COPY_FOLDER"},
    {IDS_PRINT_CAUSE_UNREADABLE, "IDS_PRINT_CAUSE_UNREADABLE"},
    {IDS_PRINT_CAUSE_CANNOT_START, "IDS_PRINT_CAUSE_CANNOT_START"},
    {IDS_PRINT_CAUSE_JOB_FAILED, "IDS_PRINT_CAUSE_JOB_FAILED"},
    {IDS_PRINT_CAUSE_OTHER, "IDS_PRINT_CAUSE_OTHER"},
};

const char MessageSection[] = "Messages";

enum {
    CLASS_NAME_CAPACITY = 16,
    CONTROL_KEY_CAPACITY = 16,
    // One more than a value may hold, so that a longer value shows as such.
    VALUE_CAPACITY = SCREEN_TEXT_CHARS + 2,
    // The key names of a section, each terminated, the list ended by an
    // empty one; the screens have at most a few dozen keys.
    KEY_LIST_CAPACITY = 2048
};

// A template's control identifiers are 16-bit: IDC_STATIC may come back as
// 0xFFFF.
int IsUnnamed(int controlId) { return controlId == IDC_STATIC || controlId == 0xFFFF; }

// Edit fields show the user's own entries, never a text of the product.
int TakesProductText(HWND control) {
    char className[CLASS_NAME_CAPACITY] = {0};
    GetClassNameA(control, className, sizeof className);
    return lstrcmpiA(className, "Edit") != 0;
}

// The maker's name and its capitals form: the built-in ones, and those
// product.ini gives.
struct MakerWords {
    char name[MAKER_NAME_BYTES];
    char capitals[MAKER_NAME_BYTES];
    char newName[MAKER_NAME_BYTES];
    char newCapitals[MAKER_NAME_BYTES];
};

// 0 when the screens keep their texts: no built-in name, or the same maker.
int LoadMakerWords(const RegRecord* record, MakerWords* words) {
    words->name[0] = '\0';
    LoadStringA(moduleInstance, IDS_MAKER_NAME, words->name, sizeof words->name);
    if (words->name[0] == '\0' || record->makerName[0] == '\0') {
        return 0;
    }
    MakerCapitalsOf(words->name, words->capitals, sizeof words->capitals);
    CopyText(words->newName, sizeof words->newName, record->makerName);
    RecordMakerCapitals(record, words->newCapitals);
    return lstrcmpA(words->name, words->newName) != 0 || lstrcmpA(words->capitals, words->newCapitals) != 0;
}

void PutMakerInto(HWND window, const MakerWords* words) {
    char text[SCREEN_TEXT_CHARS + 1] = {0};
    GetWindowTextA(window, text, sizeof text);
    if (ReplaceMakerWords(text, sizeof text, words->name, words->newName, words->capitals,
                          words->newCapitals)) {
        SetWindowTextA(window, text);
    }
}

// The host's text for a key of the section; 0 for a missing, empty or
// oversized value.
int ReadHostText(const char* section, const char* key, const char* path, char* text, size_t capacity) {
    char value[VALUE_CAPACITY] = {0};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
    value[sizeof value - 1] = '\0';
    return ScreenTextFromValue(value, text, capacity);
}

// The same into a window, whose text stays as it is without one.
void PutHostText(HWND window, const char* section, const char* key, const char* path) {
    char text[SCREEN_TEXT_CHARS + 1];
    if (ReadHostText(section, key, path, text, sizeof text)) {
        SetWindowTextA(window, text);
    }
}

}  // namespace

const char* ScreenSectionName(int templateId) {
    for (const ScreenSection& row : ScreenSections) {
        if (row.templateId == templateId) {
            return row.section;
        }
    }
    return NULL;
}

void PrepareScreenTexts(HWND screen, int templateId, const RegRecord* record) {
    if (record == NULL) {
        return;
    }
    MakerWords words;
    if (LoadMakerWords(record, &words)) {
        PutMakerInto(screen, &words);
        for (HWND control = GetWindow(screen, GW_CHILD); control != NULL;
             control = GetWindow(control, GW_HWNDNEXT)) {
            if (TakesProductText(control)) {
                PutMakerInto(control, &words);
            }
        }
    }

    const char* section = ScreenSectionName(templateId);
    const char* path = record->productIniPath;
    // Only the file beside the module: a path that could not be completed
    // would make the profile functions look in the Windows directory.
    if (section == NULL || !IsFullPath(path)) {
        return;
    }
    char keys[KEY_LIST_CAPACITY] = {0};
    if (GetPrivateProfileStringA(section, NULL, "", keys, sizeof keys, path) == 0) {
        return;  // no such section: the common case, one read
    }
    PutHostText(screen, section, "Title", path);
    int unnamed = 0;
    for (HWND control = GetWindow(screen, GW_CHILD); control != NULL;
         control = GetWindow(control, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(control);
        const int controlId = IsUnnamed(id) ? -1 : id;
        if (controlId < 0) {
            ++unnamed;
        }
        if (!TakesProductText(control)) {
            continue;
        }
        char key[CONTROL_KEY_CAPACITY];
        ScreenControlKey(controlId, unnamed, key, sizeof key);
        PutHostText(control, section, key, path);
    }
}

void LoadProductMessage(const RegRecord* record, UINT stringId, char* text, int capacity) {
    if (capacity <= 0) {
        return;
    }
    text[0] = '\0';
    LoadStringA(moduleInstance, stringId, text, capacity);
    if (!IsFullPath(record->productIniPath)) {
        return;
    }
    for (const MessageKey& message : MessageKeys) {
        if (message.stringId == stringId) {
            char host[SCREEN_TEXT_CHARS + 1];
            if (ReadHostText(MessageSection, message.key, record->productIniPath, host, sizeof host)) {
                CopyText(text, static_cast<size_t>(capacity), host);
            }
            return;
        }
    }
}
