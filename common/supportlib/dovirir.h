// Declarations of the DOVIRIR support library: hardware survey, code prefix,
// modem transmission with progress callback and cancel, printing.
// Every export is __stdcall (WINAPI); integers are signed 32-bit LONG; texts
// are 8-bit and terminated. TALYFRM2 imports these by ordinal only.
#ifndef TALLYFORM_SUPPORTLIB_DOVIRIR_H
#define TALLYFORM_SUPPORTLIB_DOVIRIR_H

#include <windows.h>

#include "supportlib/dovirir_values.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef DOVIRIR_BUILDING
#define DOVIRIR_API __declspec(dllexport)
#else
#define DOVIRIR_API __declspec(dllimport)
#endif

// Ordinals of the exports (checked against cmake/TallyformExports.cmake).
enum {
    DOVIRIR_ORD_SEND_FILE = 1,
    DOVIRIR_ORD_PRINT_FILE = 4,
    DOVIRIR_ORD_CANCEL_SEND = 5,
    DOVIRIR_ORD_CPU_TYPE = 8,
    DOVIRIR_ORD_MEMORY_KB = 9,
    DOVIRIR_ORD_VIDEO_TYPE = 10,
    DOVIRIR_ORD_NEXT_DRIVE = 11,
    DOVIRIR_ORD_DRIVE_INFO = 12,
    DOVIRIR_ORD_MOUSE_TYPE = 13,
    DOVIRIR_ORD_SYSTEM_STRING = 14,
    DOVIRIR_ORD_DEVICE_COUNT = 16,
    DOVIRIR_ORD_VERSION_STRING = 17,
    DOVIRIR_ORD_PREPARE_SEND = 23,
    DOVIRIR_ORD_STATUS_TEXT = 24,
    DOVIRIR_ORD_CODE_PREFIX = 30,
    DOVIRIR_ORD_SET_DISCLOSURE = 31
};

typedef void(CALLBACK* TalyProgressProc)(LONG status);

DOVIRIR_API LONG WINAPI TalyCodePrefix(char* codePrefix);
DOVIRIR_API LONG WINAPI TalyCpuType(void);
DOVIRIR_API LONG WINAPI TalyMemoryKb(LONG selector);
DOVIRIR_API LONG WINAPI TalyVideoType(void);
DOVIRIR_API LONG WINAPI TalyNextDrive(LONG previous);
DOVIRIR_API LONG WINAPI TalyDriveInfo(LONG drive, LONG* type, LONG* detail);
DOVIRIR_API LONG WINAPI TalyDeviceCount(LONG selector);
DOVIRIR_API LONG WINAPI TalyMouseType(void);
DOVIRIR_API LONG WINAPI TalySystemString(char* buffer, LONG maxChars);
DOVIRIR_API LONG WINAPI TalyVersionString(LONG selector, char* buffer, LONG maxChars);
DOVIRIR_API LONG WINAPI TalyPrepareSend(LONG mode);
DOVIRIR_API LONG WINAPI TalyCancelSend(void);
DOVIRIR_API LONG WINAPI TalyStatusText(LONG code, char* buffer);
DOVIRIR_API LONG WINAPI TalySendFile(HINSTANCE instance, HWND owner, TalyProgressProc progress, LONG arg4,
                                     const char* recordFilePath, const char* dialString,
                                     const char* productId, LONG arg8, LONG arg9, LONG arg10, LONG arg11,
                                     LONG arg12, LONG arg13, LONG arg14);
DOVIRIR_API LONG WINAPI TalyPrintFile(const char* path, LONG mode);
// The player's answer to the disclosure question for the next TalySendFile
// only, which carries it beside the record and then forgets it, whatever its
// outcome: DOVIRIR_DISCLOSURE_YES, DOVIRIR_DISCLOSURE_NO, any other value no
// answer. A newer export than the others: TALYFRM2 looks it up by ordinal at
// run time and does without it when a library lacks it.
DOVIRIR_API void WINAPI TalySetDisclosure(LONG answer);

#ifdef __cplusplus
}
#endif

#endif
