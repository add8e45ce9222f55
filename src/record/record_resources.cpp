#include "record/record_resources.h"

#include <windows.h>

#include "record/directories.h"
#include "record/path_completion_text.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"

// A path that could not be completed is emptied: no file operation may use
// it, and an empty path names no file anywhere.
static void CompleteOrEmpty(char* path, const char* directory) {
    if (!CompletePath(path, directory)) {
        path[0] = '\0';
    }
}

void LoadRecordResources(RegRecord* record, void* resourceModule) {
    HINSTANCE instance = static_cast<HINSTANCE>(resourceModule);

    TalyCodePrefix(record->codePrefix);
    record->codePrefix[CODE_PREFIX_BYTES - 1] = '\0';

    LoadStringA(instance, IDS_PRINT_FILE, record->printFilePath, PATH_BYTES);
    LoadStringA(instance, IDS_MODEM_FILE, record->modemFilePath, PATH_BYTES);
    LoadStringA(instance, IDS_PRODUCT_INI, record->productIniPath, PATH_BYTES);
    // Once: the maker's name that product.ini gives after the first load
    // stays through the second.
    if (record->makerName[0] == '\0') {
        LoadStringA(instance, IDS_MAKER_NAME, record->makerName, MAKER_NAME_BYTES);
    }

    char moduleDirectory[DIRECTORY_BYTES];
    GetModuleDirectory(resourceModule, moduleDirectory, sizeof moduleDirectory);
    CompleteOrEmpty(record->productIniPath, moduleDirectory);
    CompleteOrEmpty(record->regFilePath, moduleDirectory);

    char tempDirectory[DIRECTORY_BYTES];
    GetTempDirectory(tempDirectory, sizeof tempDirectory);
    CompleteOrEmpty(record->modemFilePath, tempDirectory);
}
