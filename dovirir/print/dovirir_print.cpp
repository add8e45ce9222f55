// Printing a text file: TalyPrintFile prints it on the printer that
// "Printer" of the settings file names, or on the system's default printer
// (dovirir_print_job.cpp tells how the text is laid out). When "Print
// Folder" is set, a copy of every printed file is kept there too
// (dovirir_print_copy.cpp).
//
// The steps, and what each failure returns:
//   1. A copy folder that is set must be an existing folder, else 2; this
//      is checked first, so a wrong setting shows before anything is printed.
//   2. The file is read whole, at most 64 KiB, else 3.
//   3. The printer must be there, else 1.
//   4. The job is printed, else 4 or 5; nothing is copied then.
//   5. With a copy folder, the copy is written. Printing is what the caller
//      asked for and the paper is out by then, so a copy that cannot be
//      written (a partial one is removed) leaves the result at 0.
//
// Results:
//   0  printed (and copied, when a copy folder is set and the copy worked)
//   1  no printer: none is set and there is no default printer, or the
//      printer named cannot be opened
//   2  the copy folder is set but does not exist or is not a folder;
//      nothing is printed
//   3  the file to print cannot be opened or read, is larger than 64 KiB,
//      or there is no memory to hold it
//   4  the printer cannot start the job (no device context, no font, no
//      room for one row on its page, or it refuses the document)
//   5  the job failed while printing (a page or a line could not be put
//      out, or the job could not be ended, as when the print system
//      refuses the finished job); the job is cancelled
#include "dovirir/module/dovirir_internal.h"
#include "dovirir_print.h"
#include "dovirir_print_text.h"
#include "supportlib/dovirir.h"

namespace {

// A printer's name has room for this, terminator included.
enum { PRINTER_NAME_BYTES = 256 };

// Reads the whole file at path into a new buffer (freed with HeapFree on
// the process heap). Returns it, or NULL when the file cannot be read or
// holds more than DV_PRINT_MAX_FILE_BYTES; the size the file claims is
// never trusted for the buffer.
char* ReadWholeFile(const char* path, size_t* length) {
    *length = 0;
    if (path == NULL || path[0] == '\0') {
        return NULL;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return NULL;
    }
    // One byte more than allowed, to find out that a file is too large.
    const DWORD capacity = DV_PRINT_MAX_FILE_BYTES + 1;
    char* text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, capacity));
    DWORD total = 0;
    int ok = text != NULL;
    while (ok && total < capacity) {
        DWORD got = 0;
        if (!ReadFile(file, text + total, capacity - total, &got, NULL)) {
            ok = 0;
        } else if (got == 0) {
            break;
        }
        total += got;
    }
    CloseHandle(file);
    if (!ok || total > DV_PRINT_MAX_FILE_BYTES) {
        if (text != NULL) {
            HeapFree(GetProcessHeap(), 0, text);
        }
        return NULL;
    }
    *length = total;
    return text;
}

}  // namespace

// Prints the text file at path (mode 1, plain text; the mode changes
// nothing). Returns 0 only when it was printed, otherwise one of the codes
// above.
extern "C" LONG WINAPI TalyPrintFile(const char* path, LONG) {
    char folder[MAX_PATH];
    int copyWanted = 0;
    int found = FindCopyFolder(folder, sizeof folder, &copyWanted);
    if (found != DV_PRINTED) {
        return found;
    }
    size_t length = 0;
    char* text = ReadWholeFile(path, &length);
    if (text == NULL) {
        return DV_PRINT_SOURCE_UNREADABLE;
    }
    char printer[PRINTER_NAME_BYTES];
    int result =
        FindPrinter(printer, sizeof printer) ? PrintText(printer, text, length) : DV_PRINT_NO_PRINTER;
    if (result == DV_PRINTED && copyWanted) {
        WriteCopy(folder, text, length);
    }
    HeapFree(GetProcessHeap(), 0, text);
    return result;
}
