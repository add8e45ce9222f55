// Scripted test double of the DOVIRIR support library. It exports the same
// ordinals as the real library, answers from a script that tests set, and
// records every call with its arguments. For send and print it also keeps a
// copy of the file's bytes as they were at the moment of the call (the
// system deletes the file afterwards).
//
// Tests reach the script and the record through the named exports below.
//
// A second build, FAKE_DOVIRIR_OLDER, is a library from before
// TalySetDisclosure: it has no ordinal 31 (and no function behind it).
#ifndef TALLYFORM_TESTS_FAKE_DOVIRIR_H
#define TALLYFORM_TESTS_FAKE_DOVIRIR_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef FAKE_DOVIRIR_BUILDING
#define FAKE_DOVIRIR_API __declspec(dllexport)
#else
#define FAKE_DOVIRIR_API __declspec(dllimport)
#endif

enum {
    FAKE_MAX_DRIVES = 32,
    FAKE_MAX_PROGRESS = 64,
    FAKE_MAX_CALLS = 256,
    FAKE_TEXT_BYTES = 300,
    FAKE_FILE_BYTES = 8192
};

struct FakeDovirirScript;

// Called by the double's TalySendFile before it reports progress step
// `step` (0-based) with `code`, and once more with step == progressCount and
// code -1 just before it returns. Tests use it to act on the status window
// while the "transmission" runs, like a user would.
typedef void (*FakeSendHook)(int step, LONG code, void* context);

struct FakeDovirirScript {
    char codePrefix[16];  // copied into the caller's 10-byte buffer
    LONG cpuType;
    LONG memoryKb1;
    LONG memoryKb2;
    LONG videoType;
    int driveCount;  // drives reported by TalyNextDrive, in order
    LONG driveNumber[FAKE_MAX_DRIVES];
    LONG driveType[FAKE_MAX_DRIVES];
    LONG driveDetail[FAKE_MAX_DRIVES];
    LONG deviceCount1;
    LONG deviceCount2;
    LONG mouseType;
    char systemString[FAKE_TEXT_BYTES];
    char versionString1[FAKE_TEXT_BYTES];
    char versionString2[FAKE_TEXT_BYTES];

    LONG sendResult;       // what TalySendFile returns (unless cancelled)
    LONG cancelledResult;  // what it returns after TalyCancelSend (110)
    int progressCount;     // progress calls made by TalySendFile
    LONG progressCode[FAKE_MAX_PROGRESS];
    FakeSendHook sendHook;
    void* sendHookContext;
    int pumpMessages;  // nonzero: dispatch pending messages between progress calls

    LONG printResult;              // what TalyPrintFile returns
    int keepReportingAfterCancel;  // nonzero: progress goes on after TalyCancelSend (the
                                   // library hanging up); the result is still cancelledResult
    int unterminatedTexts;         // nonzero: the code prefix, system, version and status texts
                                   // fill every byte they are given, with no terminator
};

struct FakeDovirirCall {
    int ordinal;
    LONG args[14];                // integer arguments as passed (pointers as numbers)
    char text1[FAKE_TEXT_BYTES];  // send: record file path; print: path
    char text2[FAKE_TEXT_BYTES];  // send: dial string
    char text3[FAKE_TEXT_BYTES];  // send: product id
    int fileExisted;              // send/print: the file could be opened at the call
    int fileBytes;                // how many bytes were captured
    char file[FAKE_FILE_BYTES];   // the file's bytes at the moment of the call
};

// Back to defaults: an empty call log and a plain machine (80486 with
// coprocessor, 640+384 KB, VGA, A: 1.44M, C: hard disk 540, D: CD, PS/2 mouse),
// successful send and print with no progress calls.
FAKE_DOVIRIR_API void __cdecl FakeDovirirReset(void);
FAKE_DOVIRIR_API struct FakeDovirirScript* __cdecl FakeDovirirGetScript(void);
FAKE_DOVIRIR_API int __cdecl FakeDovirirCallCount(void);
FAKE_DOVIRIR_API const struct FakeDovirirCall* __cdecl FakeDovirirCallAt(int index);
// Number of recorded calls of one ordinal, and the last such call (or NULL).
FAKE_DOVIRIR_API int __cdecl FakeDovirirCountOf(int ordinal);
FAKE_DOVIRIR_API const struct FakeDovirirCall* __cdecl FakeDovirirLastOf(int ordinal);
FAKE_DOVIRIR_API void __cdecl FakeDovirirClearCalls(void);

#ifdef __cplusplus
}
#endif

#endif
