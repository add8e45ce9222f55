/* Start-up code of a Windows program (WinMain) that uses the C runtime of
 * msvcrt.dll, for the clang-cl toolchain of this kit (clang-cl-i686.cmake):
 * Wine's import libraries have the runtime's functions but not the start-up
 * objects that MSVC links into every program. Add this file to the game's
 * executable; with real MSVC leave it out (its runtime brings its own).
 *
 * lld-link enters a /SUBSYSTEM:WINDOWS program at WinMainCRTStartup: it runs
 * the C++ constructors of static objects, calls WinMain with the command
 * line after the program's name, and ends through exit(), which runs the
 * functions registered with atexit (the static objects' destructors among
 * them) and flushes the C runtime's streams.
 */
/* This file defines atexit, which the C runtime's header declares as
 * imported from the DLL: here the runtime's functions are declared plain and
 * bound through the import library's stubs. */
#define _CRTIMP
#include <windows.h>

#include <stdlib.h>

typedef void(__cdecl* StartupFunction)(void);

/* From msvcrt.dll: calls each non-null function pointer in [first, last). */
void __cdecl _initterm(StartupFunction* first, StartupFunction* last);

/* The compiler puts a pointer to each static object's constructor in
 * .CRT$XCU; the linker sorts the .CRT$XC* sections by name, so the
 * constructors lie between these two markers. */
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
__declspec(allocate(".CRT$XCA")) const StartupFunction TallyformConstructorsBegin = 0;
__declspec(allocate(".CRT$XCZ")) const StartupFunction TallyformConstructorsEnd = 0;

/* Referenced by every object that uses floating point. */
int _fltused = 0x9875;

/* The compiler registers the destructors of static objects with atexit; in
 * a program, msvcrt.dll's exit() runs what _onexit registered. */
int __cdecl atexit(void(__cdecl* function)(void)) { return _onexit((_onexit_t)function) == NULL ? -1 : 0; }

/* C++ new and delete (single and array forms, with and without the size)
 * are malloc and free of msvcrt.dll: new gives a null pointer when memory
 * runs out, as the non-throwing new does. */
#pragma comment(linker, "/alternatename:??2@YAPAXI@Z=_malloc")
#pragma comment(linker, "/alternatename:??_U@YAPAXI@Z=_malloc")
#pragma comment(linker, "/alternatename:??3@YAXPAX@Z=_free")
#pragma comment(linker, "/alternatename:??3@YAXPAXI@Z=_free")
#pragma comment(linker, "/alternatename:??_V@YAXPAX@Z=_free")
#pragma comment(linker, "/alternatename:??_V@YAXPAXI@Z=_free")

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

/* The command line without the program's name (quoted or not) and the
 * blanks after it. */
static LPSTR CommandLineArguments(void) {
    LPSTR p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

void __cdecl WinMainCRTStartup(void) {
    STARTUPINFOA startup;
    int show = SW_SHOWDEFAULT;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        show = startup.wShowWindow;
    }
    /* _initterm passes over the markers' null entries. */
    _initterm((StartupFunction*)&TallyformConstructorsBegin, (StartupFunction*)&TallyformConstructorsEnd);
    exit(WinMain(GetModuleHandleA(NULL), NULL, CommandLineArguments(), show));
}
