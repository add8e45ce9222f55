// The parts of TalyPrintFile: the print job and the copy folder.
#ifndef TALLYFORM_DOVIRIR_PRINT_H
#define TALLYFORM_DOVIRIR_PRINT_H

#include <windows.h>

#include <stddef.h>

// Results of TalyPrintFile (dovirir_print.cpp describes them).
enum {
    DV_PRINTED = 0,
    DV_PRINT_NO_PRINTER = 1,
    DV_PRINT_COPY_FOLDER_MISSING = 2,
    DV_PRINT_SOURCE_UNREADABLE = 3,
    DV_PRINT_CANNOT_START = 4,
    DV_PRINT_JOB_FAILED = 5
};

// The printer to print to: "Printer" of the settings file, or the system's
// default printer when the key is not set. Returns 0 when there is none, or
// when the printer named cannot be opened.
int FindPrinter(char* name, size_t bytes);

// Prints text (length bytes) on the printer named, as one job titled
// after the text. Returns DV_PRINTED, DV_PRINT_CANNOT_START or
// DV_PRINT_JOB_FAILED.
int PrintText(const char* printer, const char* text, size_t length);

// The copy folder of "Print Folder" as a full path. Returns DV_PRINTED with
// *isSet 1 and the folder, or with *isSet 0 when the key is not set or
// empty; DV_PRINT_COPY_FOLDER_MISSING when it is set but is no folder.
int FindCopyFolder(char* folder, size_t bytes, int* isSet);

// Writes text as a new copy file into folder. Returns 0 when that failed
// (a partial copy is removed).
int WriteCopy(const char* folder, const char* text, size_t length);

#endif
