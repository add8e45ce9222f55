#!/usr/bin/env bash
# Sets up the machine, builds everything, runs the native receiver's tests
# and then every test under Wine. Fails when either set fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build="${TALLYFORM_BUILD_DIR:-$top/build}"
jobs=${TALLYFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}
status=0
( cd "$build/native" && ctest --output-on-failure -j "$jobs" ) || status=1
( cd "$build" && "$top/scripts/with-wineserver.sh" ctest --output-on-failure -j "$jobs" ) || status=1
exit $status
