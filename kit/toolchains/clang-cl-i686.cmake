# A 32-bit Windows game built in the MSVC convention on Linux, without an
# MSVC installation, against this kit:
#
#   cmake -S <game> -B <build> -DCMAKE_TOOLCHAIN_FILE=<kit>/toolchains/clang-cl-i686.cmake \
#         -DCMAKE_PREFIX_PATH=<kit>
#
# The compiler is clang-cl for i686-pc-windows-msvc and the linker lld-link;
# the Windows and C runtime headers and the import libraries (kernel32,
# user32, gdi32, comdlg32, msvcrt...) are Wine's (Debian: libwine-dev:i386).
# The C runtime is msvcrt.dll, which every Windows has. Wine ships no
# start-up code for a program: add TALLYFORM_MSVCRT_STARTUP (msvcrt_startup.c
# beside this file) to each executable. With real MSVC on Windows none of
# this is needed (docs/host-guide.md).
#
# Cache settings: TALLYFORM_WINE_INCLUDE (Wine's include/wine folder) and
# TALLYFORM_WINE_LIB (Wine's i386 import libraries).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(_tallyform_versions 19 18 17 16 15 14)
set(_tallyform_names clang-cl)
foreach(_version IN LISTS _tallyform_versions)
    list(APPEND _tallyform_names clang-cl-${_version})
endforeach()
find_program(TALLYFORM_CLANG_CL NAMES ${_tallyform_names} REQUIRED DOC "clang-cl")
foreach(_tool lld-link llvm-lib llvm-mt llvm-rc)
    set(_tallyform_names ${_tool})
    foreach(_version IN LISTS _tallyform_versions)
        list(APPEND _tallyform_names ${_tool}-${_version})
    endforeach()
    string(TOUPPER "TALLYFORM_${_tool}" _variable)
    string(REPLACE "-" "_" _variable "${_variable}")
    find_program(${_variable} NAMES ${_tallyform_names} REQUIRED DOC "${_tool}")
endforeach()
unset(_tallyform_names)
unset(_tallyform_versions)
unset(_variable)
unset(_tool)
unset(_version)

set(CMAKE_C_COMPILER ${TALLYFORM_CLANG_CL})
set(CMAKE_CXX_COMPILER ${TALLYFORM_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER ${TALLYFORM_LLD_LINK})
set(CMAKE_AR ${TALLYFORM_LLVM_LIB})
set(CMAKE_MT ${TALLYFORM_LLVM_MT})
set(CMAKE_RC_COMPILER ${TALLYFORM_LLVM_RC})

set(TALLYFORM_WINE_INCLUDE /usr/include/wine/wine CACHE PATH
    "Wine's headers: windows/ (Windows) and msvcrt/ (its C runtime)")
set(TALLYFORM_WINE_LIB /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH
    "Wine's import libraries for 32-bit Windows programs")
set(TALLYFORM_MSVCRT_STARTUP ${CMAKE_CURRENT_LIST_DIR}/msvcrt_startup.c)

# /GS-: the stack-cookie check lives in MSVC's own static library, which is
#       not at hand.
# -imsvc: Wine's Windows headers, then its C runtime headers, searched as
#       system headers (their warnings are not the game's).
# -D_MSVCR_VER=0: the C runtime headers declare the functions of msvcrt.dll
#       (without it they take the Universal C runtime's, ucrtbase.dll, whose
#       printf family is inline code calling __stdio_common_* functions).
# -D_Interlocked...=Wine...: in C++, clang declares these 64-bit and pointer
#       _Interlocked functions as built-ins, and Wine's winnt.h defines inline
#       functions of the same names for 32-bit x86; the renaming keeps Wine's
#       inline functions under names of their own.
set(_tallyform_flags "/GS- -imsvc ${TALLYFORM_WINE_INCLUDE}/windows -imsvc ${TALLYFORM_WINE_INCLUDE}/msvcrt -D_MSVCR_VER=0")
set(CMAKE_C_FLAGS_INIT "${_tallyform_flags}")
foreach(_name And64 CompareExchangePointer ExchangeAdd64 ExchangePointer Increment64 Decrement64 Or64 Xor64)
    string(APPEND _tallyform_flags " -D_Interlocked${_name}=WineInterlocked${_name}")
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${_tallyform_flags}")
unset(_tallyform_flags)
unset(_name)
set(CMAKE_RC_FLAGS_INIT "-I ${TALLYFORM_WINE_INCLUDE}/windows")

# /NODEFAULTLIB: the objects name MSVC's libraries (libcmt, oldnames...),
#       which do not exist here; Wine's import libraries take their place.
# /SAFESEH:NO: Wine's libraries carry no table of safe exception handlers.
# /MANIFEST:NO: a manifest needs mt.exe's resource step, and a game without
#       one runs as well.
set(_tallyform_libraries "")
foreach(_library msvcrt kernel32 user32 gdi32 comdlg32 advapi32 shell32)
    string(APPEND _tallyform_libraries " ${TALLYFORM_WINE_LIB}/lib${_library}.a")
endforeach()
set(CMAKE_C_STANDARD_LIBRARIES "${_tallyform_libraries}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${_tallyform_libraries}" CACHE STRING "" FORCE)
unset(_tallyform_libraries)
unset(_library)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/NODEFAULTLIB /SAFESEH:NO /MANIFEST:NO")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/NODEFAULTLIB /SAFESEH:NO /MANIFEST:NO")

# No test program links without the start-up code: the compilers are checked
# by compiling only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Packages come from this kit too (see mingw-i686.cmake).
get_filename_component(_tallyform_kit "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH "${_tallyform_kit}")
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
unset(_tallyform_kit)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
