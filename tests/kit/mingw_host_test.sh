#!/usr/bin/env bash
# A plain C89 MinGW host built outside the tree through find_package against
# the installed kit; it runs a registration under Wine and leaves it with
# Register Later.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"
install_kit

cmake -S "$here/hosts/mingw" -B "$work/host" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$kit" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "configuring the host"; }
cmake --build "$work/host" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the host"; }

# tallyform_copy_runtime put both DLLs and the sample product.ini beside it.
for file in kit_host.exe TALYFRM2.dll DOVIRIR.dll product.ini; do
    [ -f "$work/host/$file" ] || fail "$file is not beside the host"
done
cmp -s "$kit/samples/product.ini" "$work/host/product.ini" || fail "product.ini is not the kit's sample"
# Bound to the DLL by name, WEP included.
imports=$(i686-w64-mingw32-objdump -p "$work/host/kit_host.exe")
for name in WEP Tallyform_Register Tallyform_Show3D; do
    grep -Eq "^\s+[0-9a-f]+\s+[0-9]+\s+$name\$" <<<"$imports" || fail "kit_host.exe does not import $name"
done

expect_register_later "$work/host" ./kit_host.exe
