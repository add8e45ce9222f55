#include "record/product_config.h"

#include <windows.h>

#include "text/copy_text.h"
#include "text/path_text.h"

const ProductInfo DefaultProductInfo = {
    "BRW",                  // Product ID
    "NA",                   // Product Name
    "%1REG.INI",            // Reg File
    "(555) 555-0147",       // Fax Num
    "8005550123",           // Reg Num: dialled after the optional prefix and "1"
    "P.O. Box 5550",        // Address1
    "Fairhaven, OR 97555",  // Address2
};

static const char ProductSection[] = "Product Info";

static void ReadKey(const RegRecord* record, const char* key, const char* fallback, char* field,
                    DWORD capacity) {
    if (!IsFullPath(record->productIniPath)) {
        // The module directory could not be put into the path: read nothing
        // rather than a file of that name elsewhere (a bare name would be
        // looked for in the Windows directory).
        CopyText(field, capacity, fallback);
        return;
    }
    GetPrivateProfileStringA(ProductSection, key, fallback, field, capacity, record->productIniPath);
    field[capacity - 1] = '\0';
}

namespace {

// The seven keys of the section, the field each fills and its default.
struct ProductKey {
    const char* name;
    size_t fieldOffset;
    DWORD capacity;
    const char* ProductInfo::*fallback;
};

const ProductKey ProductKeys[] = {
    {"Product ID", offsetof(RegRecord, productId), PRODUCT_ID_BYTES, &ProductInfo::productId},
    {"Product Name", offsetof(RegRecord, productName), PRODUCT_NAME_BYTES, &ProductInfo::productName},
    {"Reg File", offsetof(RegRecord, regFilePath), PATH_BYTES, &ProductInfo::regFile},
    {"Fax Num", offsetof(RegRecord, faxNumber), FAX_NUMBER_BYTES, &ProductInfo::faxNumber},
    {"Reg Num", offsetof(RegRecord, regNumber), REG_NUMBER_BYTES, &ProductInfo::regNumber},
    {"Address1", offsetof(RegRecord, address1), ADDRESS_LINE_BYTES, &ProductInfo::address1},
    {"Address2", offsetof(RegRecord, address2), ADDRESS_LINE_BYTES, &ProductInfo::address2},
};

}  // namespace

// The maker's name replaces the built-in one (already in makerName) only
// where product.ini names it; its capitals form stays empty unless given.
static void ReadMakerKeys(RegRecord* record, int present) {
    if (!present) {
        return;
    }
    char builtIn[MAKER_NAME_BYTES];
    CopyText(builtIn, sizeof builtIn, record->makerName);
    ReadKey(record, "Maker Name", builtIn, record->makerName, MAKER_NAME_BYTES);
    if (record->makerName[0] == '\0') {
        CopyText(record->makerName, MAKER_NAME_BYTES, builtIn);  // an empty value names no maker
    }
    ReadKey(record, "Maker Capitals", "", record->makerCapitals, MAKER_NAME_BYTES);
}

int ReadProductConfig(RegRecord* record) {
    // Without a file there (or without a path) every key has its default:
    // asked once here rather than by each read, which would look for the
    // file again.
    const int present = GetFileAttributesA(record->productIniPath) != INVALID_FILE_ATTRIBUTES;
    for (const ProductKey& key : ProductKeys) {
        char* field = reinterpret_cast<char*>(record) + key.fieldOffset;
        const char* fallback = DefaultProductInfo.*key.fallback;
        if (present) {
            ReadKey(record, key.name, fallback, field, key.capacity);
        } else {
            CopyText(field, key.capacity, fallback);
        }
    }
    ReadMakerKeys(record, present);
    return 1;
}
