# A 32-bit Windows game built with MinGW-w64 (i686) against this kit:
#
#   cmake -S <game> -B <build> -DCMAKE_TOOLCHAIN_FILE=<kit>/toolchains/mingw-i686.cmake \
#         -DCMAKE_PREFIX_PATH=<kit>
#
# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked into the
# game's executable, so it needs no MinGW DLL beside it: only the kit's two
# DLLs and product.ini.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# Debian names the compilers of the posix thread model with -posix; other
# distributions have only the plain names.
find_program(CMAKE_C_COMPILER NAMES i686-w64-mingw32-gcc-posix i686-w64-mingw32-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES i686-w64-mingw32-windres REQUIRED)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Headers and libraries come from the cross toolchain's own folder, and
# packages from there or from this kit: the kit is a root of the search, so
# find_package(Tallyform) finds it through CMAKE_PREFIX_PATH=<kit> even
# though packages are searched under the roots only.
get_filename_component(_tallyform_kit "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 "${_tallyform_kit}")
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
unset(_tallyform_kit)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
