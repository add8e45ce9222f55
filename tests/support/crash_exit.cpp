/*
 * Prints the code and address of an unhandled exception to stderr and ends the process with exit
 * code 3, once ExitOnCrash has installed the handler.
 */
#include "crash_exit.h"

#include <windows.h>
#include <stdio.h>

static LONG WINAPI ReportAndExit(EXCEPTION_POINTERS* info) {
    fprintf(stderr, "test program crashed: exception 0x%08lx at %p\n",
            static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
            info->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void ExitOnCrash() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ReportAndExit);
}
