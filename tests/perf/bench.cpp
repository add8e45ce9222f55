// The benchmark of the first screen, the survey and the modules' sizes,
// printed side by side in one run (tools/bench.sh). Not a test: it reports
// figures and whether they meet their goals.
//
//   first screen  Tallyform_Register until the welcome screen receives
//                 WM_INITDIALOG, against a bare DialogBoxParamA of the same
//                 template from the same module, in the same process; the
//                 median of 100 of each, taken in turns
//   survey        every call the registration makes into DOVIRIR.dll for
//                 one survey, on the drives this machine has, median of 100;
//                 with the library's calls of the system's drive and device
//                 functions per survey
//   size          the files of both modules as shipped
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "import_counter.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "tallyform.h"

namespace {

// The first 5 rounds of each loop run but are not recorded, so first-use costs such as loading
// pages stay out of the medians. Each loop makes 105 rounds and keeps 100 samples.
enum { ROUNDS = 100, WARM_UP = 5 };

// Ticks per second. MsSince divides by it, so main fills it before timing starts.
LARGE_INTEGER frequency;
// Set immediately before each dialog is started; the hook measures from it.
LARGE_INTEGER startedAt;
// Written by the hook and kept until the next WM_INITDIALOG, so main copies it as soon as each
// modal call returns.
double lastMs = 0;
// The command id the hook posts to close the dialog. It has to be set before the dialog starts,
// because the call that shows it does not return until it is closed.
int closeWith = 0;

double MsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// Notes the moment a dialog is handed WM_INITDIALOG and closes it again.
LRESULT CALLBACK WatchInitDialog(int code, WPARAM wParam, LPARAM lParam) {
    // A WH_CALLWNDPROC hook runs before the window procedure gets the message, so the time leaves
    // out the dialog's own handling of WM_INITDIALOG.
    if (code == HC_ACTION) {
        const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message->message == WM_INITDIALOG) {
            lastMs = MsSince(startedAt);
            // Posted, not sent: the command waits in the queue until initialization is over and
            // the modal loop fetches it. Sent from here, it would reach the dialog before
            // WM_INITDIALOG does.
            PostMessageA(message->hwnd, WM_COMMAND, MAKEWPARAM(closeWith, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// Does the least a dialog can do, so that the bare time is the cost of the template itself. A
// WM_COMMAND ends it, which is how the hook's posted IDCANCEL closes it.
INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Sorts its own copy, so the caller's samples keep their order. For an even count it takes the
// upper of the two middle values: with 100 samples, element 50 counted from 0. No samples give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Survey calls, in the order and with the arguments the registration uses.
void RunSurvey() {
    char text[64];
    TalyCpuType();
    TalyMemoryKb(1);
    TalyMemoryKb(2);
    TalyVideoType();
    // -1 both starts the enumeration and marks its end. The counter n stops the loop after 32
    // drives even if the library never returns -1.
    for (LONG drive = TalyNextDrive(-1), n = 0; drive != -1 && n < 32; drive = TalyNextDrive(drive), ++n) {
        LONG type = 0;
        LONG detail = 0;
        TalyDriveInfo(drive, &type, &detail);
    }
    TalyDeviceCount(2);
    TalyDeviceCount(1);
    TalyMouseType();
    // The buffer is reused and its contents ignored, since only the time and the system calls of
    // the survey matter.
    TalySystemString(text, DOVIRIR_SYSTEM_STRING_CHARS);
    TalyVersionString(1, text, DOVIRIR_VERSION_STRING_CHARS);
    TalyVersionString(2, text, DOVIRIR_VERSION_STRING_CHARS);
}

// Calls of the system's drive and device functions by DOVIRIR.dll.
struct SystemCalls {
    long logicalDrives, dosDevices, driveType, diskFreeSpace, volumeInformation, createFile;
};
SystemCalls calls;

typedef DWORD(WINAPI* GetLogicalDrivesProc)(void);
typedef DWORD(WINAPI* QueryDosDeviceProc)(LPCSTR, LPSTR, DWORD);
typedef UINT(WINAPI* GetDriveTypeProc)(LPCSTR);
typedef BOOL(WINAPI* GetDiskFreeSpaceExProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
// The original addresses that RedirectImport hands back. The counting functions forward through
// them, so they must be filled before RunSurvey is timed. One stays NULL when the import is
// absent, but then its counting function was not installed either.
GetLogicalDrivesProc realGetLogicalDrives;
QueryDosDeviceProc realQueryDosDevice;
GetDriveTypeProc realGetDriveType;
GetDiskFreeSpaceExProc realGetDiskFreeSpaceEx;

// Takes the place of an import table entry, so its signature and calling convention must match the
// real function exactly. Only DOVIRIR.dll's table is redirected; calls made by this program itself
// are not counted.
DWORD WINAPI CountGetLogicalDrives(void) {
    ++calls.logicalDrives;
    return realGetLogicalDrives();
}
DWORD WINAPI CountQueryDosDevice(LPCSTR name, LPSTR buffer, DWORD size) {
    ++calls.dosDevices;
    return realQueryDosDevice(name, buffer, size);
}
UINT WINAPI CountGetDriveType(LPCSTR root) {
    ++calls.driveType;
    return realGetDriveType(root);
}
BOOL WINAPI CountGetDiskFreeSpaceEx(LPCSTR root, PULARGE_INTEGER a, PULARGE_INTEGER b, PULARGE_INTEGER c) {
    ++calls.diskFreeSpace;
    return realGetDiskFreeSpaceEx(root, a, b, c);
}

// Returns the low 32 bits of the size, or -1 when the attributes cannot be read.
long FileBytes(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return -1;
    }
    return static_cast<long>(data.nFileSizeLow);
}

const char* KindName(UINT kind) {
    switch (kind) {
        case DRIVE_REMOVABLE:
            return "removable";
        case DRIVE_FIXED:
            return "fixed";
        case DRIVE_REMOTE:
            return "network";
        case DRIVE_CDROM:
            return "CD";
        case DRIVE_RAMDISK:
            return "RAM disk";
        default:
            return "other";
    }
}

}  // namespace

int main() {
    QueryPerformanceFrequency(&frequency);
    HMODULE talyfrm2 = GetModuleHandleA("TALYFRM2.dll");
    HMODULE dovirir = GetModuleHandleA("DOVIRIR.dll");
    if (talyfrm2 == NULL || dovirir == NULL) {
        fprintf(stderr, "bench: TALYFRM2.dll and DOVIRIR.dll must be loaded\n");
        return 2;
    }
    HWND host = CreateWindowExA(0, "STATIC", "Benchmark host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL,
                                NULL, GetModuleHandleA(NULL), NULL);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchInitDialog, NULL, GetCurrentThreadId());

    // --- First screen ---
    std::vector<double> full;
    std::vector<double> bare;
    for (int round = 0; round < WARM_UP + ROUNDS; ++round) {
        RegCounters counters;
        LONG registered = 0;
        closeWith = ID_REGISTER_LATER;
        QueryPerformanceCounter(&startedAt);
        Tallyform_Register(host, 1, 0, 0, &counters, &registered);
        const double fullMs = lastMs;

        closeWith = IDCANCEL;
        QueryPerformanceCounter(&startedAt);
        DialogBoxParamA(talyfrm2, MAKEINTRESOURCEA(DLG_WELCOME), host, BareDialogProc, 0);
        const double bareMs = lastMs;
        if (round >= WARM_UP) {
            full.push_back(fullMs);
            bare.push_back(bareMs);
        }
    }
    UnhookWindowsHookEx(hook);
    const double fullMedian = Median(full);
    const double bareMedian = Median(bare);
    const double ratio = bareMedian > 0 ? fullMedian / bareMedian : 0;

    // --- Survey ---
    realGetLogicalDrives = reinterpret_cast<GetLogicalDrivesProc>(RedirectImport(
        dovirir, "KERNEL32.dll", "GetLogicalDrives", reinterpret_cast<void*>(CountGetLogicalDrives)));
    realQueryDosDevice = reinterpret_cast<QueryDosDeviceProc>(RedirectImport(
        dovirir, "KERNEL32.dll", "QueryDosDeviceA", reinterpret_cast<void*>(CountQueryDosDevice)));
    realGetDriveType = reinterpret_cast<GetDriveTypeProc>(
        RedirectImport(dovirir, "KERNEL32.dll", "GetDriveTypeA", reinterpret_cast<void*>(CountGetDriveType)));
    realGetDiskFreeSpaceEx = reinterpret_cast<GetDiskFreeSpaceExProc>(RedirectImport(
        dovirir, "KERNEL32.dll", "GetDiskFreeSpaceExA", reinterpret_cast<void*>(CountGetDiskFreeSpaceEx)));
    // Another DOVIRIR.dll (the scripted double) may not import them: its
    // calls are then not counted.
    const bool counted =
        realGetLogicalDrives && realQueryDosDevice && realGetDriveType && realGetDiskFreeSpaceEx;
    std::vector<double> survey;
    for (int round = 0; round < WARM_UP + ROUNDS; ++round) {
        if (round == WARM_UP) {
            calls = SystemCalls();
        }
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        RunSurvey();
        if (round >= WARM_UP) {
            survey.push_back(MsSince(start));
        }
    }
    const double surveyMedian = Median(survey);

    char drives[200] = "";
    int driveCount = 0;
    int removableOrNetwork = 0;
    const DWORD mask = GetLogicalDrives();
    for (int drive = 0; drive < 26; ++drive) {
        if (mask & (1UL << drive)) {
            char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
            const UINT kind = GetDriveTypeA(root);
            removableOrNetwork += kind == DRIVE_REMOVABLE || kind == DRIVE_REMOTE;
            char entry[32];
            sprintf(entry, "%s%c: %s", driveCount ? ", " : "", 'A' + drive, KindName(kind));
            strcat(drives, entry);
            ++driveCount;
        }
    }

    // --- Sizes ---
    char directory[MAX_PATH];
    GetModuleFileNameA(talyfrm2, directory, MAX_PATH);
    *strrchr(directory, '\\') = '\0';
    char path[MAX_PATH];
    sprintf(path, "%s\\TALYFRM2.dll", directory);
    const long talyfrm2Bytes = FileBytes(path);
    sprintf(path, "%s\\DOVIRIR.dll", directory);
    const long dovirirBytes = FileBytes(path);

    printf("%-14s %-44s %12s %12s\n", "what", "", "measured", "goal");
    printf("%-14s %-44s %9.3f ms\n", "first screen", "Tallyform_Register to WM_INITDIALOG (median)",
           fullMedian);
    printf("%-14s %-44s %9.3f ms\n", "", "bare DialogBoxParamA of template 103", bareMedian);
    printf("%-14s %-44s %11.2fx %11s  %s\n", "", "ratio", ratio, "<= 1.20x",
           ratio <= 1.2 ? "met" : "NOT MET");
    printf("%-14s %-44s %9.3f ms %9s  %s\n", "survey", "all calls of one survey (median)", surveyMedian,
           driveCount >= 6 ? "< 1 ms" : "", driveCount >= 6 ? (surveyMedian < 1.0 ? "met" : "NOT MET") : "");
    printf("%-14s drives (%d, %d removable or network): %s\n", "", driveCount, removableOrNetwork, drives);
    if (counted) {
        printf(
            "%-14s per survey: GetLogicalDrives %.1f, QueryDosDeviceA %.1f, GetDriveTypeA %.1f, "
            "GetDiskFreeSpaceExA %.1f (fixed disks only)\n",
            "", calls.logicalDrives / double(ROUNDS), calls.dosDevices / double(ROUNDS),
            calls.driveType / double(ROUNDS), calls.diskFreeSpace / double(ROUNDS));
    }
    printf("%-14s %-44s %9ld B  %9ld B  %s\n", "size", "TALYFRM2.dll", talyfrm2Bytes, 48L * 1024,
           talyfrm2Bytes <= 48L * 1024 ? "met" : "NOT MET");
    printf("%-14s %-44s %9ld B  %9ld B  %s\n", "", "DOVIRIR.dll", dovirirBytes, 64L * 1024,
           dovirirBytes <= 64L * 1024 ? "met" : "NOT MET");
    DestroyWindow(host);
    return 0;
}
