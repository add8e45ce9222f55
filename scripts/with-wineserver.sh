#!/usr/bin/env bash
# Runs a command with a persistent wineserver for the project's prefix, so
# that each Wine process starts fast. Stops the server afterwards only if
# this script started it.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${TALLYFORM_WINEPREFIX:-$top/.wine}"
export WINEARCH=win32 WINEDEBUG=-all

started=0
# "wineserver -k0" sends no signal; it only tells whether a server runs.
if ! wineserver -k0 2>/dev/null; then
    wineserver -p
    started=1
fi
# The first Wine process of a server starts Wine's own service processes,
# which live as long as the server and inherit that process's standard
# output. Start them from a process whose output goes nowhere, so that no
# test's output pipe is held open after the test has ended.
"$top/tools/wine-run" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
"$@"
status=$?
if [ "$started" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
fi
exit $status
