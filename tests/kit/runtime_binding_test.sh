#!/usr/bin/env bash
# The run-time binding example (examples/runtime_binding.c, as the kit ships
# it) built with MinGW against the installed header alone: no import library.
# It binds the three exports with GetProcAddress by name, runs a
# registration under Wine and leaves it with Register Later.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"
install_kit

mkdir -p "$work/host"
i686-w64-mingw32-gcc-posix -std=c89 -Wall -Wextra -pedantic -Werror -I "$kit/include" \
    "$kit/examples/runtime_binding.c" -o "$work/host/runtime_binding.exe" || fail "building the example"
imports=$(i686-w64-mingw32-objdump -p "$work/host/runtime_binding.exe")
! grep -q 'DLL Name: TALYFRM2' <<<"$imports" || fail "the example imports TALYFRM2.dll at load time"

# Without the DLL it says so and ends with status 2.
status=0
(cd "$work/host" && timeout 60 "$source_dir/tools/wine-run" ./runtime_binding.exe --later) \
    >"$work/missing.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "without TALYFRM2.dll the example ended with $status, not 2"

cp "$kit/bin/TALYFRM2.dll" "$kit/bin/DOVIRIR.dll" "$kit/samples/product.ini" "$work/host/"
expect_register_later "$work/host" ./runtime_binding.exe --later
