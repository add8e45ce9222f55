#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build="${TALLYFORM_BUILD_DIR:-$top/build}"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
exec "$top/scripts/with-wineserver.sh" ctest --output-on-failure -j "$jobs"
