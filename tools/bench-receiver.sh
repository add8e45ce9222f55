#!/usr/bin/env bash
# Load benchmark of the receiver: today's build against this one, side by
# side in one run, with SQLite at 10, 100 and 1000 senders at once and
# PostgreSQL at 100, plus the machine's own limits (fdatasync/s, batched
# and single-row commits/s) on the databases' file system. Not a test: it
# prints figures (and fails only if a session failed). Needs scripts/build.sh
# to have run, and a copy of the older receiver kept aside, given with
# --baseline FILE (or TALLYFORM_BASELINE_RECEIVER). Further arguments go to
# tools/bench_receiver.py (--seconds S, --rounds N, --senders 10,100,1000,
# --pg-senders 100, --threads N, --folder DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
baseline="${TALLYFORM_BASELINE_RECEIVER:-}"
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --baseline) baseline="$2"; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
if [ -z "$baseline" ]; then
    echo "bench-receiver.sh: give the older receiver with --baseline FILE (see docs/maintainer.md)" >&2
    exit 2
fi
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$top/tools/bench_receiver.py" \
    --receiver "$build/native/receiver/tallyform-receiver" --baseline "$baseline" \
    --load "$build/native/tests/tfrp-load" "${args[@]}"
