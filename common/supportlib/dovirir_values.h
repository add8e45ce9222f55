// The numbers of the DOVIRIR interface that both sides use: buffer sizes,
// drive types, selectors, modes, the problem codes of a transmission and
// the fixed arguments TALYFRM2 passes to TalySendFile. Text-only: no
// windows.h, so the text routines of either module can use them.
#ifndef TALLYFORM_SUPPORTLIB_DOVIRIR_VALUES_H
#define TALLYFORM_SUPPORTLIB_DOVIRIR_VALUES_H

// Capacities of the buffers the caller hands over (bytes, terminator included).
enum {
    DOVIRIR_CODE_PREFIX_BYTES = 10,
    DOVIRIR_STATUS_TEXT_BYTES = 88,
    DOVIRIR_SYSTEM_STRING_CHARS = 49,
    DOVIRIR_VERSION_STRING_CHARS = 39
};

// Drive types reported by TalyDriveInfo; the floppy types are bits, so a
// value may combine them.
enum {
    DOVIRIR_DRIVE_360K = 4,
    DOVIRIR_DRIVE_CD = 5,
    DOVIRIR_DRIVE_1200K = 8,
    DOVIRIR_DRIVE_720K = 16,
    DOVIRIR_DRIVE_1440K = 32,
    DOVIRIR_DRIVE_HARD_DISK = 128,
    DOVIRIR_DRIVE_OTHER = 7
};

// Selectors of TalyMemoryKb: the first 640 KB, and the rest.
enum { DOVIRIR_MEMORY_CONVENTIONAL = 1, DOVIRIR_MEMORY_REST = 2 };
// Selectors of TalyDeviceCount: parallel (LPT) and serial (COM) ports.
enum { DOVIRIR_DEVICES_PARALLEL = 1, DOVIRIR_DEVICES_SERIAL = 2 };
// Selectors of TalyVersionString: the library's own version, Windows'.
enum { DOVIRIR_VERSION_LIBRARY = 1, DOVIRIR_VERSION_WINDOWS = 2 };

// The one mode of TalyPrepareSend, and the one of TalyPrintFile (plain text).
enum { DOVIRIR_PREPARE_SEND_MODE = 1, DOVIRIR_PRINT_TEXT_MODE = 1 };

// The answers TalySetDisclosure takes: may the maker offer the player's
// information to third parties? Any other value stands for no answer.
enum { DOVIRIR_DISCLOSURE_NO = 0, DOVIRIR_DISCLOSURE_YES = 1, DOVIRIR_DISCLOSURE_NONE = -1 };

// Problem codes of TalySendFile (0 is success).
enum {
    DOVIRIR_ERR_FILE_IO = 101,
    DOVIRIR_ERR_GENERIC = 102,
    DOVIRIR_ERR_NO_COM_PORTS = 103,
    DOVIRIR_ERR_NO_MODEM = 104,
    DOVIRIR_ERR_MEMORY = 105,
    DOVIRIR_ERR_CONNECT = 106,
    DOVIRIR_ERR_LOGON = 107,
    DOVIRIR_ERR_TRANSMIT = 108,
    DOVIRIR_ERR_HANG_UP = 109,
    DOVIRIR_ERR_USER_ABORT = 110
};

// The fixed arguments 4 and 8 to 14 of TalySendFile, by meaning, with the
// values TALYFRM2 passes (docs/settings.md tells what each does).
enum {
    DOVIRIR_SEND_CONNECT_ATTEMPTS = 4,     // argument 4: dial or connect attempts before giving up
    DOVIRIR_SEND_PAUSE_SECONDS = 2,        // argument 8: seconds between two attempts
    DOVIRIR_SEND_CONNECT_SECONDS = 45,     // argument 9: seconds to wait for a carrier or a connection
    DOVIRIR_SEND_PROTOCOL_VERSION = 1,     // argument 10: highest session protocol version spoken
    DOVIRIR_SEND_LINE_SPEED = 2400,        // argument 11: COM port speed in bits per second
    DOVIRIR_SEND_RECORD_ATTEMPTS = 2,      // argument 12: sends of the record within one session
    DOVIRIR_SEND_MAX_RECORD_BYTES = 2048,  // argument 13: largest record file sent; also the write block
    DOVIRIR_SEND_OPTIONS = 0               // argument 14: option bits (the library's SEND_OPTION_*)
};

// Failure codes of TalyPrintFile (0 is printed).
enum {
    DOVIRIR_PRINT_NO_PRINTER = 1,           // no default printer, or the one named cannot be opened
    DOVIRIR_PRINT_COPY_FOLDER_MISSING = 2,  // the folder for copies of printed cards is no folder
    DOVIRIR_PRINT_SOURCE_UNREADABLE = 3,    // the file to print cannot be read (or is too large)
    DOVIRIR_PRINT_CANNOT_START = 4,         // the printer cannot start the job
    DOVIRIR_PRINT_JOB_FAILED = 5            // the job failed while printing, or was refused
};

#endif
