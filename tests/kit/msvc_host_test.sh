#!/usr/bin/env bash
# An MSVC-convention host: compiled with clang-cl for i686-pc-windows-msvc and
# linked with lld-link against the installed kit's lib/TALYFRM2.lib, once by
# hand and once through find_package with the kit's toolchain file
# (hosts/msvc); each runs a registration
# under Wine and leaves it with Register Later.
#
# Windows headers: Wine's (libwine-dev), with Wine's C library headers. MinGW's headers do not compile in
# the MSVC mode of clang (winnt.h needs GCC's built-ins there); Wine's
# are written for MSVC-convention compilers as well.
# No MSVC C runtime exists on this machine, so the host uses none: its own
# entry point, no default libraries, kernel32 and user32 only. Their import
# libraries are MinGW's, which lld-link reads; they carry no safe-exception
# table, hence /SAFESEH:NO (the host installs no exception handlers).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"
install_kit

find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null 2>&1; then
            command -v "$name"
            return 0
        fi
    done
    fail "none of $* is installed (scripts/setup.sh installs clang, lld and llvm)"
}
clang_cl=$(find_tool clang-cl clang-cl-19 clang-cl-18 clang-cl-17 clang-cl-16 clang-cl-15 clang-cl-14)
lld_link=$(find_tool lld-link lld-link-19 lld-link-18 lld-link-17 lld-link-16 lld-link-15 lld-link-14)
wine_headers=/usr/include/wine/wine/windows
# winnt.h includes a few C library headers (ctype.h, ...): Wine's own.
# Nothing of the C runtime is called.
wine_crt_headers=/usr/include/wine/wine/msvcrt
[ -f "$wine_headers/windows.h" ] || fail "Wine's Windows headers are missing (libwine-dev)"
mingw_lib=/usr/i686-w64-mingw32/lib

# The import library binds the names the header declares: the cdecl
# exports by their plain names, the stdcall WEP@4 to the export WEP.
nm_out=$(llvm-nm "$kit/lib/TALYFRM2.lib" 2>/dev/null || "$(find_tool llvm-nm-19 llvm-nm-18 llvm-nm-17 llvm-nm-16 llvm-nm-15 llvm-nm-14)" "$kit/lib/TALYFRM2.lib")
for symbol in _WEP@4 __imp__WEP@4 _Tallyform_Register __imp__Tallyform_Register \
              _Tallyform_Show3D __imp__Tallyform_Show3D; do
    grep -Eq " $symbol\$" <<<"$nm_out" || fail "TALYFRM2.lib lacks $symbol"
done

mkdir -p "$work/host"
# "--" ends the options: clang-cl would read a path such as /work/... as
# its option /w.
"$clang_cl" --target=i686-pc-windows-msvc /nologo /c /W4 /WX /GS- /O1 \
    -imsvc "$wine_headers" -imsvc "$wine_crt_headers" -I "$kit/include" /Fo"$work/host/kit_host.obj" \
    -- "$here/hosts/register_later_host.c" || fail "compiling with clang-cl"
"$lld_link" /nologo /subsystem:windows /entry:HostEntry /nodefaultlib /safeseh:no \
    "$work/host/kit_host.obj" "$kit/lib/TALYFRM2.lib" "$mingw_lib/libkernel32.a" "$mingw_lib/libuser32.a" \
    /out:"$work/host/kit_host.exe" || fail "linking with lld-link"

imports=$(i686-w64-mingw32-objdump -p "$work/host/kit_host.exe")
for name in WEP Tallyform_Register Tallyform_Show3D; do
    grep -Eq "^\s+[0-9a-f]+\s+[0-9]+\s+$name\$" <<<"$imports" || fail "kit_host.exe does not import $name"
done
grep -q 'DLL Name: TALYFRM2.dll' <<<"$imports" || fail "kit_host.exe does not import TALYFRM2.dll"

cp "$kit/bin/TALYFRM2.dll" "$kit/bin/DOVIRIR.dll" "$work/host/"
cp "$kit/samples/product.ini" "$work/host/"
expect_register_later "$work/host" ./kit_host.exe

# The same host through CMake and the package, with the kit's clang-cl
# toolchain file.
cmake -S "$here/hosts/msvc" -B "$work/cmake-host" -DCMAKE_TOOLCHAIN_FILE="$kit/toolchains/clang-cl-i686.cmake" \
    -DCMAKE_PREFIX_PATH="$kit" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "configuring the CMake host"; }
cmake --build "$work/cmake-host" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the CMake host"; }
grep -q "TALYFRM2.lib" "$work/cmake-host/CMakeFiles/kit_host.dir/link.txt" || fail "the CMake host did not link TALYFRM2.lib"
expect_register_later "$work/cmake-host" ./kit_host.exe
