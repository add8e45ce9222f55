#!/usr/bin/env bash
# A host that builds Tallyform with add_subdirectory: only the modules are
# built (no tests, no sample host), the host links Tallyform::Tallyform and
# the helper copies the runtime; it runs a registration under Wine and leaves
# it with Register Later.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kit_test_lib.sh"

cmake -S "$here/hosts/subdirectory" -B "$work/host" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTALLYFORM_SOURCE_DIR="$source_dir" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "configuring the host"; }
cmake --build "$work/host" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the host"; }
! find "$work/host" -name '*_test.exe' | grep -q . || fail "the tests were built inside the host's build"
[ ! -e "$work/host/tallyform/bin/samplehost.exe" ] || fail "the sample host was built inside the host's build"
for file in kit_host.exe TALYFRM2.dll DOVIRIR.dll product.ini; do
    [ -f "$work/host/$file" ] || fail "$file is not beside the host"
done
expect_register_later "$work/host" ./kit_host.exe
