// The two directories a registration's files are placed in: the module's
// own (product.ini, the Reg File) and the user's temporary directory (the
// record file and the print file).
#ifndef TALLYFORM_RECORD_DIRECTORIES_H
#define TALLYFORM_RECORD_DIRECTORIES_H

#include "record/reg_record.h"

// A directory buffer holds as much as a path field of the record.
enum { DIRECTORY_BYTES = PATH_BYTES, TEMP_PATH_CAPACITY = 255 };

// Drive and directory of the file of the module instance (an HINSTANCE),
// ending in a backslash; empty when it cannot be had or does not fit.
void GetModuleDirectory(void* instance, char* directory, unsigned int capacity);

// Drive and directory of the Windows temporary path, ending in a backslash;
// empty when there is none or it is too long.
void GetTempDirectory(char* directory, unsigned int capacity);

#endif
