#include "api/caller_memory.h"

namespace {

int IsWritableProtection(DWORD protect) {
    if ((protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
        return 0;
    }
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (protect & writable) != 0;
}

}  // namespace

int IsWritableMemory(const void* address, size_t size) {
    if (address == NULL || size == 0) {
        return 0;
    }
    const ULONG_PTR start = reinterpret_cast<ULONG_PTR>(address);
    const ULONG_PTR last = start + (size - 1);
    if (last < start) {
        return 0;  // wraps around the end of the address space
    }
    // One region of equal attributes after the other, until the range is
    // covered.
    ULONG_PTR at = start;
    for (;;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != sizeof region) {
            return 0;
        }
        if (region.State != MEM_COMMIT || !IsWritableProtection(region.Protect)) {
            return 0;
        }
        const ULONG_PTR regionEnd = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize;
        if (regionEnd <= at) {
            return 0;  // no progress: a region the manager describes oddly
        }
        if (regionEnd == 0 || last < regionEnd) {
            return 1;  // the last byte lies in this region (or it ends the address space)
        }
        at = regionEnd;
    }
}
