#!/usr/bin/env bash
# Builds everything and runs the soak: N registrations (default 1000) in one
# host process, seven paths of the flow in rotation, driven through the real
# screens with the scripted DOVIRIR double. Reports handles, GDI objects,
# heap, private memory, windows, modules and work files left at intervals,
# and fails on any growth after the warm-up.
#
#     tools/soak.sh [registrations]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count="${1:-1000}"
"$top/scripts/setup.sh" >/dev/null
"$top/scripts/build.sh" >/dev/null
build="${TALLYFORM_BUILD_DIR:-$top/build}"
cd "$build/tests"
exec "$top/scripts/with-wineserver.sh" "$top/tools/wine-run" ./tallyform_soak.exe --registrations="$count"
