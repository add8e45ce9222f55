// Temporary answers until the library's own survey and delivery exist.
#include "supportlib/dovirir.h"

extern "C" {
LONG WINAPI TalyCodePrefix(char* codePrefix) { codePrefix[0] = 'T'; codePrefix[1] = 0; return 0; }
LONG WINAPI TalyCpuType(void) { return 0; }
LONG WINAPI TalyMemoryKb(LONG) { return 0; }
LONG WINAPI TalyVideoType(void) { return 0; }
LONG WINAPI TalyNextDrive(LONG) { return -1; }
LONG WINAPI TalyDriveInfo(LONG, LONG* type, LONG* detail) { *type = 0; *detail = 0; return 1; }
LONG WINAPI TalyDeviceCount(LONG) { return 0; }
LONG WINAPI TalyMouseType(void) { return 0; }
LONG WINAPI TalySystemString(char* buffer, LONG) { buffer[0] = 0; return 0; }
LONG WINAPI TalyVersionString(LONG, char* buffer, LONG) { buffer[0] = 0; return 0; }
LONG WINAPI TalyPrepareSend(LONG) { return 0; }
LONG WINAPI TalyCancelSend(void) { return 0; }
LONG WINAPI TalyStatusText(LONG, char* buffer) { buffer[0] = 0; return 0; }
LONG WINAPI TalySendFile(HINSTANCE, HWND, TalyProgressProc, LONG, const char*, const char*, const char*,
                         LONG, LONG, LONG, LONG, LONG, LONG, LONG) { return DOVIRIR_ERR_NO_MODEM; }
LONG WINAPI TalyPrintFile(const char*, LONG) { return 1; }
}
