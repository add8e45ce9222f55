// What this process holds, counted through signals that really count under
// Wine (where GetGuiResources, GetProcessHandleCount and the private-bytes
// figure of the process memory counters answer 0):
//   handles      the system handle list (NtQuerySystemInformation) entries
//                of this process
//   gdiObjects   live entries of the process's GDI handle table (the PEB's
//                GdiSharedHandleTable)
//   heapBlocks / heapBytes   busy blocks of every heap, by HeapWalk
//   privateBytes committed private memory, by walking the address space
//   windows      windows of this process, top-level, child and message-only
//   modules      loaded modules (a tool-help snapshot)
#ifndef TALLYFORM_TESTS_RESOURCE_SIGNALS_H
#define TALLYFORM_TESTS_RESOURCE_SIGNALS_H

#include <string>

struct ResourceCounts {
    long handles;
    long gdiObjects;
    long heapBlocks;
    long long heapBytes;
    long long privateBytes;
    long windows;
    long modules;
};

// -1 in a field whose signal is not available.
ResourceCounts CountResources();

// Proves each signal: creates and frees objects of its kind and checks that
// the count rises by what was created and falls back. Returns "" when every
// signal follows, else what failed.
std::string ProveSignals();

std::string Describe(const ResourceCounts& counts);

#endif
