#!/usr/bin/env bash
# Builds everything and runs the benchmark (build/bench/tallyform_bench.exe):
# the first screen against a bare dialog, the survey's cost with removable and
# network drives present, and the modules' sizes, side by side.
#
#     tools/bench.sh [folder]
#
# With a folder that holds another TALYFRM2.dll and DOVIRIR.dll (an earlier
# build, say), the benchmark measures those instead, for figures side by
# side.
#
# For the survey, the project's Wine prefix gets four more drives for the
# run (two removable, two network, each mapped to an empty folder under
# build/bench/drives), six in all with C: and Z:; they are removed
# afterwards. Letters that are already taken are left alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" >/dev/null
"$top/scripts/build.sh" >/dev/null
build="${TALLYFORM_BUILD_DIR:-$top/build}"
export WINEPREFIX="${TALLYFORM_WINEPREFIX:-$top/.wine}"
export WINEARCH=win32 WINEDEBUG=-all

if wineserver -k0 2>/dev/null; then
    echo "bench: a wineserver runs for $WINEPREFIX; stop it first (drive mappings are read at its start)" >&2
    exit 2
fi

letters=(e f n o)
kinds=(floppy floppy network network)
added=()
cleanup() {
    for letter in "${added[@]}"; do
        rm -f "$WINEPREFIX/dosdevices/$letter:"
        wine reg delete 'HKLM\Software\Wine\Drives' /v "$letter:" /f >/dev/null 2>&1 || true
    done
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
trap cleanup EXIT
for i in "${!letters[@]}"; do
    letter=${letters[$i]}
    [ -e "$WINEPREFIX/dosdevices/$letter:" ] && continue
    folder="$build/bench/drives/$letter"
    mkdir -p "$folder"
    ln -s "$folder" "$WINEPREFIX/dosdevices/$letter:"
    wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d "${kinds[$i]}" /f >/dev/null 2>&1
    added+=("$letter")
done
# The drive kinds count from the next start of Wine's services.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

folder="${1:-$build/bench}"
if [ "$folder" != "$build/bench" ]; then
    cp "$build/bench/tallyform_bench.exe" "$folder/"
fi
cd "$folder"
"$top/scripts/with-wineserver.sh" "$top/tools/wine-run" ./tallyform_bench.exe
