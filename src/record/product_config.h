// The product part of the registration record: string resources, the module
// and temporary directories, the support library's code prefix and
// product.ini beside the module.
#ifndef TALLYFORM_RECORD_PRODUCT_CONFIG_H
#define TALLYFORM_RECORD_PRODUCT_CONFIG_H

#include "record/reg_record.h"

// Drive and directory of the module's file and of the user's temporary
// directory, each ending in a backslash; rewritten by LoadRecordResources.
enum { DIRECTORY_BYTES = 260, TEMP_PATH_CAPACITY = 255 };
extern char moduleDirectory[DIRECTORY_BYTES];
extern char tempDirectory[DIRECTORY_BYTES];

// The maker's postal address, fax and toll-free registration numbers that
// apply when product.ini does not name them.
struct ProductDefaults {
    const char* productId;
    const char* productName;
    const char* regFile;
    const char* faxNumber;
    const char* regNumber;
    const char* address1;
    const char* address2;
};
extern const ProductDefaults productDefaults;

// Fills codePrefix, the three path templates, makerName and both directories,
// and completes productIniPath, regFilePath and modemFilePath; each of these
// that cannot be completed is left empty.
void LoadRecordResources(RegRecord* record);

// Reads the seven keys of section "Product Info" at productIniPath; a missing
// file, section or key gives the default. Returns 1.
int ReadProductConfig(RegRecord* record);

// Completes a path template (PATH_BYTES wide) with a directory; 1 when it
// is complete. 0, with the template left as it was, when the directory is
// empty (it could not be determined: the template must not become a name
// relative to the current directory) or the completed path would not fit.
// Whether a path is complete is decided by this result alone, never by what
// the path holds: a directory may well have "%1" in its name.
int CompletePath(char* path, const char* directory);

// Reads the Windows temporary path and keeps its drive and directory.
void GetTempDirectory(char* directory, unsigned int capacity);

#endif
