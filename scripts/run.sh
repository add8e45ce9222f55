#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the sample host, which
# calls Tallyform_Register once, under Wine.
#
# With a display (DISPLAY set) the registration is interactive, in a Wine
# prefix with the X11 driver. Without one (or with --scripted) the sample
# host's autopilot fills the forms with sample data and chooses Print. Our
# DOVIRIR.dll prints to files in out/cards/; the script shows the card.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build="${TALLYFORM_BUILD_DIR:-$top/build}"

mode=scripted
if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--scripted" ]; then
    mode=interactive
    export TALLYFORM_WINEPREFIX="$top/.wine-x11"
    TALLYFORM_GRAPHICS=x11 "$top/scripts/setup.sh"
fi

# Print to files: DOVIRIR.dll reads its print folder from dovirir.ini beside it.
cards="$top/out/cards"
mkdir -p "$cards"
printf '[Library]\r\nPrint Folder=Z:%s\r\n' "${cards//\//\\}" > "$build/bin/dovirir.ini"
before=$(ls -1 "$cards" | wc -l)

cd "$build/bin"
args=()
[ "$mode" = scripted ] && args+=(--scripted)
"$top/scripts/with-wineserver.sh" "$top/tools/wine-run" ./samplehost.exe "${args[@]}"

newest=$(ls -1t "$cards" | head -n 1 || true)
if [ -n "$newest" ] && [ "$(ls -1 "$cards" | wc -l)" -gt "$before" ]; then
    echo "The printed registration card is in $cards/$newest:"
    echo
    tr -d '\r' < "$cards/$newest"
else
    echo "No registration card was printed."
fi
