#!/usr/bin/env bash
# Configures and builds everything into build/ (or $TALLYFORM_BUILD_DIR): the
# Windows modules and their tests with the MinGW-w64 cross toolchain, and the
# native receiver with the system's toolchain in native/ beneath it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build" -j "$jobs"
cmake -S "$top/receiver" -B "$build/native" >/dev/null
cmake --build "$build/native" -j "$jobs"
