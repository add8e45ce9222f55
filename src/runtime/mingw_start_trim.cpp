// Two pieces of the MinGW C runtime's start-up that have nothing to do in
// these modules, replaced by empty ones, so that the linker leaves out the
// originals and what they pull in (console output, section walking, locks,
// heap calls): about 3 KB of each module. The rest of the start-up stays as
// it is: constructors, exit handlers, the TLS directory, the call of
// DllMain.
//
// - _pei386_runtime_relocator applies "pseudo relocations", which the linker
//   writes only where code refers to data in another DLL without dllimport.
//   The modules are linked with --disable-auto-import and
//   --disable-runtime-pseudo-reloc: such a reference is a link error, and
//   the list is always empty.
// - __mingw_TLScallback runs the destructors registered for thread-local
//   keys (__w64_mingwthr_add_key_dtor, which emulated thread_local variables
//   and winpthreads use) when a thread or the module ends, and resets the
//   x87 unit of every thread the host starts (_fpreset). Nothing in the
//   modules registers such a destructor; code that did would pull the
//   original back in beside this one, and the link would fail on the
//   duplicate.
//
// Only the modules link this file (not the tests, which use the whole
// runtime).
#include <windows.h>

#if defined(__MINGW32__)

extern "C" void _pei386_runtime_relocator(void) {}

extern "C" BOOL __mingw_TLScallback(HANDLE module, DWORD reason, LPVOID reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}

#endif
