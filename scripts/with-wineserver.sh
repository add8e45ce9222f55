#!/usr/bin/env bash
# Runs a command with a persistent wineserver for the project's prefix, so
# that each Wine process starts fast. Stops the server afterwards only if
# this script started it.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${TALLYFORM_WINEPREFIX:-$top/.wine}"
export WINEARCH=win32 WINEDEBUG=-all

# Wine keeps one server socket per prefix, named after the prefix's device
# and inode in hexadecimal.
server_socket() {
    local dev ino
    read -r dev ino < <(stat -L -c '%d %i' "$WINEPREFIX")
    printf '/tmp/.wine-%s/server-%x-%x/socket' "$(id -u)" "$dev" "$ino"
}

started=0
if [ ! -S "$(server_socket)" ]; then
    wineserver -p
    started=1
fi
"$@"
status=$?
if [ "$started" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
fi
exit $status
