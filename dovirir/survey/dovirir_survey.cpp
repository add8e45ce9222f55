// The hardware survey: every answer comes from the running machine through
// Win32. Removable media are never touched: a drive's kind comes from
// GetDriveTypeA alone, and only fixed disks are asked for their size.
#include "dovirir/module/dovirir_internal.h"
#include "dovirir/module/dovirir_state.h"
#include "dovirir_survey_text.h"
#include "supportlib/dovirir.h"

namespace {

static_assert(DV_KIND_UNKNOWN == DRIVE_UNKNOWN && DV_KIND_NO_ROOT_DIR == DRIVE_NO_ROOT_DIR &&
                  DV_KIND_REMOVABLE == DRIVE_REMOVABLE && DV_KIND_FIXED == DRIVE_FIXED &&
                  DV_KIND_REMOTE == DRIVE_REMOTE && DV_KIND_CDROM == DRIVE_CDROM &&
                  DV_KIND_RAMDISK == DRIVE_RAMDISK,
              "drive kinds follow GetDriveTypeA");

const char LibraryVersionText[] = "DOVIRIR 1.0";

int IsX86(WORD architecture) {
    return architecture == PROCESSOR_ARCHITECTURE_INTEL || architecture == PROCESSOR_ARCHITECTURE_AMD64;
}

const char* ArchitectureName(WORD architecture) {
    switch (architecture) {
        case PROCESSOR_ARCHITECTURE_INTEL:
            return "x86";
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "x64";
        case PROCESSOR_ARCHITECTURE_ARM:
            return "ARM";
        case PROCESSOR_ARCHITECTURE_IA64:
            return "IA-64";
        case 12:
            return "ARM64";  // PROCESSOR_ARCHITECTURE_ARM64, not in every SDK
        default:
            return "unknown architecture";
    }
}

unsigned long long TotalMemoryKb(void) {
    MEMORYSTATUSEX status;
    ZeroMemory(&status, sizeof status);
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        return status.ullTotalPhys / 1024;
    }
    MEMORYSTATUS legacy;
    ZeroMemory(&legacy, sizeof legacy);
    legacy.dwLength = sizeof legacy;
    GlobalMemoryStatus(&legacy);
    return legacy.dwTotalPhys / 1024;
}

// Reads the DOS device list (the drive letters "C:"... and the serial and
// parallel ports COM1, LPT1...), asked for in growing buffers. Returns 0 when
// it cannot be read.
int ReadDosDevices(DosDevices* devices) {
    devices->driveMask = 0;
    devices->serialPorts = 0;
    devices->parallelPorts = 0;
    DWORD size = 16384;
    for (int attempt = 0; attempt < 6; ++attempt, size *= 2) {
        char* names = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
        if (names == NULL) {
            return 0;
        }
        DWORD length = QueryDosDeviceA(NULL, names, size);
        DWORD error = GetLastError();
        if (length != 0) {
            devices->driveMask = DriveMaskFromNames(names, length);
            devices->serialPorts = CountNumberedNames(names, length, "COM");
            devices->parallelPorts = CountNumberedNames(names, length, "LPT");
        }
        HeapFree(GetProcessHeap(), 0, names);
        if (length != 0 || error != ERROR_INSUFFICIENT_BUFFER) {
            return length != 0;
        }
    }
    return 0;
}

// One survey walks the drives one by one and then asks for the two port
// counts. Everything it needs comes from one reading of the DOS device list
// at the start of the walk (TalyNextDrive(-1)), instead of a reading of the
// drive mask for every call and of the list for each count:
// - the walk and the TalyDriveInfo calls inside it use the drive letters of
//   that reading, until the walk reports its end; calls outside a walk read
//   the mask afresh (GetLogicalDrives, also when the list cannot be read);
// - each port count of that reading is taken once, by the first call for it
//   within a second; any other call reads the list again.
// The saved answers are module state (dovirir_state.h).
enum { SAVED_PORT_COUNT_MS = 1000 };

void StartWalk(void) {
    if (ReadDosDevices(&surveySnapshot.devices)) {
        surveySnapshot.driveMask = surveySnapshot.devices.driveMask;
        surveySnapshot.serialSaved = 1;
        surveySnapshot.parallelSaved = 1;
        surveySnapshot.readAt = GetTickCount();
    } else {
        surveySnapshot.driveMask = GetLogicalDrives();
        surveySnapshot.serialSaved = 0;
        surveySnapshot.parallelSaved = 0;
    }
    surveySnapshot.walking = 1;
}

DWORD DriveMask(void) { return surveySnapshot.walking ? surveySnapshot.driveMask : GetLogicalDrives(); }

long PortCount(long selector) {
    int* saved =
        selector == DOVIRIR_DEVICES_SERIAL ? &surveySnapshot.serialSaved : &surveySnapshot.parallelSaved;
    if (!*saved || GetTickCount() - surveySnapshot.readAt >= SAVED_PORT_COUNT_MS) {
        DosDevices fresh;
        if (!ReadDosDevices(&fresh)) {
            return 0;
        }
        return selector == DOVIRIR_DEVICES_SERIAL ? fresh.serialPorts : fresh.parallelPorts;
    }
    *saved = 0;
    return selector == DOVIRIR_DEVICES_SERIAL ? surveySnapshot.devices.serialPorts
                                              : surveySnapshot.devices.parallelPorts;
}

typedef LONG(WINAPI* RtlGetVersionProc)(OSVERSIONINFOW*);

// The version of the running Windows: RtlGetVersion tells the truth where
// GetVersionExA answers for the version a program declares it supports.
void WindowsVersion(DWORD* major, DWORD* minor, DWORD* build) {
    *major = *minor = *build = 0;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    RtlGetVersionProc rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionProc>(GetProcAddress(ntdll, "RtlGetVersion")) : NULL;
    if (rtlGetVersion != NULL) {
        OSVERSIONINFOW info;
        ZeroMemory(&info, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        if (rtlGetVersion(&info) == 0) {
            *major = info.dwMajorVersion;
            *minor = info.dwMinorVersion;
            *build = info.dwBuildNumber;
            return;
        }
    }
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExA(&info)) {
        *major = info.dwMajorVersion;
        *minor = info.dwMinorVersion;
        *build = info.dwBuildNumber & 0xFFFF;
    }
}

}  // namespace

extern "C" {

// Processor bits (0x10 80286, 0x20 80386, 0x40 80486, 0x80 Pentium-class or
// later, 0x02 anything else) plus 0x01 when floating point runs on a
// coprocessor rather than in software.
LONG WINAPI TalyCpuType(void) {
    SYSTEM_INFO info;
    ZeroMemory(&info, sizeof info);
    GetSystemInfo(&info);
    int fpuPresent = !IsProcessorFeaturePresent(PF_FLOATING_POINT_EMULATED);
    return CpuTypeBits(IsX86(info.wProcessorArchitecture), info.wProcessorLevel, fpuPresent);
}

// Kilobytes of physical memory: selector 1 the first 640 KB, selector 2 the
// rest; their sum is the machine's memory (clamped to a signed 32-bit
// value). Other selectors give 0.
LONG WINAPI TalyMemoryKb(LONG selector) { return MemoryPartKb(TotalMemoryKb(), selector); }

// Display adapter bits from the screen's size and colour depth: 0x20 VGA
// for a colour screen of at least 640 x 480.
LONG WINAPI TalyVideoType(void) {
    long width = 0;
    long height = 0;
    long bits = 0;
    HDC screen = GetDC(NULL);
    if (screen != NULL) {
        width = GetDeviceCaps(screen, HORZRES);
        height = GetDeviceCaps(screen, VERTRES);
        bits = static_cast<long>(GetDeviceCaps(screen, BITSPIXEL)) * GetDeviceCaps(screen, PLANES);
        ReleaseDC(NULL, screen);
    }
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        bits = 0;
    }
    return VideoTypeBits(width, height, bits);
}

// 0x02 when a mouse is present (Win32 does not tell how it is connected),
// 0x01 when there is none.
LONG WINAPI TalyMouseType(void) {
    return GetSystemMetrics(SM_MOUSEPRESENT) ? DV_MOUSE_PRESENT : DV_MOUSE_NONE;
}

// The next drive (0 is A:) after previous among the logical drives, -1 for
// the first; -1 after the last.
LONG WINAPI TalyNextDrive(LONG previous) {
    if (previous == -1 || !surveySnapshot.walking) {
        StartWalk();
    }
    const LONG next = NextDriveInMask(surveySnapshot.driveMask, previous);
    if (next == -1) {
        surveySnapshot.walking = 0;
    }
    return next;
}

// Type of a drive: 32 for A: or B: when removable (floppy drives, taken as
// 1.44M), 5 a CD drive, 128 a fixed disk with its total size in megabytes
// as detail, 7 any other drive (network, RAM disk, removable beyond B:).
// The detail is 0 except for fixed disks. Returns 0, or 1 (type 0,
// detail 0) for a drive number outside A: to Z: or a drive that is not there.
LONG WINAPI TalyDriveInfo(LONG drive, LONG* type, LONG* detail) {
    LONG driveType = 0;
    LONG driveDetail = 0;
    LONG result = 1;
    if (drive >= 0 && drive < DV_DRIVE_COUNT && (DriveMask() & (1UL << drive))) {
        char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
        UINT kind = GetDriveTypeA(root);
        driveType = DriveTypeForKind(kind, drive);
        if (kind == DRIVE_FIXED) {
            ULARGE_INTEGER totalBytes;
            totalBytes.QuadPart = 0;
            if (GetDiskFreeSpaceExA(root, NULL, &totalBytes, NULL)) {
                driveDetail = MegabytesFromBytes(totalBytes.QuadPart);
            }
        }
        result = 0;
    }
    if (type != NULL) {
        *type = driveType;
    }
    if (detail != NULL) {
        *detail = driveDetail;
    }
    return result;
}

// Selector 2: the serial (COM) ports the system defines; selector 1: the
// parallel (LPT) ports. At most 99999; other selectors give 0.
LONG WINAPI TalyDeviceCount(LONG selector) {
    if (selector == DOVIRIR_DEVICES_SERIAL || selector == DOVIRIR_DEVICES_PARALLEL) {
        return PortCount(selector);
    }
    return 0;
}

// The processor architecture, x86 family and model, and the number of
// processors, such as "x64, family 6 model 158, 8 CPUs", cut to maxChars
// characters. Returns the number of characters stored.
LONG WINAPI TalySystemString(char* buffer, LONG maxChars) {
    if (buffer == NULL || maxChars < 0) {
        return 0;
    }
    SYSTEM_INFO info;
    ZeroMemory(&info, sizeof info);
    GetNativeSystemInfo(&info);
    long family = 0;
    long model = 0;
    if (IsX86(info.wProcessorArchitecture)) {
        family = info.wProcessorLevel;
        model = info.wProcessorRevision >> 8;
    }
    char text[128];
    ComposeSystemString(text, sizeof text, ArchitectureName(info.wProcessorArchitecture), family, model,
                        info.dwNumberOfProcessors);
    return CopyTextBounded(buffer, maxChars, text);
}

// Selector 2: the Windows version, such as "Windows 10.0 (build 19045)";
// selector 1: the library's own version, "DOVIRIR 1.0"; other selectors an
// empty text. Cut to maxChars characters; returns the number stored.
LONG WINAPI TalyVersionString(LONG selector, char* buffer, LONG maxChars) {
    if (buffer == NULL || maxChars < 0) {
        return 0;
    }
    char text[64];
    text[0] = '\0';
    if (selector == DOVIRIR_VERSION_WINDOWS) {
        DWORD major, minor, build;
        WindowsVersion(&major, &minor, &build);
        ComposeWindowsVersion(text, sizeof text, major, minor, build);
    } else if (selector == DOVIRIR_VERSION_LIBRARY) {
        CopyTextBounded(text, sizeof text - 1, LibraryVersionText);
    }
    return CopyTextBounded(buffer, maxChars, text);
}

}  // extern "C"
