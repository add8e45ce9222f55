// Checks of the memory a caller hands over for results.
#ifndef TALLYFORM_API_CALLER_MEMORY_H
#define TALLYFORM_API_CALLER_MEMORY_H

#include <windows.h>

// Nonzero when every byte of [address, address + size) lies in committed
// memory that this process may write now: no read-only, no-access or guard
// page, nothing reserved or free, no wrap past the end of the address space.
// Asks the memory manager and never touches the bytes, so a guard page is
// neither tripped nor consumed.
int IsWritableMemory(const void* address, size_t size);

#endif
