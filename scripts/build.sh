#!/usr/bin/env bash
# Configures and builds into build/ (or $TALLYFORM_BUILD_DIR): the Windows
# modules with the MinGW-w64 cross toolchain, and the native receiver with the
# system's toolchain in native/ beneath it.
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
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build" -j "$jobs" "${windows_targets[@]}"
cmake -S "$top/receiver" -B "$build/native" >/dev/null
cmake --build "$build/native" -j "$jobs" "${native_targets[@]}"
