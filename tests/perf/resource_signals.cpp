#include "resource_signals.h"

#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>

#include <vector>

namespace {

// The system handle list: entries of every process's handles.
struct HandleEntry {
    // Only this field is read; the others are there to give each entry its right size, so that
    // indexing lands on the next one.
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
struct HandleList {
    ULONG count;
    // Declared with one element, but count entries follow in the buffer.
    HandleEntry entries[1];
};
typedef LONG(WINAPI* NtQuerySystemInformationProc)(ULONG, PVOID, ULONG, PULONG);
const ULONG SYSTEM_HANDLE_INFORMATION = 16;
const LONG INFO_LENGTH_MISMATCH = static_cast<LONG>(0xC0000004);

long CountHandles() {
    static NtQuerySystemInformationProc query = reinterpret_cast<NtQuerySystemInformationProc>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation"));
    if (query == NULL) {
        return -1;
    }
    static std::vector<BYTE> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status =
            query(SYSTEM_HANDLE_INFORMATION, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == INFO_LENGTH_MISMATCH) {
            buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 4096);
            continue;
        }
        if (status != 0) {
            return -1;
        }
        const HandleList* list = reinterpret_cast<const HandleList*>(buffer.data());
        const DWORD pid = GetCurrentProcessId();
        long count = 0;
        for (ULONG i = 0; i < list->count; ++i) {
            count += list->entries[i].ownerPid == pid;
        }
        return count;
    }
    return -1;
}

// The GDI handle table: 65536 entries of 24 bytes, the object type in byte
// 14 of an entry, 0 for a free entry.
const size_t GDI_ENTRIES = 0x10000;
const size_t GDI_ENTRY_BYTES = 24;
const size_t GDI_TYPE_AT = 14;

// The process environment block, by its basic information.
struct BasicInformation {
    LONG exitStatus;
    // The one field used here; the rest keep the layout the system call fills in.
    const BYTE* peb;
    ULONG_PTR affinity;
    LONG priority;
    ULONG_PTR pid;
    ULONG_PTR parentPid;
};
typedef LONG(WINAPI* NtQueryInformationProcessProc)(HANDLE, ULONG, PVOID, ULONG, PULONG);
const size_t PEB_GDI_SHARED_HANDLE_TABLE = 0x94;  // 32-bit layout

long CountGdiObjects() {
#if defined(_M_IX86) || defined(__i386__)
    static NtQueryInformationProcessProc query = reinterpret_cast<NtQueryInformationProcessProc>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess"));
    BasicInformation basic = {};
    if (query == NULL || query(GetCurrentProcess(), 0, &basic, sizeof basic, NULL) != 0 ||
        basic.peb == NULL) {
        return -1;
    }
    const BYTE* table = *reinterpret_cast<const BYTE* const*>(basic.peb + PEB_GDI_SHARED_HANDLE_TABLE);
    if (table == NULL) {
        return -1;
    }
    long count = 0;
    for (size_t i = 0; i < GDI_ENTRIES; ++i) {
        count += table[i * GDI_ENTRY_BYTES + GDI_TYPE_AT] != 0;
    }
    return count;
#else
    return -1;
#endif
}

void CountHeaps(long* blocks, long long* bytes) {
    *blocks = 0;
    *bytes = 0;
    // A fixed array on the stack, so that counting the heaps does not itself allocate from them.
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    // GetProcessHeaps returns the total number of heaps even if it exceeds the array, hence the
    // second bound.
    for (DWORD i = 0; i < count && i < 256; ++i) {
        // The lock keeps other threads from changing the heap during the walk. A heap that cannot
        // be locked is left out of the totals.
        if (!HeapLock(heaps[i])) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry;
        // A NULL lpData tells HeapWalk to start at the first entry.
        entry.lpData = NULL;
        while (HeapWalk(heaps[i], &entry)) {
            // Busy entries are allocated blocks; free ranges and region records are passed over.
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                ++*blocks;
                *bytes += entry.cbData;
            }
        }
        HeapUnlock(heaps[i]);
    }
}

// Steps through the address space from 0, each query starting where the last region ended, until
// VirtualQuery rejects the address. Only committed private memory is added, so loaded images,
// mapped files and merely reserved ranges do not count.
long long CountPrivateBytes() {
    long long bytes = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const BYTE* at = NULL; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
            bytes += info.RegionSize;
        }
        // A region of size 0 would make the loop query the same address again.
        if (info.RegionSize == 0) {
            break;
        }
    }
    return bytes;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId()) {
        ++*reinterpret_cast<long*>(count);
        // EnumChildWindows also visits the children of children, so CountChild needs no recursion.
        // Returning TRUE from either callback keeps its enumeration going.
        EnumChildWindows(window, CountChild, count);
    }
    return TRUE;
}

long CountWindows() {
    long count = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not top-level windows of the desktop.
    for (HWND window = FindWindowExA(HWND_MESSAGE, NULL, NULL, NULL); window != NULL;
         window = FindWindowExA(HWND_MESSAGE, window, NULL, NULL)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        count += pid == GetCurrentProcessId();
    }
    return count;
}

long CountModules() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    long count = 0;
    MODULEENTRY32 entry;
    // Module32First fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Appends a message to failures unless the count rose by at least created and then returned
// exactly to before. With 50 created, 100, 150, 100 passes; 100, 149, 100 and 100, 150, 101 are
// both reported. More than created is accepted.
void Check(std::string* failures, const char* what, long long before, long long during, long long after,
           long long created) {
    char line[200];
    if (before < 0 || during < 0 || after < 0) {
        snprintf(line, sizeof line, "%s: no signal; ", what);
        *failures += line;
        return;
    }
    if (during - before < created || after != before) {
        snprintf(line, sizeof line, "%s: %lld, %lld with %lld more, %lld after freeing them; ", what, before,
                 during, created, after);
        *failures += line;
    }
}

}  // namespace

ResourceCounts CountResources() {
    ResourceCounts counts;
    counts.handles = CountHandles();
    counts.gdiObjects = CountGdiObjects();
    CountHeaps(&counts.heapBlocks, &counts.heapBytes);
    counts.privateBytes = CountPrivateBytes();
    counts.windows = CountWindows();
    counts.modules = CountModules();
    return counts;
}

std::string ProveSignals() {
    std::string failures;
    enum { N = 50 };

    {
        const long before = CountHandles();
        std::vector<HANDLE> events;
        for (int i = 0; i < N; ++i) {
            events.push_back(CreateEventA(NULL, TRUE, FALSE, NULL));
        }
        const long during = CountHandles();
        for (HANDLE event : events) {
            CloseHandle(event);
        }
        Check(&failures, "handles", before, during, CountHandles(), N);
    }
    {
        const long before = CountGdiObjects();
        std::vector<HGDIOBJ> objects;
        for (int i = 0; i < N; ++i) {
            objects.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        }
        const long during = CountGdiObjects();
        for (HGDIOBJ object : objects) {
            DeleteObject(object);
        }
        Check(&failures, "GDI objects", before, during, CountGdiObjects(), N);
    }
    {
        long beforeBlocks = 0;
        long long beforeBytes = 0;
        CountHeaps(&beforeBlocks, &beforeBytes);
        void* blocks[N];  // not on the heap, so only the blocks count
        for (int i = 0; i < N; ++i) {
            blocks[i] = HeapAlloc(GetProcessHeap(), 0, 1000);
        }
        long duringBlocks = 0;
        long long duringBytes = 0;
        CountHeaps(&duringBlocks, &duringBytes);
        for (void* block : blocks) {
            HeapFree(GetProcessHeap(), 0, block);
        }
        long afterBlocks = 0;
        long long afterBytes = 0;
        CountHeaps(&afterBlocks, &afterBytes);
        Check(&failures, "heap blocks", beforeBlocks, duringBlocks, afterBlocks, N);
        Check(&failures, "heap bytes", beforeBytes, duringBytes, afterBytes, N * 1000LL);
    }
    {
        const long long before = CountPrivateBytes();
        const SIZE_T bytes = 4 << 20;
        void* memory = VirtualAlloc(NULL, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        const long long during = CountPrivateBytes();
        VirtualFree(memory, 0, MEM_RELEASE);
        Check(&failures, "private bytes", before, during, CountPrivateBytes(), bytes);
    }
    {
        const long before = CountWindows();
        std::vector<HWND> windows;
        for (int i = 0; i < N / 2; ++i) {
            HWND parent =
                CreateWindowExA(0, "STATIC", "control", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
            CreateWindowExA(0, "STATIC", "child", WS_CHILD, 0, 0, 5, 5, parent, NULL, NULL, NULL);
            windows.push_back(parent);
        }
        const long during = CountWindows();
        for (HWND window : windows) {
            DestroyWindow(window);
        }
        Check(&failures, "windows", before, during, CountWindows(), N);
    }
    {
        const long before = CountModules();
        HMODULE module = LoadLibraryA("msimg32.dll");
        const long during = CountModules();
        if (module != NULL) {
            FreeLibrary(module);
        }
        Check(&failures, "modules", before, during, CountModules(), 1);
    }
    return failures;
}

std::string Describe(const ResourceCounts& c) {
    char text[300];
    snprintf(
        text, sizeof text,
        "handles %ld, GDI objects %ld, heap %ld blocks / %lld bytes, private %lld KB, windows %ld, modules %ld",
        c.handles, c.gdiObjects, c.heapBlocks, c.heapBytes, c.privateBytes / 1024, c.windows, c.modules);
    return text;
}
