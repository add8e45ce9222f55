#include "record/product_config.h"

#include <windows.h>

#include "text/copy_text.h"
#include "text/path_text.h"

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
