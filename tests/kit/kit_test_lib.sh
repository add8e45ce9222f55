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

# Makes the release archive as `cpack` does and unpacks it into the scratch
# folder, as a game developer would: kit is then the unpacked folder.
unpack_release_kit() {
    cpack -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$work/release" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack"; }
    local archive
    archive=$(ls "$work"/release/Tallyform-*-win32.zip 2>/dev/null | head -1)
    [ -n "$archive" ] || fail "cpack wrote no Tallyform-<version>-win32.zip"
    mkdir -p "$work/unpacked"
    (cd "$work/unpacked" && cmake -E tar xf "$archive") || fail "unpacking $archive"
    kit="$work/unpacked/$(basename "$archive" .zip)"
    [ -d "$kit" ] || fail "the archive has no folder $(basename "$archive" .zip)"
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

# The text of the kit guide's code block whose opening line is
# "```<language> <name>", with <kit> and the other placeholders given as
# "<placeholder>=value" filled in.
guide_block() {
    local name=$1
    shift
    local text
    text=$(awk -v name="$name" '
        /^```[a-z]+ / && substr($0, index($0, " ") + 1) == name { inside = 1; found = 1; next }
        inside && /^```/ { inside = 0; next }
        inside { print }
        END { if (!found) exit 1 }' "$kit/docs/host-guide.md") || fail "host-guide.md has no block $name"
    text=${text//<kit>/$kit}
    local pair
    for pair in "$@"; do
        text=${text//${pair%%=*}/${pair#*=}}
    done
    printf '%s\n' "$text"
}

# Runs the guide's block <name> with bash in the folder <dir> (made), with
# the placeholders of guide_block; the output goes to <dir>.log.
run_guide_block() {
    local name=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    guide_block "$name" "$@" >"$dir.sh"
    (cd "$dir" && bash -euo pipefail "$dir.sh") >"$dir.log" 2>&1 ||
        { cat "$dir.sh" "$dir.log" >&2; fail "the guide's commands (sh $name) failed"; }
}
