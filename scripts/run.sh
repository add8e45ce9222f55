#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the sample host, which
# calls Tallyform_Register once, under Wine.
#
# With a display (DISPLAY set) the registration is interactive, in a Wine
# prefix with the X11 driver. Without one (or with --scripted) the sample
# host's autopilot fills the forms with sample data and chooses Print. Our
# DOVIRIR.dll prints to a private print server's PDF queue
# (tests/print/cups-private.sh, in out/print-server/, stopped at the end) and
# keeps a copy of the card in out/cards/; the script shows the printed text
# and where the PDF is.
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

# Print to the private PDF queue; DOVIRIR.dll reads its printer and its copy
# folder from dovirir.ini beside it. Wine finds the server through
# CUPS_SERVER when the sample host starts.
server="$top/out/print-server"
cards="$top/out/cards"
mkdir -p "$cards"
"$top/tests/print/cups-private.sh" start "$server" >/dev/null
trap '"$top/tests/print/cups-private.sh" stop "$server"' EXIT
export CUPS_SERVER="$server/cups.sock"
printf '[Library]\r\nPrinter=Tallyform-PDF\r\nPrint Folder=Z:%s\r\n' "${cards//\//\\}" \
    > "$build/bin/dovirir.ini"

cd "$build/bin"
args=()
[ "$mode" = scripted ] && args+=(--scripted)
"$top/scripts/with-wineserver.sh" "$top/tools/wine-run" ./samplehost.exe "${args[@]}"

# The queue finishes a job a moment after the print: wait for it.
job=""
for _ in $(seq 1 200); do
    job=$(ls -1t "$server/jobs" 2>/dev/null | sed -n 's/^\(job-[0-9]*\)\.done$/\1/p' | head -n 1)
    [ -n "$job" ] && break
    sleep 0.1
done
if [ -n "$job" ]; then
    echo "The registration card was printed as \"$(cat "$server/jobs/$job.title")\":"
    echo "  PDF:  $server/jobs/$job.pdf"
    newest=$(ls -1t "$cards" | head -n 1 || true)
    [ -n "$newest" ] && echo "  copy: $cards/$newest"
    echo
    tr -d '\f' < "$server/jobs/$job.txt"
else
    echo "No registration card was printed."
fi
