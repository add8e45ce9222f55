#!/usr/bin/env bash
# Configures and builds into build/ (or $TALLYFORM_BUILD_DIR) the two
# configurations of CMakePresets.json: "cross", the Windows modules with the
# MinGW-w64 toolchain, and "native" in native/ beneath it, everything without
# windows.h (the text routines and their tests, the receiver) with the
# system's toolchain.
#
#   scripts/build.sh          everything, the tests included
#   scripts/build.sh --run    only what scripts/run.sh runs: TALYFRM2.dll,
#                             DOVIRIR.dll, the sample host and the receiver
#                             program (no GoogleTest, no test programs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
jobs=${TALLYFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}
windows_targets=()
native_targets=()
case "${1:-}" in
    "") ;;
    --run)
        windows_targets=(--target TALYFRM2 DOVIRIR samplehost)
        native_targets=(--target tallyform-receiver)
        ;;
    *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac
cmake -S "$top" --preset cross -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" "${windows_targets[@]}"
# A native build configured from receiver/ alone, as it was before the tree
# had a native configuration, is configured afresh.
if grep -qsx "CMAKE_HOME_DIRECTORY:INTERNAL=$top/receiver" "$build/native/CMakeCache.txt"; then
    rm -rf "$build/native/CMakeCache.txt" "$build/native/CMakeFiles"
fi
cmake -S "$top" --preset native -B "$build/native" >/dev/null
cmake --build "$build/native" -j "$jobs" "${native_targets[@]}"
