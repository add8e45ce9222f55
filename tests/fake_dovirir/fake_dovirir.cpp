// The scripted DOVIRIR double (see fake_dovirir.h).
#define DOVIRIR_BUILDING
#define FAKE_DOVIRIR_BUILDING
#include "fake_dovirir.h"

#include <stdio.h>
#include <string.h>

#include "supportlib/dovirir.h"

static FakeDovirirScript script;
static FakeDovirirCall calls[FAKE_MAX_CALLS];
static int callCount = 0;
// Set by TalyCancelSend and cleared when TalySendFile starts, so a cancel counts only for the send
// in progress.
static int cancelSeen = 0;

// Stores a NULL source as an empty string and cuts a long one to capacity - 1 characters, so the
// destination always ends in a terminator.
static void Copy(char* destination, size_t capacity, const char* source) {
    if (source == NULL) {
        destination[0] = '\0';
        return;
    }
    snprintf(destination, capacity, "%s", source);
}

// A text as a broken library leaves it: every one of the bytes given filled
// from text (repeated), no terminator.
static void FillUnterminated(char* buffer, size_t bytes, const char* text) {
    // With "TF" and 5 bytes the buffer becomes TFTFT. An empty text has nothing to repeat, so 'T'
    // fills the buffer instead.
    const size_t length = text[0] != '\0' ? strlen(text) : 1;
    for (size_t i = 0; i < bytes; ++i) {
        buffer[i] = text[0] != '\0' ? text[i % length] : 'T';
    }
}

// Callers write through the result without testing it, so this never returns NULL. Once all
// FAKE_MAX_CALLS slots are used, the last slot is handed out again and the count stays put, which
// keeps writes inside the array.
static FakeDovirirCall* Record(int ordinal) {
    if (callCount >= FAKE_MAX_CALLS) {
        return &calls[FAKE_MAX_CALLS - 1];
    }
    FakeDovirirCall* call = &calls[callCount++];
    // Slots are reused after a reset or a clear. Zeroing here keeps old texts, file bytes and
    // flags out of the new record, and it is why the Taly functions fill in only the fields they
    // use.
    memset(call, 0, sizeof *call);
    call->ordinal = ordinal;
    return call;
}

static void CaptureFile(FakeDovirirCall* call, const char* path) {
    // Sharing both read and write lets the capture succeed while another handle still has the file
    // open for writing, provided that handle shares reading.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        // The slot was zeroed by Record, so a failed open leaves fileExisted and fileBytes at 0.
        return;
    }
    call->fileExisted = 1;
    DWORD read = 0;
    // At most FAKE_FILE_BYTES are kept. A longer file yields its first 8192 bytes, and fileBytes
    // then equals that limit.
    if (ReadFile(file, call->file, FAKE_FILE_BYTES, &read, NULL)) {
        call->fileBytes = static_cast<int>(read);
    }
    CloseHandle(file);
}

extern "C" void __cdecl FakeDovirirReset(void) {
    // Zeroing covers what is not set below: no hook, no progress steps, no pumping, no reporting
    // after a cancel, and terminated texts.
    memset(&script, 0, sizeof script);
    snprintf(script.codePrefix, sizeof script.codePrefix, "%s", "TF");
    script.cpuType = 0x41;
    script.memoryKb1 = 640;
    script.memoryKb2 = 384;
    script.videoType = 0x20;
    script.driveCount = 3;
    script.driveNumber[0] = 0;
    script.driveType[0] = DOVIRIR_DRIVE_1440K;
    script.driveDetail[0] = 0;
    script.driveNumber[1] = 2;
    script.driveType[1] = DOVIRIR_DRIVE_HARD_DISK;
    script.driveDetail[1] = 540;
    script.driveNumber[2] = 3;
    script.driveType[2] = DOVIRIR_DRIVE_CD;
    script.driveDetail[2] = 0;
    script.deviceCount1 = 1;
    script.deviceCount2 = 2;
    script.mouseType = 0x20;
    snprintf(script.systemString, sizeof script.systemString, "%s", "Test machine");
    snprintf(script.versionString1, sizeof script.versionString1, "%s", "DOS 6.22");
    snprintf(script.versionString2, sizeof script.versionString2, "%s", "Windows 3.11");
    script.sendResult = 0;
    script.cancelledResult = DOVIRIR_ERR_USER_ABORT;
    script.printResult = 0;
    // Only the count goes back to zero. The old records stay in the array until Record overwrites
    // them, so a pointer obtained earlier from FakeDovirirCallAt may later show a different call.
    callCount = 0;
    cancelSeen = 0;
}

// Hands out the live script, not a copy: a change applies from the next Taly call, and even during
// a send when made from the hook.
extern "C" FakeDovirirScript* __cdecl FakeDovirirGetScript(void) { return &script; }
extern "C" int __cdecl FakeDovirirCallCount(void) { return callCount; }
extern "C" const FakeDovirirCall* __cdecl FakeDovirirCallAt(int index) {
    return (index >= 0 && index < callCount) ? &calls[index] : NULL;
}
extern "C" int __cdecl FakeDovirirCountOf(int ordinal) {
    int n = 0;
    for (int i = 0; i < callCount; ++i) {
        // The comparison yields 1 or 0, so the sum is the number of matches.
        n += calls[i].ordinal == ordinal;
    }
    return n;
}
extern "C" const FakeDovirirCall* __cdecl FakeDovirirLastOf(int ordinal) {
    // Searches from the newest record backwards, so the first match is the latest call of that
    // ordinal.
    for (int i = callCount - 1; i >= 0; --i) {
        if (calls[i].ordinal == ordinal) {
            return &calls[i];
        }
    }
    return NULL;
}
extern "C" void __cdecl FakeDovirirClearCalls(void) { callCount = 0; }

extern "C" LONG WINAPI TalyCodePrefix(char* codePrefix) {
    // Pointers are stored as LONG, which holds a whole pointer only in a 32-bit build.
    Record(DOVIRIR_ORD_CODE_PREFIX)->args[0] = reinterpret_cast<LONG>(codePrefix);
    if (script.unterminatedTexts) {
        FillUnterminated(codePrefix, DOVIRIR_CODE_PREFIX_BYTES, script.codePrefix);
        return 0;
    }
    snprintf(codePrefix, DOVIRIR_CODE_PREFIX_BYTES, "%s", script.codePrefix);
    return 0;
}
extern "C" LONG WINAPI TalyCpuType(void) {
    Record(DOVIRIR_ORD_CPU_TYPE);
    return script.cpuType;
}
extern "C" LONG WINAPI TalyMemoryKb(LONG selector) {
    Record(DOVIRIR_ORD_MEMORY_KB)->args[0] = selector;
    return selector == 1 ? script.memoryKb1 : selector == 2 ? script.memoryKb2 : 0;
}
extern "C" LONG WINAPI TalyVideoType(void) {
    Record(DOVIRIR_ORD_VIDEO_TYPE);
    return script.videoType;
}
extern "C" LONG WINAPI TalyNextDrive(LONG previous) {
    Record(DOVIRIR_ORD_NEXT_DRIVE)->args[0] = previous;
    int next = 0;
    // -1 asks for the first drive. With the default drives 0, 2 and 3, the walk goes -1, 0, 2, 3
    // and then -1 again as the end mark.
    if (previous != -1) {
        // Starting from the count makes an unknown previous drive end the walk, just as the last
        // one does. Drive numbers in a script must differ: the search stops at the first match, so
        // a repeated number would send the walk round in a loop.
        next = script.driveCount;
        for (int i = 0; i < script.driveCount; ++i) {
            if (script.driveNumber[i] == previous) {
                next = i + 1;
                break;
            }
        }
    }
    return next < script.driveCount ? script.driveNumber[next] : -1;
}
extern "C" LONG WINAPI TalyDriveInfo(LONG drive, LONG* type, LONG* detail) {
    FakeDovirirCall* call = Record(DOVIRIR_ORD_DRIVE_INFO);
    call->args[0] = drive;
    for (int i = 0; i < script.driveCount; ++i) {
        if (script.driveNumber[i] == drive) {
            *type = script.driveType[i];
            *detail = script.driveDetail[i];
            return 0;
        }
    }
    *type = 0;
    *detail = 0;
    // A drive missing from the script gives 1 with both outputs zeroed, against 0 for one that is
    // listed.
    return 1;
}
extern "C" LONG WINAPI TalyDeviceCount(LONG selector) {
    Record(DOVIRIR_ORD_DEVICE_COUNT)->args[0] = selector;
    return selector == 1 ? script.deviceCount1 : selector == 2 ? script.deviceCount2 : 0;
}
extern "C" LONG WINAPI TalyMouseType(void) {
    Record(DOVIRIR_ORD_MOUSE_TYPE);
    return script.mouseType;
}
extern "C" LONG WINAPI TalySystemString(char* buffer, LONG maxChars) {
    FakeDovirirCall* call = Record(DOVIRIR_ORD_SYSTEM_STRING);
    call->args[0] = reinterpret_cast<LONG>(buffer);
    call->args[1] = maxChars;
    if (script.unterminatedTexts) {
        // maxChars leaves out the terminator, so the buffer holds maxChars + 1 bytes. This fills
        // all of them and returns that size, where the normal path returns 0.
        FillUnterminated(buffer, static_cast<size_t>(maxChars) + 1, script.systemString);
        return maxChars + 1;
    }
    snprintf(buffer, static_cast<size_t>(maxChars) + 1, "%s", script.systemString);
    return 0;
}
extern "C" LONG WINAPI TalyVersionString(LONG selector, char* buffer, LONG maxChars) {
    FakeDovirirCall* call = Record(DOVIRIR_ORD_VERSION_STRING);
    call->args[0] = selector;
    call->args[1] = reinterpret_cast<LONG>(buffer);
    call->args[2] = maxChars;
    // Selector 2 picks the second text, and every other value falls back to the first.
    const char* text = selector == 2 ? script.versionString2 : script.versionString1;
    if (script.unterminatedTexts) {
        FillUnterminated(buffer, static_cast<size_t>(maxChars) + 1, text);
        return maxChars + 1;
    }
    snprintf(buffer, static_cast<size_t>(maxChars) + 1, "%s", text);
    return 0;
}
extern "C" LONG WINAPI TalyPrepareSend(LONG mode) {
    Record(DOVIRIR_ORD_PREPARE_SEND)->args[0] = mode;
    return 0;
}
extern "C" LONG WINAPI TalyCancelSend(void) {
    Record(DOVIRIR_ORD_CANCEL_SEND);
    cancelSeen = 1;
    return 0;
}
extern "C" LONG WINAPI TalyStatusText(LONG code, char* buffer) {
    Record(DOVIRIR_ORD_STATUS_TEXT)->args[0] = code;
    if (script.unterminatedTexts) {
        FillUnterminated(buffer, DOVIRIR_STATUS_TEXT_BYTES, "Status without end ");
        return DOVIRIR_STATUS_TEXT_BYTES;
    }
    snprintf(buffer, DOVIRIR_STATUS_TEXT_BYTES, "Status %ld", static_cast<long>(code));
    return 0;
}

static void PumpMessages(void) {
    MSG message;
    // Empties the calling thread's queue without waiting, so a send with nothing pending goes
    // straight on.
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

extern "C" LONG WINAPI TalySendFile(HINSTANCE instance, HWND owner, TalyProgressProc progress, LONG arg4,
                                    const char* recordFilePath, const char* dialString, const char* productId,
                                    LONG arg8, LONG arg9, LONG arg10, LONG arg11, LONG arg12, LONG arg13,
                                    LONG arg14) {
    FakeDovirirCall* call = Record(DOVIRIR_ORD_SEND_FILE);
    const LONG args[14] = {reinterpret_cast<LONG>(instance),
                           reinterpret_cast<LONG>(owner),
                           reinterpret_cast<LONG>(progress),
                           arg4,
                           reinterpret_cast<LONG>(recordFilePath),
                           reinterpret_cast<LONG>(dialString),
                           reinterpret_cast<LONG>(productId),
                           arg8,
                           arg9,
                           arg10,
                           arg11,
                           arg12,
                           arg13,
                           arg14};
    // The array has the same 14 LONGs as the record's args, in parameter order.
    memcpy(call->args, args, sizeof args);
    Copy(call->text1, sizeof call->text1, recordFilePath);
    Copy(call->text2, sizeof call->text2, dialString);
    Copy(call->text3, sizeof call->text3, productId);
    // Taken before any progress is reported, so nothing the hook or callback does to the file can
    // alter the captured bytes.
    CaptureFile(call, recordFilePath);

    cancelSeen = 0;
    for (int step = 0; step < script.progressCount && step < FAKE_MAX_PROGRESS; ++step) {
        if (script.pumpMessages) {
            PumpMessages();
        }
        // The hook runs after pending messages and before the progress call, so it sees the window
        // as the previous step left it.
        if (script.sendHook != NULL) {
            script.sendHook(step, script.progressCode[step], script.sendHookContext);
        }
        if (progress != NULL) {
            progress(script.progressCode[step]);
        }
        // Tested after the progress call, so a cancel raised by a message, the hook or the
        // callback still lets the current step report. With 3 steps and a cancel in the hook at
        // step 1, steps 0 and 1 are reported and step 2 is not.
        if (cancelSeen && !script.keepReportingAfterCancel) {
            break;
        }
    }
    if (script.sendHook != NULL) {
        // Runs after a cancelled send too, still with step equal to progressCount. The flag is
        // read afterwards, so a cancel made in this last hook also changes the result.
        script.sendHook(script.progressCount, -1, script.sendHookContext);
    }
    return cancelSeen ? script.cancelledResult : script.sendResult;
}

#ifndef FAKE_DOVIRIR_OLDER
// The call's one argument is recorded as given, in args[0].
extern "C" void WINAPI TalySetDisclosure(LONG answer) {
    Record(DOVIRIR_ORD_SET_DISCLOSURE)->args[0] = answer;
}
#endif

extern "C" LONG WINAPI TalyPrintFile(const char* path, LONG mode) {
    FakeDovirirCall* call = Record(DOVIRIR_ORD_PRINT_FILE);
    call->args[0] = reinterpret_cast<LONG>(path);
    call->args[1] = mode;
    Copy(call->text1, sizeof call->text1, path);
    CaptureFile(call, path);
    return script.printResult;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Defaults are in place as soon as the library is loaded. Thread attaches are ignored, so
        // a new thread cannot wipe a script that a test has set.
        FakeDovirirReset();
    }
    return TRUE;
}
