# Shared by the kit tests (sourced): a scratch folder, the kit installed into
# it, a host run under Wine with its outcome checked.
#
#   kit_test_lib.sh is sourced by <test>.sh <source dir> <build dir> <toolchain file>
set -euo pipefail
source_dir=$1
build_dir=$2
toolchain=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyform-kit.XXXXXX")
trap 'rm -rf "$work"' EXIT
kit="$work/kit"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Installs the kit from the build tree, as `cmake --install` does for a user.
install_kit() {
    cmake --install "$build_dir" --prefix "$kit" >"$work/install.log" || {
        cat "$work/install.log" >&2
        fail "cmake --install"
    }
}

# Runs a Windows program under Wine in the project's prefix from its own
# folder (where the DLLs and product.ini are) and checks that the
# registration was left with Register Later: counted as run and bypassed,
# nothing registered. The program's output goes to a file: Wine's service
# processes may keep a pipe open after the program ends.
expect_register_later() {
    local dir=$1
    shift
    local status=0
    (cd "$dir" && timeout 180 "$source_dir/tools/wine-run" "$@") >"$work/run.log" 2>"$work/run.err" || status=$?
    tr -d '\r' <"$work/run.log"
    [ "$status" -eq 0 ] || { cat "$work/run.err" >&2; fail "$* ended with status $status"; }
    grep -qx 'result=0 timesRegistered=0 timesBypassed=1 timesRun=1 registered=0' <(tr -d '\r' <"$work/run.log") ||
        fail "$*: the counters are not those of a registration left with Register Later"
}
