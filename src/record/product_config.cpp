#include "record/product_config.h"

#include <windows.h>

#include "record/insert_argument_text.h"
#include "text/path_text.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"

char moduleDirectory[DIRECTORY_BYTES];
char tempDirectory[DIRECTORY_BYTES];

const ProductDefaults productDefaults = {
    "BRW",                    // Product ID
    "NA",                     // Product Name
    "%1REG.INI",              // Reg File
    "(555) 555-0147",         // Fax Num
    "8005550123",             // Reg Num: dialled after the optional prefix and "1"
    "P.O. Box 5550",          // Address1
    "Fairhaven, OR 97555",    // Address2
};

static const char productSection[] = "Product Info";

void GetTempDirectory(char* directory, unsigned int capacity) {
    char path[TEMP_PATH_CAPACITY + 1];
    DWORD length = GetTempPathA(TEMP_PATH_CAPACITY, path);
    if (length == 0 || length >= TEMP_PATH_CAPACITY) {
        // No temporary path, or one too long for the buffer: leave the
        // directory empty so that no work-file path gets completed with it.
        path[0] = '\0';
    }
    DirectoryOfPath(path, directory, capacity);
}

int CompletePath(char* path, const char* directory) {
    if (directory[0] == '\0') {
        return 0;
    }
    // Completed in a copy, so that a completion that does not fit leaves the
    // template whole rather than half replaced.
    char completed[PATH_BYTES];
    CopyText(completed, sizeof completed, path);
    if (!InsertArgument(1, completed, directory, PATH_BYTES - 1)) {
        return 0;
    }
    CopyText(path, PATH_BYTES, completed);
    return 1;
}

// A path that could not be completed is emptied: no file operation may use
// it, and an empty path names no file anywhere.
static void CompleteOrEmpty(char* path, const char* directory) {
    if (!CompletePath(path, directory)) {
        path[0] = '\0';
    }
}

void LoadRecordResources(RegRecord* record) {
    HINSTANCE instance = static_cast<HINSTANCE>(record->instance);

    TalyCodePrefix(record->codePrefix);
    record->codePrefix[CODE_PREFIX_BYTES - 1] = '\0';

    LoadStringA(instance, IDS_PRINT_FILE, record->printFilePath, PATH_BYTES);
    LoadStringA(instance, IDS_MODEM_FILE, record->modemFilePath, PATH_BYTES);
    LoadStringA(instance, IDS_PRODUCT_INI, record->productIniPath, PATH_BYTES);
    LoadStringA(instance, IDS_MAKER_NAME, record->makerName, MAKER_NAME_BYTES);

    char moduleFile[PATH_BYTES];
    DWORD length = GetModuleFileNameA(instance, moduleFile, PATH_BYTES - 1);
    if (length == 0 || length >= PATH_BYTES - 1) {
        moduleFile[0] = '\0';
    }
    moduleFile[PATH_BYTES - 1] = '\0';
    DirectoryOfPath(moduleFile, moduleDirectory, sizeof moduleDirectory);

    CompleteOrEmpty(record->productIniPath, moduleDirectory);
    CompleteOrEmpty(record->regFilePath, moduleDirectory);

    GetTempDirectory(tempDirectory, sizeof tempDirectory);
    CompleteOrEmpty(record->modemFilePath, tempDirectory);
}

static void ReadKey(const RegRecord* record, const char* key, const char* fallback, char* field,
                    DWORD capacity) {
    if (!IsFullPath(record->productIniPath)) {
        // The module directory could not be put into the path: read nothing
        // rather than a file of that name elsewhere (a bare name would be
        // looked for in the Windows directory).
        CopyText(field, capacity, fallback);
        return;
    }
    GetPrivateProfileStringA(productSection, key, fallback, field, capacity, record->productIniPath);
    field[capacity - 1] = '\0';
}

namespace {

// The seven keys of the section, the field each fills and its default.
struct ProductKey {
    const char* name;
    size_t fieldOffset;
    DWORD capacity;
    const char* ProductDefaults::*fallback;
};

const ProductKey productKeys[] = {
    {"Product ID", offsetof(RegRecord, productId), PRODUCT_ID_BYTES, &ProductDefaults::productId},
    {"Product Name", offsetof(RegRecord, productName), PRODUCT_NAME_BYTES, &ProductDefaults::productName},
    {"Reg File", offsetof(RegRecord, regFilePath), PATH_BYTES, &ProductDefaults::regFile},
    {"Fax Num", offsetof(RegRecord, faxNumber), FAX_NUMBER_BYTES, &ProductDefaults::faxNumber},
    {"Reg Num", offsetof(RegRecord, regNumber), REG_NUMBER_BYTES, &ProductDefaults::regNumber},
    {"Address1", offsetof(RegRecord, address1), ADDRESS_LINE_BYTES, &ProductDefaults::address1},
    {"Address2", offsetof(RegRecord, address2), ADDRESS_LINE_BYTES, &ProductDefaults::address2},
};

}  // namespace

int ReadProductConfig(RegRecord* record) {
    // Without a file there (or without a path) every key has its default:
    // asked once here rather than by each read, which would look for the
    // file again.
    const int present = GetFileAttributesA(record->productIniPath) != INVALID_FILE_ATTRIBUTES;
    for (const ProductKey& key : productKeys) {
        char* field = reinterpret_cast<char*>(record) + key.fieldOffset;
        const char* fallback = productDefaults.*key.fallback;
        if (present) {
            ReadKey(record, key.name, fallback, field, key.capacity);
        } else {
            CopyText(field, key.capacity, fallback);
        }
    }
    return 1;
}
