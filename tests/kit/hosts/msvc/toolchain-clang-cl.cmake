# An MSVC-convention toolchain without an MSVC installation: clang-cl for
# i686-pc-windows-msvc, lld-link, Wine's Windows headers, no C runtime (the
# host has its own entry point), MinGW's kernel32/user32 import libraries
# (lld-link reads them; they have no safe-exception table, hence /SAFESEH:NO).
# The tools come from the test script: KIT_CLANG_CL, KIT_LLD_LINK, KIT_LLVM_LIB,
# KIT_LLVM_MT.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(CMAKE_C_COMPILER ${KIT_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER ${KIT_LLD_LINK})
set(CMAKE_AR ${KIT_LLVM_LIB})
set(CMAKE_MT ${KIT_LLVM_MT})
# Without a C runtime no test program links: check the compiler by
# compiling only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_FLAGS_INIT "/GS- -imsvc /usr/include/wine/wine/windows -imsvc /usr/include/wine/wine/msvcrt")
set(CMAKE_C_STANDARD_LIBRARIES
    "/usr/i686-w64-mingw32/lib/libkernel32.a /usr/i686-w64-mingw32/lib/libuser32.a" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/NODEFAULTLIB /SAFESEH:NO /ENTRY:HostEntry /MANIFEST:NO")
