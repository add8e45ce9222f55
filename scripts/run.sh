#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the sample host, which
# calls Tallyform_Register once, under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build="${TALLYFORM_BUILD_DIR:-$top/build}"
cd "$build/bin"
exec "$top/scripts/with-wineserver.sh" "$top/tools/wine-run" ./samplehost.exe "$@"
